// Support for the fuzz targets: whole runs of the two programs on a board
// held in memory, the cutting of one fuzz input into the board's files, and
// the checks that every run must pass.
//
// A board is the files of one directory and its menu directory MENUS/ (the
// MenuPath "MENUS\" of a fixed CONFIG.BBS). Each run gets a fresh model
// console and in-memory disk, and a compile a fresh CompileRun. A failed
// check prints what failed and aborts, so that the fuzzer keeps the input
// that shows it.
#ifndef ZENT_FUZZ_FUZZ_BOARD_H_
#define ZENT_FUZZ_FUZZ_BOARD_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zent::fuzz {

// Host paths ("MENUS/TOP.MNU") and their bytes.
using BoardFiles = std::map<std::string, std::string>;

// Between the parts of one fuzz input (the files it stands for).
inline constexpr std::string_view kPartSeparator = "\x1E\x1E";

// The parts of `input` between separators, at most `max_parts` (the last
// part takes the rest, separators included).
std::vector<std::string_view> SplitInput(std::string_view input, std::size_t max_parts);
// The parts joined by the separator: the form that SplitInput cuts back.
std::string JoinParts(const std::vector<std::string>& parts);

// CONFIG.BBS: one 9711-byte record whose MenuPath is "MENUS\".
std::string BoardConfig();

// A compile board: CONFIG.BBS and of DEFAULTS.ZNT, MACROS.ZNT and MENUS.ZNT
// as many as `sources` gives, in that order (the others are missing).
BoardFiles CompileBoard(const std::vector<std::string_view>& sources);

// A decompile board from a fuzz input: the first part is TOP.MNU, each later
// part a menu file whose name is the part up to its first line feed (a part
// whose name could not be a file name is left out).
BoardFiles DecompileBoard(std::string_view input);
inline constexpr std::size_t kMaxMenuParts = 8;

// The outcome of one run.
struct RunResult {
  int exit_code = 0;
  BoardFiles files;
  std::string screen;
  // The names of the menus a decompile wrote, in writing order.
  std::vector<std::string> written_menus;
};

// Runs the compiler or the decompiler on `files`, with MENUS/ present.
RunResult RunCompile(const BoardFiles& files);
RunResult RunDecompile(const BoardFiles& files);

// Aborts with `what` and the screen of `run` unless `condition` holds.
void Check(bool condition, std::string_view what, const RunResult& run);
void Check(bool condition, std::string_view what);

// The run ended with an exit code of the README's table, and it left only
// files that the run may leave: those it was given, unchanged, and those of
// `allowed` (host paths; "DIR/*" stands for any name the compiler may give
// a menu file in DIR). So a temporary file left behind fails the check.
void CheckEnd(const RunResult& run, const BoardFiles& given,
              const std::vector<std::string>& allowed);

// The menu files of a board (host paths under MENUS/ ending in ".MNU").
BoardFiles MenuFiles(const BoardFiles& files);

// True when the menus `names` of `files` hold nothing that a MENUS.ZNT
// cannot carry back (README, "What a round trip keeps"): a name longer than
// 8 characters or holding a blank or "@"; in a field that MENUS.ZNT carries,
// a carriage return or Ctrl-Z, or an "@" in a Text (Data) of the full 75
// (80) characters.
bool RoundTripKeeps(const BoardFiles& files, const std::vector<std::string>& names);

// The differences between two menu files in the fields that a round trip
// keeps, judged by the records of `original`; empty when there are none.
std::string KeptFieldDifferences(std::string_view original, std::string_view again);

}  // namespace zent::fuzz

#endif  // ZENT_FUZZ_FUZZ_BOARD_H_
