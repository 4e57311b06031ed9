// What the server answers about a place in a source, from what the latest
// check of its board saw (board_view.h): definitions, references, hover,
// completion, the outline and renames. Plain functions over plain values;
// the protocol's JSON is the server's business.
//
// A place is a byte offset in the text the check read (the view's own
// sources), so that its line numbers and the text agree.
#ifndef ZENT_LSP_FEATURES_H_
#define ZENT_LSP_FEATURES_H_

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/board_view.h"

namespace zent::lsp {

struct Location {
  std::string path;
  Range range;
};

// The host path of a menu file (NAME.MNU) in the board's menu directory, or
// nothing when it holds none.
using MenuFileLookup = std::function<std::optional<std::string>(const std::string& file_name)>;

std::vector<Location> Definition(const BoardView& view, SourceFile kind, std::size_t offset,
                                 const MenuFileLookup& menu_file);

std::vector<Location> References(const BoardView& view, SourceFile kind, std::size_t offset,
                                 bool include_declaration);

// Markdown, or nothing when there is nothing to say about the place.
std::optional<std::string> Hover(const BoardView& view, SourceFile kind, std::size_t offset);

struct Completion {
  std::string label;
  std::string detail;
  enum class Kind { kKeyword, kMacro, kMenu } kind = Kind::kKeyword;
};
std::vector<Completion> Completions(const BoardView& view, SourceFile kind, std::size_t offset);

struct Symbol {
  std::string name;
  std::string detail;
  enum class Kind { kMenu, kItem, kMacro } kind = Kind::kMenu;
  Range range;
  Range selection;
  std::vector<Symbol> children;
};
std::vector<Symbol> Outline(const BoardView& view, SourceFile kind);

struct TextEdit {
  Range range;
  std::string new_text;
};
struct RenameResult {
  std::string refusal;                                   // why not; empty when done
  std::map<std::string, std::vector<TextEdit>> changes;  // path -> edits
};
RenameResult Rename(const BoardView& view, SourceFile kind, std::size_t offset,
                    std::string_view new_name, const MenuFileLookup& menu_file);

// The macro or menu name at `offset`, as Rename would change it there: its
// range and its text as written; nothing where there is none.
struct RenamePlace {
  Range range;
  std::string placeholder;
};
std::optional<RenamePlace> PrepareRename(const BoardView& view, SourceFile kind,
                                         std::size_t offset);

// The range of a finding in its source: from its column to the end of the
// token there, or the whole line for column 1; the start of the file for a
// finding about the file as a whole.
Range FindingRange(const BoardView& view, const Finding& finding);

}  // namespace zent::lsp

#endif  // ZENT_LSP_FEATURES_H_
