// The quick fixes the server offers for a check's findings (board_view.h):
// a stub of a menu that an item leads to and no one defines, at the end of
// MENUS.ZNT; a stub of an undefined macro, at the end of MACROS.ZNT; a number
// with the blanks around it taken out; the ENDMENU that the last menu lacks;
// and, for a call that gives too few arguments, empty places for the ones
// its macro uses. Each is an edit of the texts the check read, which the
// editor applies; nothing is written here.
#ifndef ZENT_LSP_CODE_ACTIONS_H_
#define ZENT_LSP_CODE_ACTIONS_H_

#include <map>
#include <string>
#include <vector>

#include "lsp/board_view.h"
#include "lsp/features.h"

namespace zent::lsp {

struct CodeAction {
  std::string title;
  Finding finding;                                       // the finding it mends
  std::map<std::string, std::vector<TextEdit>> changes;  // host path -> edits
};

// The fixes for the findings in source `kind` on the lines of `range`
// (where FindingRange puts them), in the order of the findings.
std::vector<CodeAction> CodeActions(const BoardView& view, SourceFile kind, const Range& range);

}  // namespace zent::lsp

#endif  // ZENT_LSP_CODE_ACTIONS_H_
