// What one check of a board found and saw, kept by the server until the next
// check of that board: the findings, the macros of MACROS.ZNT, the menus of
// MENUS.ZNT, and the texts of the three sources as the check read them (as
// UTF-8, the form the editor holds), so that every line number can be placed
// in the text it was counted in.
#ifndef ZENT_LSP_BOARD_VIEW_H_
#define ZENT_LSP_BOARD_VIEW_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/documents.h"
#include "lsp/positions.h"

namespace zent::lsp {

struct Finding {
  bool is_error = true;
  SourceFile file = SourceFile::kMenus;
  std::int32_t line = 0;    // from 1; 0 for the file as a whole
  std::int32_t column = 1;  // from 1
  std::string kind;         // the check's KIND name; empty when it gives none
  std::string message;
};

struct MacroSeen {
  std::string name;              // as calls name it (upper case)
  std::int32_t header_line = 0;  // its MACRO: line in MACROS.ZNT
};

// An item of a menu, as the outline shows it.
struct ItemSeen {
  std::int32_t line = 0;  // the MENUS.ZNT line that starts it
  int type = 0;
  std::string text;
  std::string data;
};

struct LinkSeen {
  std::string target;     // the menu's file name (NAME.MNU)
  std::int32_t line = 0;  // the MENUS.ZNT line whose expansion set the Data
  std::int16_t sec = 0;
  std::array<std::uint8_t, 4> flags = {0, 0, 0, 0};
  std::string key;  // the item's key as code page 437 shows it, in UTF-8
};

struct MenuSeenView {
  std::string file_name;  // NAME.MNU, as the compile names the file
  std::int32_t line = 0;  // its MENU: line
  std::size_t items = 0;
  std::string text;  // the header's Text
  std::vector<LinkSeen> links;
  bool bad = false;  // refused by the check: no file would be written
};

// One source of the board as the check read it.
struct SourceText {
  std::string path;  // the file's host path (the board's, upper case, when it is missing)
  std::string uri;   // set by the server, spelled as its client spells URIs
  bool exists = false;
  std::shared_ptr<const std::string> utf8;  // empty when the file is missing
  std::vector<SourceLine> lines;            // SourceLines(*utf8)
  std::vector<std::size_t> line_starts;     // ProtocolLineStarts(*utf8)
};

// Line `index` (from 0) of `source`, without its end.
inline std::string_view LineText(const SourceText& source, std::size_t index) {
  const SourceLine& line = source.lines[index];
  return std::string_view(*source.utf8).substr(line.begin, line.end - line.begin);
}

// The bytes [begin, end) of `source` as the protocol's range.
inline Range RangeOfBytes(const SourceText& source, std::size_t begin, std::size_t end) {
  return Range{PositionOf(*source.utf8, source.line_starts, begin),
               PositionOf(*source.utf8, source.line_starts, end)};
}

struct BoardView {
  std::string board;
  std::vector<Finding> findings;
  std::vector<MacroSeen> macros;    // in MACROS.ZNT order; the latest of a name counts
  std::vector<MenuSeenView> menus;  // in MENUS.ZNT order
  // DEFAULTS.ZNT, MACROS.ZNT, MENUS.ZNT.
  std::array<SourceText, 3> sources;
  // How the URIs that the server makes spell a ':', as its client does.
  UriColon uri_colon = UriColon::kEscaped;
  std::string menu_path;
  // Keyword ("SEC=") -> the default DEFAULTS.ZNT gives its field.
  std::map<std::string, std::string> defaults;
  // Macro name -> the arguments (from 0) that became the Data of an item of
  // Type 1 or 2 in some call of it.
  std::map<std::string, std::set<std::size_t>> menu_arguments;
  // The lines a MENUS.ZNT line expands to (as MENUS.DAT would hold them),
  // with the macros this check read; empty when the check read none. Called
  // on the worker only.
  std::function<std::vector<std::string>(std::string_view line)> expand;
  const SourceText& Source(SourceFile kind) const {
    return sources[static_cast<std::size_t>(kind)];
  }
};

}  // namespace zent::lsp

#endif  // ZENT_LSP_BOARD_VIEW_H_
