// The documents the editor has open: their text as the editor holds it
// (UTF-8, saved or not) and its version, kept by path. A document's board is
// the directory that holds it; the board's sources are the three files
// DEFAULTS.ZNT, MACROS.ZNT and MENUS.ZNT, named in any letter case.
#ifndef ZENT_LSP_DOCUMENTS_H_
#define ZENT_LSP_DOCUMENTS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_paths.h"
#include "compiler/report_error.h"
#include "lsp/positions.h"

namespace zent::lsp {

// The path of a file: URI ("file:///a%20b/MENUS.ZNT"), or nothing for another
// scheme or a malformed one.
std::optional<std::string> PathOfUri(std::string_view uri);
// How a client spells a ':' in a file: URI, as Windows paths have after the
// drive letter: "file:///C:/x" or "file:///C%3A/x". Clients differ, and each
// expects the URIs it is sent in its own spelling.
enum class UriColon { kEscaped, kPlain };
// The spelling of the first ':' in the path of `uri`, nothing when it has
// none.
std::optional<UriColon> UriColonOf(std::string_view uri);
// The file: URI of an absolute path.
std::string UriOfPath(std::string_view path, UriColon colon = UriColon::kEscaped);

struct Document {
  std::string uri;  // as the editor names it, for what is sent back
  std::string path;
  std::int64_t version = 0;
  std::shared_ptr<const std::string> text;  // what checks are given
  std::shared_ptr<std::string> owned;       // the same text, to change
  std::vector<std::size_t> line_starts;     // ProtocolLineStarts(*text)
};

// One change of a didChange: the whole text (no range) or a range replaced.
struct TextChange {
  std::optional<Range> range;
  std::string text;
};

class DocumentStore {
 public:
  // Opens (or reopens) the document at `path`.
  const Document& Open(const std::string& uri, const std::string& path, std::int64_t version,
                       std::string text);
  // Applies `changes` in order; nothing when the document is not open.
  const Document* Change(const std::string& path, std::int64_t version,
                         const std::vector<TextChange>& changes);
  void Close(const std::string& path);
  const Document* Find(const std::string& path) const;
  // The open documents of a board, by path.
  std::vector<const Document*> OfBoard(const std::string& board) const;
  // The spelling of ':' in the first URI opened that has one: that of the
  // URIs the server makes itself.
  UriColon uri_colon() const { return uri_colon_.value_or(UriColon::kEscaped); }

 private:
  std::map<std::string, Document> documents_;
  std::optional<UriColon> uri_colon_;
};

}  // namespace zent::lsp

#endif  // ZENT_LSP_DOCUMENTS_H_
