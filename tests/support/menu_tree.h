// Menu trees for the whole-program round-trip tests: a model of a menu
// directory (the records of every NAME.MNU, the DEFAULTS.ZNT values and the
// MenuPath of CONFIG.BBS), a byte encoder and decoder of the 167-byte menu
// record, the rule by which a decompile followed by a compile gives each
// record back, and a generator of random trees with a shrinker.
//
// The record layout is written here a second time, on purpose without the
// programs' own record code, so that a fault in that code shows up as a
// difference instead of cancelling out:
//   offset   0  1  Type   unsigned (header: highlight foreground)
//   offset   1  2  Sec    signed 16-bit little-endian (header: highlight background)
//   offset   3  4  Flags  sets A, B, C, D
//   offset   7 76  Text   length byte (0..75), 75 character bytes
//   offset  83  1  Key
//   offset  84 81  Data   length byte (0..80), 80 character bytes
//   offset 165  1  Fg
//   offset 166  1  Bg
// The encoder writes zeros beyond the lengths of Text and Data.
//
// The generator keeps every written field within what one source line can
// carry and the "@" escape can give back; the limits it stays away from are
// listed at GenerateTree.
#ifndef ZENT_TESTS_SUPPORT_MENU_TREE_H_
#define ZENT_TESTS_SUPPORT_MENU_TREE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zent::testing {

inline constexpr std::size_t kRecordBytes = 167;
inline constexpr std::size_t kLongestText = 75;
inline constexpr std::size_t kLongestData = 80;

// One record of a menu file. Text and Data are the meaningful bytes only.
struct FileRecord {
  std::uint8_t Type = 0;
  std::int16_t Sec = 0;
  std::array<std::uint8_t, 4> Flags = {0, 0, 0, 0};
  std::string Text;
  char Key = ' ';
  std::string Data;
  std::uint8_t Fg = 0;
  std::uint8_t Bg = 0;

  bool operator==(const FileRecord&) const = default;
};

// The values of DEFAULTS.ZNT; the initialisers are the compiler's values
// before that file is read.
struct TreeDefaults {
  std::int16_t Sec = 10;
  std::array<std::uint8_t, 4> Flags = {0, 0, 0, 0};
  std::string Text;
  char Key = '?';
  std::string Data;
  std::uint8_t Fg = 7;
  std::uint8_t Bg = 0;

  bool operator==(const TreeDefaults&) const = default;
};

// One menu file: Records[0] is the header, the rest are the items. Name is
// the file's name without ".MNU".
struct TreeMenu {
  std::string Name;
  std::vector<FileRecord> Records;
};

struct MenuTree {
  std::string MenuPath = "MENUS/";  // as CONFIG.BBS gives it
  TreeDefaults Defaults;
  std::vector<TreeMenu> Menus;
};

// 167 bytes. Text longer than 75 or Data longer than 80 is a fault of the
// caller (std::invalid_argument).
std::string EncodeRecord(const FileRecord& record);
// `bytes` holds at least 167 bytes; a length byte above the field's room is
// read as the whole room.
FileRecord DecodeRecord(std::string_view bytes);
std::string EncodeMenuFile(const std::vector<FileRecord>& records);
// Every whole record of `bytes`; a short rest is left out.
std::vector<FileRecord> DecodeMenuFile(std::string_view bytes);

// The eight-character flag-set text of a byte: position k is bit k-1, 'X' set.
std::string FlagSetText(std::uint8_t byte);
// DEFAULTS.ZNT giving `defaults` (CR LF lines; lines only for values that
// differ from the compiler's starting values).
std::string DefaultsSource(const TreeDefaults& defaults);

// The record that decompiling `original` and compiling the result gives:
// the fields that the decompiler does not write take the defaults (the
// header's Data, Key and Flags; Data and Key of an item of Type 0; every
// field but Type of an item of Type 0 with an empty Text).
FileRecord AfterRoundTrip(const FileRecord& original, bool is_header, const TreeDefaults& defaults);

// Upper-cases ASCII letters only, as both programs do.
std::string UpperCase(std::string_view text);
// The menus that the decompiler writes, starting at TOP and following the
// Data of items of Type 1 and 2 (upper-cased) to menus of the tree; sorted.
std::vector<std::string> ReachableMenus(const MenuTree& tree);

// A C++ string literal for any bytes (octal escapes for the unprintable).
std::string Literal(std::string_view bytes);
// The field-by-field differences of two records, one line each, e.g.
// "Text: \"a\" / \"b\""; empty when the records are equal.
std::vector<std::string> RecordDifferences(const FileRecord& expected, const FileRecord& actual);
// `tree` as C++ code that builds it, to be kept as a regression case.
std::string TreeAsCode(const MenuTree& tree);

// A small deterministic generator (splitmix64), the same on every host.
struct Random {
  std::uint64_t State = 0;
  std::uint64_t Next();
  // 0 to n-1; n > 0.
  std::uint32_t Below(std::uint32_t n);
  bool Chance(std::uint32_t percent);
};

// A random tree for `seed`; see the comment at its definition for what it
// produces and what it avoids.
MenuTree GenerateTree(std::uint64_t seed);

// Smaller variants of `tree`, most reducing first: menus and items left out,
// fields made plain. Every variant keeps the generator's guarantees.
std::vector<MenuTree> ShrinkCandidates(const MenuTree& tree);

}  // namespace zent::testing

#endif  // ZENT_TESTS_SUPPORT_MENU_TREE_H_
