// In-process test support: a sandbox of a model console and an in-memory
// disk for a test to run on, the bytes of the files the programs read (text
// files, menu files, CONFIG.BBS) built from plain values, and checks of the
// rows the console model holds.
//
// The expected texts here are written from the layouts the users see, never
// produced by the programs' own code, so that a fault in that code shows up.
// Menu files are encoded with the programs' record code: the tests that use
// them are about what is done with the records, not about their bytes.
#ifndef ZENT_TESTS_SUPPORT_IN_PROCESS_H_
#define ZENT_TESTS_SUPPORT_IN_PROCESS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/menu_record.h"
#include "common/program.h"
#include "decompiler/decompile_run.h"
#include "platform/console.h"
#include "tests/support/memory_disk.h"

namespace zent {

// RunInstalled for a body that needs no file session of its own.
inline int RunInstalled(Console& console, Disk& disk, const std::function<void()>& body) {
  return RunInstalled(console, disk, [&](FileSession&) { body(); });
}

}  // namespace zent

namespace zent::testing {

// A model console and an in-memory disk, which a test passes to the runs it
// makes. Fixtures may derive from it to have `console` and `disk` as members.
struct Sandbox {
  Console console;
  MemoryDisk disk;
};

// A host path as the programs show it on this host: with '\' between its
// parts on Windows (MENUS\TOP.MNU), as it is elsewhere.
inline std::string ShownOnHost(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

// Lines joined with CR LF, each line ended: the form of the programs' text files.
std::string DosLines(const std::vector<std::string>& lines);
// The lines of a text file, each of which must end with CR LF (a test
// failure otherwise).
std::vector<std::string> DosLinesOf(std::string_view bytes);
// The names of the menu blocks of a MENUS.ZNT in order: what follows
// "MENU: " on each line that starts with it.
std::vector<std::string> MenuBlocks(std::string_view bytes);

// A record with the given Type, Text and Data, the other fields as a fresh
// MenuRecord has them.
MenuRecord Record(std::uint8_t type, std::string_view text, std::string_view data = "");
// A header (Type 0) with the given Text.
MenuRecord Header(std::string_view text);
// An item; for Types 1 and 2 `data` names the menu it leads to.
MenuRecord Item(std::uint8_t type, std::string_view data, std::string_view text = "item");
// A record from 167 bytes, its fields as MenuRecordBytes reads them: a length
// byte beyond its field's capacity (a file not written by these programs) is
// taken as the capacity.
MenuRecord DecodeMenuRecord(std::string_view bytes);
// The bytes of a menu file holding `records` in order.
std::string MenuFile(const std::vector<MenuRecord>& records);
// A CONFIG.BBS of `size` bytes (one 9711-byte record by default) whose
// MenuPath is `menu_path`, every other byte zero.
std::string ConfigRecord(std::string_view menu_path, std::size_t size = 9711);

// The names of `list` in the order added.
std::vector<std::string> NamesOf(const NameList& list);

// The text of the console, row by row from row 1.
std::vector<std::string> RowTexts(const Console& console);

// Each row of the console from `first_row` on, and no more rows: the text,
// and every character of it in the one colour given.
void ExpectRows(const Console& console, int first_row,
                const std::vector<std::pair<std::string, int>>& rows);

// "«-ERROR in line N of FILE-»" (code page 437), the heading of a report of
// an error in a source file.
std::string ReportHeading(int line, std::string_view file);

// A report of an error in a source file, as the user reads it.
struct Report {
  int line;                          // the number in the heading
  std::vector<std::string> message;  // the message lines
  std::optional<std::string> shown;  // the offending line, when the report shows it
};

// The rows of the console from `first_row` on are exactly `report` about
// `file` ("MENUS.ZNT", ...): the heading and the message in light red, the
// offending line in red, one empty row; and the colour is left green.
void ExpectReport(const Console& console, int first_row, std::string_view file,
                  const Report& report);

}  // namespace zent::testing

#endif  // ZENT_TESTS_SUPPORT_IN_PROCESS_H_
