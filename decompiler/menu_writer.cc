#include "decompiler/menu_writer.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "common/dos_names.h"
#include "common/file_checks.h"
#include "common/menu_walk.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "decompiler/menu_block.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

// The name and seven blanks after it, put in `shown` (its storage used
// again from menu to menu) and written at once.
void ShowProgress(const DecompileRun& run, std::string_view name, std::string& shown) {
  Console& console = run.files.console;
  console.MoveTo(run.progress_column, run.progress_row);
  shown.assign(name).append(7, ' ');
  console.Write(shown);
  console.MoveTo(run.progress_column, run.progress_row);
}

struct Writer {
  DecompileRun& run;
  const SourceSink& out;
  BlockText block;  // the lines of the menus not yet written out
  BlockText utf8;   // with --utf8: the lines of `block` converted, not yet written out
  // A menu that was not written keeps why, to say it again at the next
  // reference without a new lookup.
  std::unordered_map<std::string, std::string_view> skipped;  // name -> message ending
  std::string link_name;
  std::string progress;  // the text of the progress field

  bool Skip(std::string_view name, std::string_view ending) {
    ShowSkipMessage(run, name, ending);
    skipped.emplace(name, ending);
    return false;
  }

  bool Enter(std::string_view name) {
    if (LeavesDirectory(name)) return Skip(name, kBadNameEnding);
    if (!ReadMenu(run, name)) return Skip(name, kMissingMenuEnding);
    // Nothing of this menu is in the table; what is there belongs to another.
    if (run.record_count == 0) return Skip(name, kEmptyMenuEnding);
    ShowProgress(run, name, progress);
    const std::string_view records(run.menu_table.data(),
                                   static_cast<std::size_t>(run.record_count) * kMenuRecordSize);
    const Escapes escapes =
        records.find('@') == std::string_view::npos ? Escapes::kNone : Escapes::kSearch;
    AppendHeader(block, name, run.MenuRecordAt(0), escapes);
    // A few dozen items at a time, so that a menu of many items goes out as
    // it is written, not gathered whole.
    constexpr int kItemsAtOnce = 64;
    for (int i = 1; i < run.record_count; i += kItemsAtOnce) {
      AppendItems(block, run.menu_table.data() + static_cast<std::size_t>(i) * kMenuRecordSize,
                  static_cast<std::size_t>(std::min(kItemsAtOnce, run.record_count - i)), escapes);
      if (block.view().size() >= 2 * kFileBufferSize) WriteBlock(/*last=*/false);
    }
    AppendClosing(block, name);
    run.written.Add(name);
    if (block.view().size() >= kFileBufferSize) WriteBlock(/*last=*/false);
    return true;
  }

  // Writes out the whole pieces of the file's buffer size that the menus
  // gathered so far make, as they lie rather than copied into the buffer,
  // and keeps the rest for the next menus; the `last` call writes all. Every
  // write but the last so begins and ends on a page boundary of the file,
  // which costs the file system much less, in the write and in the sync,
  // than a write that ends inside a page.
  void WriteBlock(bool last) {
    BlockText* ready = &block;
    // With --utf8 MENUS.ZNT is kept as UTF-8 (utf8_text.h), as zent --utf8 reads it.
    if (run.utf8) {
      utf8.Append(Cp437TextToUtf8(block.view()));
      block.Clear();
      ready = &utf8;
    }
    const std::size_t size = ready->view().size();
    const std::size_t whole = last ? size : size - size % kFileBufferSize;
    if (whole != 0) out(ready->view().substr(0, whole));
    ready->Drop(whole);
  }

  void LinksOf(std::string_view name, const MenuLinkSink& link) {
    // The table holds the menu just entered; a level that forgot its links
    // reads its menu again (a menu gone since gives none).
    if (run.menu_in_table != name) {
      if (!ReadMenu(run, name)) return;
    }
    for (int i = 1; i < run.record_count; ++i) {
      const MenuRecordBytes item = run.MenuRecordAt(i);
      if (!LeadsToMenu(item.Type())) continue;
      MenuLinkName(item.Data(), link_name);
      link(link_name);
    }
  }
};

}  // namespace

void WriteMenus(DecompileRun& run, std::string_view start, OutputFile& out) {
  WriteMenus(run, start, [&out](std::string_view bytes) { out.Write(bytes); });
}

void WriteMenus(DecompileRun& run, std::string_view start, const SourceSink& out) {
  Writer writer{run, out, {}, {}, {}, {}, {}};
  WalkMenus(CleanText(start, kToUpper),
            {.enter = [&](std::string_view name) { return writer.Enter(name); },
             .links_of = [&](std::string_view name,
                             const MenuLinkSink& link) { writer.LinksOf(name, link); },
             .refused_again =
                 [&](std::string_view name) {
                   ShowSkipMessage(run, name, writer.skipped.at(std::string(name)));
                 }});
  writer.WriteBlock(/*last=*/true);
}

}  // namespace zent
