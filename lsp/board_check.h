// A check of one board for the server: zent --check's own run on the board
// directory, with the open documents' text in place of their files
// (board_disk.h), its findings and what it saw gathered into a BoardView.
//
// Each check runs on a console and a disk of its own, so that checks of
// several boards may run at once, on threads of their own.
#ifndef ZENT_LSP_BOARD_CHECK_H_
#define ZENT_LSP_BOARD_CHECK_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/check.h"
#include "lsp/board_view.h"
#include "platform/disk.h"

namespace zent::lsp {

// An open document's text as the editor holds it (UTF-8), with its
// ProtocolLineStarts.
struct OpenText {
  std::shared_ptr<const std::string> utf8;
  std::vector<std::size_t> line_starts;
};

// `open_texts`: absolute path -> the text of each open document of the
// board. The sources are kept in code page 437 unless `utf8`
// (--utf8): the editor's text is turned into it for the check, a character
// that it lacks becoming "?". `host` is the disk the board's files are read
// from, which the view's expansions use after the check too: it must
// outlive the view.
BoardView CheckBoardSources(const std::string& board,
                            const std::map<std::string, OpenText>& open_texts, bool utf8,
                            Disk& host);

}  // namespace zent::lsp

#endif  // ZENT_LSP_BOARD_CHECK_H_
