#include "lsp/positions.h"

#include <algorithm>
#include <cstdint>

namespace zent::lsp {
namespace {

// The length of the UTF-8 sequence that starts at `offset` when it is a
// whole, valid one (1 for ASCII), or 1 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t offset) {
  const auto byte = static_cast<unsigned char>(text[offset]);
  std::size_t length = 1;
  if (byte >= 0xF0 && byte <= 0xF4) {
    length = 4;
  } else if (byte >= 0xE0) {
    length = 3;
  } else if (byte >= 0xC2 && byte < 0xE0) {
    length = 2;
  }
  if (length == 1 || offset + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[offset + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The end of the protocol line that starts at `begin`, before its line end.
std::size_t LineContentEnd(std::string_view text, std::size_t begin) {
  const std::size_t end = text.find_first_of("\r\n", begin);
  return end == std::string_view::npos ? text.size() : end;
}

// Appends to `starts` the protocol line starts that lie in (from, to] of
// `text`, scanning [from, to): a CR LF that a CR at to - 1 begins is left
// for the caller.
void AppendLineStarts(std::string_view text, std::size_t from, std::size_t to,
                      std::vector<std::size_t>& starts) {
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (i + 1 > to) break;
      starts.push_back(i + 1);
    } else if (text[i] == '\n') {
      starts.push_back(i + 1);
    }
  }
}

}  // namespace

std::vector<std::size_t> ProtocolLineStarts(std::string_view text) {
  std::vector<std::size_t> starts = {0};
  AppendLineStarts(text, 0, text.size(), starts);
  return starts;
}

void ReplaceLineStarts(std::string_view text, std::size_t begin, std::size_t old_end,
                       std::size_t new_end, std::vector<std::size_t>& starts) {
  // Lines starting at or before `begin` keep their starts, except that the
  // line end just before `begin` may join the new text (a CR before an
  // inserted LF): the scan begins one line earlier. Starts two or more
  // bytes past `old_end` stand on an unchanged line end: they only move.
  auto first_kept = std::upper_bound(starts.begin(), starts.end(), begin);
  if (first_kept - starts.begin() > 1) --first_kept;
  const std::size_t scan_from = *(first_kept - 1);
  const auto later = std::lower_bound(starts.begin(), starts.end(), old_end + 2);
  std::vector<std::size_t> moved;
  moved.reserve(static_cast<std::size_t>(starts.end() - later));
  for (auto it = later; it != starts.end(); ++it) moved.push_back(*it - old_end + new_end);
  starts.erase(first_kept, starts.end());
  // The line end before the first moved start is left out of the scan.
  const std::size_t scan_to = moved.empty() ? text.size() : moved.front() - 1;
  AppendLineStarts(text, scan_from, scan_to, starts);
  starts.insert(starts.end(), moved.begin(), moved.end());
}

std::size_t OffsetOf(std::string_view text, const std::vector<std::size_t>& line_starts,
                     Position position) {
  if (position.line < 0) return 0;
  if (static_cast<std::size_t>(position.line) >= line_starts.size()) return text.size();
  std::size_t offset = line_starts[static_cast<std::size_t>(position.line)];
  const std::size_t end = LineContentEnd(text, offset);
  std::int64_t units = 0;
  while (offset < end && units < position.character) {
    const std::size_t length = SequenceLength(text, offset);
    units += length == 4 ? 2 : 1;
    // A character is not split: a position inside a surrogate pair is the
    // one after it.
    offset += length;
  }
  return offset;
}

Position PositionOf(std::string_view text, const std::vector<std::size_t>& line_starts,
                    std::size_t offset) {
  offset = std::min(offset, text.size());
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - line_starts.begin()) - 1;
  Position position{static_cast<std::int64_t>(line), 0};
  for (std::size_t at = line_starts[line]; at < offset;) {
    const std::size_t length = SequenceLength(text, at);
    position.character += length == 4 ? 2 : 1;
    at += length;
  }
  return position;
}

std::vector<SourceLine> SourceLines(std::string_view text) {
  const std::size_t stop = std::min(text.find('\x1A'), text.size());
  text = text.substr(0, stop);
  const char ender = text.find('\r') != std::string_view::npos ? '\r' : '\n';
  std::vector<SourceLine> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(ender, begin);
    if (end == std::string_view::npos) {
      lines.push_back({begin, text.size()});
      break;
    }
    lines.push_back({begin, end});
    begin = end + 1;
    if (ender == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
  }
  return lines;
}

std::size_t ColumnOffset(std::string_view text, const SourceLine& line, std::int32_t column) {
  std::size_t offset = line.begin;
  for (std::int32_t k = 1; k < column && offset < line.end; ++k) {
    offset += SequenceLength(text, offset);
  }
  return std::min(offset, line.end);
}

}  // namespace zent::lsp
