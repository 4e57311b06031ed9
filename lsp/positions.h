// Places in a document's text as the protocol names them and as the compiler
// names them. A text that is not valid UTF-8 counts each byte that starts no
// character as one unit, so that every offset has a place and every place an
// offset.
#ifndef ZENT_LSP_POSITIONS_H_
#define ZENT_LSP_POSITIONS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zent::lsp {

// The protocol counts lines split at LF, CR LF or CR, and characters in UTF-16
// code units of the UTF-8 text.
struct Position {
  std::int64_t line = 0;       // from 0
  std::int64_t character = 0;  // UTF-16 code units from the start of the line
  friend bool operator==(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

// The byte offsets at which the protocol's lines of `text` start.
std::vector<std::size_t> ProtocolLineStarts(std::string_view text);

// Makes `starts`, the line starts of a text before bytes [begin, old_end)
// were replaced, those of `text`, where the replacement ends at `new_end`:
// the same as ProtocolLineStarts(text), with only the lines about the
// change looked at.
void ReplaceLineStarts(std::string_view text, std::size_t begin, std::size_t old_end,
                       std::size_t new_end, std::vector<std::size_t>& starts);

// The byte offset of `position`; a line past the end is the end of the text,
// a character past the end of its line the end of that line (before its line
// end), negative values 0.
std::size_t OffsetOf(std::string_view text, const std::vector<std::size_t>& line_starts,
                     Position position);

// The position of byte offset `offset` (at most text.size()).
Position PositionOf(std::string_view text, const std::vector<std::size_t>& line_starts,
                    std::size_t offset);

// A line of the compiler's count: its bytes, without the line end. The
// compiler counts lines by the rule of its text files (a line ends at CR, an
// LF after it going with it; a file without any CR has its lines ended by LF;
// Ctrl-Z ends the file) and columns in characters of the line, from 1.
struct SourceLine {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The compiler's lines of `text`, line 1 first; the text after a Ctrl-Z is
// no line.
std::vector<SourceLine> SourceLines(std::string_view text);

// The byte offset of `column` (characters from 1) in `line`; columns past
// the end give the end.
std::size_t ColumnOffset(std::string_view text, const SourceLine& line, std::int32_t column);

}  // namespace zent::lsp

#endif  // ZENT_LSP_POSITIONS_H_
