// make_seeds: writes the seed corpora of the fuzz targets from a board's
// sources (the example board), one directory per target:
//
//   make_seeds BOARD_DIR OUT_DIR
//
// compile/    the board's three sources, and the decompiled form of its
//             menus with its defaults and no macros;
// decompile/  the menu files that the board compiles to, all together (TOP
//             first) and each alone as TOP;
// defaults/   DEFAULTS.ZNT whole and line by line;
// text_utils/ every source line with a few sets of numbers, and the
//             alphabets of the flag-set notation;
// lsp/        MACROS.ZNT and MENUS.ZNT with requests at a few places of it.
// Exit code 0, or 1 with a message when a file cannot be read or written or
// the board does not compile.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_board.h"

namespace zent::fuzz {
namespace {

namespace fs = std::filesystem;

bool ReadWhole(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *bytes = content.str();
  return true;
}

// Writes one seed; a part holding the separator would be cut apart by the
// target, so it is refused.
bool WriteSeed(const fs::path& directory, const std::string& name,
               const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (part.find(kPartSeparator) != std::string::npos) {
      std::cerr << "make_seeds: " << name << ": a part holds the separator\n";
      return false;
    }
  }
  fs::create_directories(directory);
  std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
  const std::string bytes = JoinParts(parts);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string MenuName(const std::string& path) {
  return path.substr(6, path.size() - 6 - 4);  // "MENUS/" NAME ".MNU"
}

int Run(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_seeds BOARD_DIR OUT_DIR\n";
    return 1;
  }
  const fs::path board_dir = argv[1];
  const fs::path out = argv[2];
  std::string defaults, macros, menus;
  if (!ReadWhole(board_dir / "DEFAULTS.ZNT", &defaults) ||
      !ReadWhole(board_dir / "MACROS.ZNT", &macros) ||
      !ReadWhole(board_dir / "MENUS.ZNT", &menus)) {
    std::cerr << "make_seeds: cannot read the sources in " << board_dir << "\n";
    return 1;
  }

  const RunResult compile = RunCompile(CompileBoard({defaults, macros, menus}));
  const BoardFiles menu_files = MenuFiles(compile.files);
  if (compile.exit_code != 0 || menu_files.count("MENUS/TOP.MNU") == 0) {
    std::cerr << "make_seeds: the board does not compile:\n" << compile.screen;
    return 1;
  }
  BoardFiles decompile_board = menu_files;
  decompile_board.emplace("CONFIG.BBS", BoardConfig());
  const RunResult decompile = RunDecompile(decompile_board);
  if (decompile.exit_code != 0) {
    std::cerr << "make_seeds: the board does not decompile:\n" << decompile.screen;
    return 1;
  }

  bool ok =
      WriteSeed(out / "compile", "board", {defaults, macros, menus}) &&
      WriteSeed(out / "compile", "decompiled", {defaults, "", decompile.files.at("MENUS.ZNT")});

  std::vector<std::string> together = {menu_files.at("MENUS/TOP.MNU")};
  for (const auto& [path, bytes] : menu_files) {
    ok = ok && WriteSeed(out / "decompile", MenuName(path), {bytes});
    if (path != "MENUS/TOP.MNU" && together.size() < kMaxMenuParts) {
      together.push_back(MenuName(path) + "\n" + bytes);
    }
  }
  ok = ok && WriteSeed(out / "decompile", "board", together);

  ok = ok && WriteSeed(out / "defaults", "board", {defaults});
  std::size_t count = 0;
  for (const std::string& line : LinesOf(defaults)) {
    ok = ok && WriteSeed(out / "defaults", "line" + std::to_string(++count), {line + "\r\n"});
  }

  // Positions and counts, width, mode, fill, flags: a few sets of numbers.
  const std::string kNumbers[] = {std::string("\x01\x00\x05\x00\x0A\x01 \x21", 8),
                                  std::string("\x06\x00\xFF\x7F\x50\x02\x10\x3F", 8),
                                  std::string("\x00\x80\x08\x00\x08\x00\x30\x9E", 8)};
  count = 0;
  for (const std::string& source : {defaults, macros, menus}) {
    for (const std::string& line : LinesOf(source)) {
      const std::string& numbers = kNumbers[count % 3];
      ok = ok && WriteSeed(out / "text_utils", "line" + std::to_string(++count),
                           {numbers + line, "-X", "01"});
    }
  }
  // The language server: one request of each kind (the first byte) on the
  // line and character of the next two, then an edit and a rename.
  std::vector<std::string> session = {macros, menus};
  for (char choice = 0; choice < 6; ++choice) session.push_back({choice, '\x07', '\x03', 'X'});
  for (const char choice : {'\x10', '\x11'}) session.push_back({choice, '\x07', '\x03', 'X'});
  session.push_back(std::string("\x07\x07\x00") + "BROKEN LINE\r\n");
  session.push_back(std::string("\x05\x12\x07") + "AREAS");
  session.push_back(R"({"jsonrpc":"2.0","method":"textDocument/didSave","params":{}})");
  ok = ok && WriteSeed(out / "lsp", "board", session);

  if (!ok) {
    std::cerr << "make_seeds: cannot write the seeds in " << out << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace zent::fuzz

int main(int argc, char** argv) { return zent::fuzz::Run(argc, argv); }
