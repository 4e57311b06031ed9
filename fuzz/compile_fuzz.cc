// Fuzz target: a whole compile of three fuzzed sources. The input is
// DEFAULTS.ZNT, MACROS.ZNT and MENUS.ZNT joined by the part separator (fewer
// parts leave the later files missing).
//
// Every run ends with an exit code of the table, leaves no file but MENUS.DAT
// and menu files, and changes none of the sources. A compile that succeeds
// and builds TOP decompiles with success, and when its menus hold nothing
// that MENUS.ZNT cannot carry, the compile of that MENUS.ZNT (same defaults,
// no macros) gives back exactly the menu files that the decompile wrote, each
// the same in every field a round trip keeps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_board.h"

namespace zent::fuzz {
namespace {

void CompileAndRoundTrip(std::string_view input) {
  const std::vector<std::string_view> sources = SplitInput(input, 3);
  const BoardFiles board = CompileBoard(sources);
  const RunResult compile = RunCompile(board);
  CheckEnd(compile, board, {"MENUS.DAT", "MENUS/*"});
  const BoardFiles menus = MenuFiles(compile.files);
  if (compile.exit_code != 0 || menus.count("MENUS/TOP.MNU") == 0) return;

  BoardFiles compiled = menus;
  compiled.emplace("CONFIG.BBS", board.at("CONFIG.BBS"));
  const RunResult decompile = RunDecompile(compiled);
  CheckEnd(decompile, compiled, {"MENUS.ZNT"});
  Check(decompile.exit_code == 0, "the decompile of a compile failed", decompile);
  auto source = decompile.files.find("MENUS.ZNT");
  Check(source != decompile.files.end(), "a complete decompile wrote no MENUS.ZNT", decompile);
  if (!RoundTripKeeps(compiled, decompile.written_menus)) return;

  const BoardFiles again_board =
      CompileBoard({board.at("DEFAULTS.ZNT"), std::string_view(), source->second});
  const RunResult again = RunCompile(again_board);
  CheckEnd(again, again_board, {"MENUS.DAT", "MENUS/*"});
  Check(again.exit_code == 0, "the compile of a decompile failed", again);
  const BoardFiles again_menus = MenuFiles(again.files);
  Check(again_menus.size() == decompile.written_menus.size(),
        "the compile of a decompile built other menus than were decompiled", again);
  for (const std::string& name : decompile.written_menus) {
    const std::string path = "MENUS/" + name + ".MNU";
    auto original = menus.find(path);
    auto back = again_menus.find(path);
    Check(original != menus.end() && back != again_menus.end(),
          "a decompiled menu that was not compiled back: " + path, again);
    const std::string differences = KeptFieldDifferences(original->second, back->second);
    Check(differences.empty(), path + " came back different:\n" + differences, again);
  }
}

}  // namespace
}  // namespace zent::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zent::fuzz::CompileAndRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
