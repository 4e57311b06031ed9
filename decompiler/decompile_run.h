// The state of one run of unzent (a decompile or a --graph): what the driver,
// the menu reader and the writer share from the start of the run to its end.
// Each run makes its own, so runs in one process share nothing.
#ifndef ZENT_DECOMPILER_DECOMPILE_RUN_H_
#define ZENT_DECOMPILER_DECOMPILE_RUN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_session.h"
#include "common/menu_record.h"

namespace zent {

// Names back to back in the order added, a few bytes each beyond the name.
struct NameList {
  std::string text;
  std::vector<std::uint32_t> ends;  // name k ends at ends[k]

  void Add(std::string_view name) {
    text.append(name);
    ends.push_back(static_cast<std::uint32_t>(text.size()));
  }
  std::size_t size() const { return ends.size(); }
  bool empty() const { return ends.empty(); }
  std::string_view operator[](std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(begin, ends[k] - begin);
  }
};

struct DecompileRun {
  explicit DecompileRun(FileSession& session) : files(session) {}

  // The file layer's memory of the run.
  FileSession& files;
  // From the command line: MENUS.ZNT is written as UTF-8 (utf8_text.h).
  bool utf8 = false;
  // From the command line: the file written in place of MENUS.ZNT ("-":
  // standard output).
  std::string output = "MENUS.ZNT";
  // CONFIG.BBS as read at the start of the run; only MenuPath is used.
  BbsConfig config;
  // The host form of config.MenuPath, found at the first lookup of a menu
  // file (where a MenuPath that names no directory fails).
  std::optional<std::string> menu_prefix;
  // Room for the path of the menu file read next, used again for each.
  std::string menu_file;

  // The console place of the progress field (the column right after the
  // label, the label's row); the message row is the one below it.
  int progress_column = 1;
  int progress_row = 1;

  // The records of the menu read last, as its file holds them, back to
  // back: MenuRecordAt(0) is the header, MenuRecordAt(1 .. record_count - 1)
  // the items in file order. The table grows to the largest menu read and
  // never shrinks; the bytes past record_count records keep what an earlier
  // read left in them.
  std::string menu_table;
  int record_count = 0;
  // The name of the menu in menu_table (empty before the first read).
  std::string menu_in_table;

  // Record `index` of the table, which must hold it.
  MenuRecordBytes MenuRecordAt(int index) const {
    return MenuRecordBytes(menu_table.data() + static_cast<std::size_t>(index) * kMenuRecordSize);
  }

  // The menus written so far, whole names in the order written.
  NameList written;
};

}  // namespace zent

#endif  // ZENT_DECOMPILER_DECOMPILE_RUN_H_
