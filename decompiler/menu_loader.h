// Reading one menu file NAME.MNU from the menu directory into the run's record
// table: the one reader of menu files for the decompile and the views, with
// the names links are followed under and the message of a skipped menu.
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

// `field` with its first '@' doubled, cut to `capacity` characters: where a
// menu is written back as source, every Text and Data is, so that the source
// holds no macro call and the compiler gives back the single '@'.
std::string EscapeFirstAt(std::string_view field, std::size_t capacity);

// The name of the menu an item of Type 1 or 2 leads to: its Data escaped and
// upper-cased (ASCII letters only), the name the compile of the written
// source gives the menu, into `name`, whose storage is used again.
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

// Writes "Menu " + the name right-aligned in 8 columns (a longer name whole)
// + `ending` (one of the endings above, all of one length, so that each
// covers the one before) on the message row, the row below the progress
// label, from its first column, in light red, and sets yellow again; the
// cursor stays after the message.
void ShowSkipMessage(const DecompileRun& run, std::string_view name, std::string_view ending);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_LOADER_H_
