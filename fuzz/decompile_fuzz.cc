// Fuzz target: a whole decompile of fuzzed menu files. The input is TOP.MNU
// and further menu files joined by the part separator, each further one
// starting with its menu name and a line feed.
//
// Every run ends with an exit code of the table, leaves no file but
// MENUS.ZNT and changes no menu file. A decompile that succeeds, of menus
// that hold nothing MENUS.ZNT cannot carry, compiles (no defaults, no macros)
// into menu files that decompile to the same MENUS.ZNT byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_board.h"

namespace zent::fuzz {
namespace {

void DecompileAndBack(std::string_view input) {
  const BoardFiles board = DecompileBoard(input);
  const RunResult decompile = RunDecompile(board);
  CheckEnd(decompile, board, {"MENUS.ZNT"});
  if (decompile.exit_code != 0) return;
  auto source = decompile.files.find("MENUS.ZNT");
  Check(source != decompile.files.end(), "a complete decompile wrote no MENUS.ZNT", decompile);
  Check(source->second.empty() || source->second.ends_with("\r\n"),
        "MENUS.ZNT does not end with a line end", decompile);
  if (decompile.written_menus.empty() || !RoundTripKeeps(board, decompile.written_menus)) return;

  const BoardFiles compile_board = CompileBoard({"", "", source->second});
  const RunResult compile = RunCompile(compile_board);
  CheckEnd(compile, compile_board, {"MENUS.DAT", "MENUS/*"});
  Check(compile.exit_code == 0, "the compile of a decompile failed", compile);

  BoardFiles compiled = MenuFiles(compile.files);
  compiled.emplace("CONFIG.BBS", board.at("CONFIG.BBS"));
  const RunResult again = RunDecompile(compiled);
  CheckEnd(again, compiled, {"MENUS.ZNT"});
  Check(again.exit_code == 0, "the decompile of a compiled decompile failed", again);
  auto again_source = again.files.find("MENUS.ZNT");
  Check(again_source != again.files.end(), "a complete decompile wrote no MENUS.ZNT", again);
  if (again_source->second != source->second) {
    Check(false,
          "the decompile of a compiled decompile differs:\n" + source->second + "\n---\n" +
              again_source->second,
          again);
  }
}

}  // namespace
}  // namespace zent::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zent::fuzz::DecompileAndBack(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
