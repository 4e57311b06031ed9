// Loading one menu file NAME.MNU from the menu directory into the one record
// table that every level of the descent shares, and the test that decides
// whether a menu is to be written at all.
//
// A load escapes the first '@' of every Text and Data (it is doubled, the
// result cut to the field's capacity), so that the written source holds no
// macro call and the compiler gives back the single '@'.
//
// Skipped menus are reported on the message row, the row below the progress
// label, from its first column, in light red; the colour is yellow again
// afterwards and the cursor stays after the message. The messages are
// "Menu " + the name right-aligned in 8 columns (a longer name whole) + one
// of the endings below, all of one length, so that each covers the one before.
#ifndef ZENT_DECOMPILER_MENU_LOADER_H_
#define ZENT_DECOMPILER_MENU_LOADER_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/file_session.h"
#include "common/menu_record.h"

namespace zent {

inline constexpr std::string_view kMissingMenuEnding = ".MNU does not exist. Skipping.";
inline constexpr std::string_view kEmptyMenuEnding = ".MNU has no records. Skipping.";
inline constexpr std::string_view kBadNameEnding = ".MNU has a bad name. Skipping.";

// The records of the menu loaded last: MenuTable[0] is the header (slot 1),
// MenuTable[1 .. RecordCount - 1] the items in file order. The table grows to
// the largest menu loaded and never shrinks; entries from RecordCount on keep
// what an earlier load left in them.
extern std::vector<MenuRecord> MenuTable;
extern int RecordCount;

// Empties the table and forgets the menu directory (the state at the start
// of a run).
void ResetMenuTable();

// Slot `index` of MenuTable, counted from 1 (1 is the header).
MenuRecord& MenuSlot(int index);

// Path of a menu's file: MenuPath + name + ".MNU".
std::string MenuFileOf(FileSession& files, std::string_view name);

// `field` with its first '@' doubled, cut to `capacity` characters.
std::string EscapeFirstAt(std::string_view field, std::size_t capacity);

// Reads every record of the menu file of `name` (which must exist) into
// MenuTable and sets RecordCount. A short last record is run-time error 100.
void LoadMenu(FileSession& files, std::string_view name);

// LoadMenu with the existence test of ShouldSkipMenu in the same lookup:
// false, and the table unchanged, when no entry of that name exists.
bool LoadMenuIfExists(FileSession& files, std::string_view name);

// True when `name` is not to be written: it was written already (silently),
// it could name a file outside the menu directory (reported, never opened),
// or its file does not exist (reported every time).
bool ShouldSkipMenu(FileSession& files, std::string_view name);

// True when an entry of any kind (a directory too) exists under `path`,
// judged by the whole path and ignoring letter case as DOS names are.
bool FileExists(FileSession& files, std::string_view path);

// Writes "Menu " + the name field + `ending` on the message row, in light
// red, and sets yellow again.
void ShowSkipMessage(std::string_view name, std::string_view ending);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_LOADER_H_
