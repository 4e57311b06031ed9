#include "decompiler/menu_writer.h"

#include <string>
#include <unordered_map>

#include "common/dos_names.h"
#include "common/file_checks.h"
#include "common/host.h"
#include "common/menu_walk.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "decompiler/menu_block.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

void ShowProgress(const DecompileRun& run, std::string_view name) {
  Console& console = TheConsole();
  console.MoveTo(run.progress_column, run.progress_row);
  console.Write(std::string(name) + "       ");
  console.MoveTo(run.progress_column, run.progress_row);
}

struct Writer {
  DecompileRun& run;
  OutputFile& out;
  BlockText block;  // the lines of the menus not yet written out
  // A menu that was not written keeps why, to say it again at the next
  // reference without a new lookup.
  std::unordered_map<std::string, std::string_view> skipped;  // name -> message ending
  std::string target;                                         // the link being given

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
    ShowProgress(run, name);
    AppendHeader(block, name, run.menu_table[0]);
    for (int i = 1; i < run.record_count; ++i) {
      AppendItem(block, run.menu_table[static_cast<std::size_t>(i)]);
    }
    AppendClosing(block, name);
    run.written.Add(name);
    // Menus are gathered into pieces of the file's buffer size, written out
    // as they are rather than copied into the buffer.
    if (block.view().size() >= kFileBufferSize) WriteBlock();
    return true;
  }

  void WriteBlock() {
    // With --utf8 MENUS.ZNT is kept as UTF-8 (utf8_text.h), as zent --utf8 reads it.
    if (run.utf8) {
      out.Write(Cp437TextToUtf8(block.view()));
    } else {
      out.Write(block.view());
    }
    block.Clear();
  }

  void LinksOf(std::string_view name, const MenuLinkSink& link) {
    // The table holds the menu just entered; a level that forgot its links
    // reads its menu again (a menu gone since gives none).
    if (run.menu_in_table != name && !ReadMenu(run, name)) return;
    for (int i = 1; i < run.record_count; ++i) {
      const MenuRecord& item = run.menu_table[static_cast<std::size_t>(i)];
      if (!LeadsToMenu(item)) continue;
      MenuLinkName(item, target);
      link(target);
    }
  }
};

}  // namespace

void WriteMenus(DecompileRun& run, std::string_view start, OutputFile& out) {
  Writer writer{run, out, {}, {}, {}};
  WalkMenus(CleanText(start, kToUpper),
            {.enter = [&](std::string_view name) { return writer.Enter(name); },
             .links_of = [&](std::string_view name,
                             const MenuLinkSink& link) { writer.LinksOf(name, link); },
             .refused_again =
                 [&](std::string_view name) {
                   ShowSkipMessage(run, name, writer.skipped.at(std::string(name)));
                 }});
  writer.WriteBlock();
}

}  // namespace zent
