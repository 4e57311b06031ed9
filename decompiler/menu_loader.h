// Reading one menu file NAME.MNU from the menu directory into the run's record
// table: the one reader of menu files for the decompile and the graph.
//
// Records are read as the file holds them. Where a menu is written back as
// source, the first '@' of every Text and Data is doubled (EscapeFirstAt), so
// that the written source holds no macro call and the compiler gives back the
// single '@'; a link is followed under that escaped, upper-cased name
// (MenuLinkName), the name the compile of that source gives the menu.
//
// Skipped menus are reported on the message row, the row below the progress
// label, from its first column, in light red; the colour is yellow again
// afterwards and the cursor stays after the message. The messages are
// "Menu " + the name right-aligned in 8 columns (a longer name whole) + one
// of the endings below, all of one length, so that each covers the one before.
#ifndef ZENT_DECOMPILER_MENU_LOADER_H_
#define ZENT_DECOMPILER_MENU_LOADER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/menu_record.h"
#include "decompiler/decompile_run.h"

namespace zent {

inline constexpr std::string_view kMissingMenuEnding = ".MNU does not exist. Skipping.";
inline constexpr std::string_view kEmptyMenuEnding = ".MNU has no records. Skipping.";
inline constexpr std::string_view kBadNameEnding = ".MNU has a bad name. Skipping.";

// Path of a menu's file: the run's MenuPath + name + ".MNU", made in
// run.menu_file (so valid until its next use).
std::string& MenuFileOf(DecompileRun& run, std::string_view name);

// `field` with its first '@' doubled, cut to `capacity` characters.
std::string EscapeFirstAt(std::string_view field, std::size_t capacity);

// The name of the menu an item of Type 1 or 2 leads to: its Data escaped and
// upper-cased (ASCII letters only), into `name`, whose storage is used again.
void MenuLinkName(std::string_view data, std::string& name);
inline bool LeadsToMenu(std::uint8_t type) { return type == 1 || type == 2; }

// The most records a menu file may hold: the slots of the DOS program's
// table. A larger file is run-time error 100, as a short last record is,
// and is read no further than one byte past them.
inline constexpr std::size_t kMaxMenuRecords = 200;

// Reads every record of the menu file of `name` into run.menu_table, sets
// run.record_count and run.menu_in_table; false, and the table unchanged,
// when no entry of that name exists (the existence test and the opening are
// one lookup). A short last record is run-time error 100, and so is a file
// of more than kMaxMenuRecords records.
bool ReadMenu(DecompileRun& run, std::string_view name);

// Writes "Menu " + the name field + `ending` on the message row, in light
// red, and sets yellow again.
void ShowSkipMessage(const DecompileRun& run, std::string_view name, std::string_view ending);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_LOADER_H_
