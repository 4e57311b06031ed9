#include "platform/console.h"

#include <algorithm>
#include <array>

#include "platform/standard_streams.h"

namespace zent {
namespace {

constexpr unsigned char kTab = 9;

// Byte 0 is written as a blank on the DOS console too, so it counts as one
// when trailing blanks are dropped.
bool IsBlank(unsigned char c) { return c == ' ' || c == 0; }

std::string Csi(int count, char final_byte) { return "\x1b[" + std::to_string(count) + final_byte; }

}  // namespace

int AnsiForeground(int dos_color) {
  // DOS numbers the colours blue-green-red (bits 0..2), ANSI red-green-blue.
  static constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};
  const int color = dos_color & 15;
  return (color < 8 ? 30 : 90) + kAnsiOrder[static_cast<std::size_t>(color & 7)];
}

Console::Console(Mode mode, int width, int out_fd, int error_fd, Glyphs glyphs)
    : mode_(mode),
      width_(std::max(width, 0)),
      out_fd_(out_fd),
      glyphs_(glyphs),
      error_fd_(error_fd) {}

// The destructor writes nothing: the end of the output is Finish()'s.
Console::~Console() = default;

void Console::Write(std::string_view text) {
  // Where nothing reaches the host while the program runs and the text
  // neither holds a tab nor wraps, its cells are put at once.
  if (mode_ != Mode::kTerminal && mode_ != Mode::kTerminalNoColor &&
      (width_ == 0 ||
       static_cast<std::size_t>(column_) - 1 + text.size() <= static_cast<std::size_t>(width_)) &&
      text.find(static_cast<char>(kTab)) == std::string_view::npos) {
    PutCells(text);
    Flush();
    return;
  }
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == kTab) {
      // A tab starting in the pending-wrap state wraps first (PutCell), then
      // fills to the next stop; it never wraps a second time.
      do {
        PutCell(' ');
      } while ((column_ - 1) % 8 != 0 && !(width_ > 0 && column_ > width_));
    } else {
      PutCell(c);
    }
  }
  Flush();
}

void Console::EndLine() {
  // The row being ended belongs to the screen even when nothing stands on it.
  if (cells_.size() < static_cast<std::size_t>(row_)) cells_.resize(static_cast<std::size_t>(row_));
  ++row_;
  column_ = 1;
  if (mode_ == Mode::kTerminal || mode_ == Mode::kTerminalNoColor) {
    Emit("\r\n");
    ++host_row_;
    host_column_ = 1;
    host_max_row_ = std::max(host_max_row_, host_row_);
    Flush();
  }
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  EndLine();
}

void Console::SetColor(int color) {
  color_ = color == kTerminalColor ? kTerminalColor : color & 15;
  color_set_ = true;
}

void Console::MoveTo(int column, int row) {
  column_ = std::max(column, 1);
  // A terminal's cursor cannot stand right of its last column.
  if (width_ > 0) column_ = std::min(column_, width_);
  row_ = std::max(row, 1);
  if (mode_ != Mode::kTerminal && mode_ != Mode::kTerminalNoColor) return;
  if (column_ == host_column_ && row_ == host_row_) return;
  // The carriage return also ends a pending wrap, so the moves below count
  // from a known column.
  Emit("\r");
  host_column_ = 1;
  if (row_ < host_row_) {
    Emit(Csi(host_row_ - row_, 'A'));
  } else if (row_ > host_row_) {
    // CSI B stops at the bottom of the screen; rows never reached yet are
    // made with line feeds, which scroll.
    const int existing = std::min(row_, host_max_row_);
    if (existing > host_row_) Emit(Csi(existing - host_row_, 'B'));
    for (int r = std::max(existing, host_row_); r < row_; ++r) Emit("\n");
  }
  host_row_ = row_;
  host_max_row_ = std::max(host_max_row_, host_row_);
  if (column_ > 1) Emit(Csi(column_ - 1, 'C'));
  host_column_ = column_;
  Flush();
}

void Console::Resynchronize() {
  host_column_ = -1;
  MoveTo(column_, row_);
}

Cell Console::CellAt(int column, int row) const {
  if (row < 1 || row > RowCount() || column < 1) return Cell{};
  const auto& cells = cells_[static_cast<std::size_t>(row - 1)];
  if (static_cast<std::size_t>(column) > cells.size()) return Cell{};
  return cells[static_cast<std::size_t>(column - 1)];
}

std::string Console::RowText(int row) const {
  std::string text;
  if (row < 1 || row > RowCount()) return text;
  for (const Cell& cell : cells_[static_cast<std::size_t>(row - 1)]) {
    text.push_back(static_cast<char>(cell.character));
  }
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string Console::ScreenText() const {
  std::string text;
  for (int row = 1; row <= RowCount(); ++row) {
    text += RowText(row);
    text += '\n';
  }
  return text;
}

void Console::Finish() {
  switch (mode_) {
    case Mode::kModelOnly:
      break;
    case Mode::kPipe:
      if (!finished_) {
        for (int row = 1; row <= RowCount(); ++row) {
          for (char c : RowText(row)) Emit(Cp437ToUtf8(static_cast<unsigned char>(c)));
          Emit("\n");
        }
        Flush();
      }
      break;
    case Mode::kTerminal:
    case Mode::kTerminalNoColor:
      // Output written after an earlier Finish() is closed the same way, so
      // the terminal is always left in its default colour.
      MoveTo(1, RowCount() + 1);
      if (host_color_ >= 0) {
        Emit("\x1b[39m");
        host_color_ = -1;
      }
      Flush();
      break;
  }
  finished_ = true;
  if (mode_ == Mode::kModelOnly) return;
  std::string lines;
  for (; error_lines_written_ < error_lines_.size(); ++error_lines_written_) {
    lines += error_lines_[error_lines_written_] + "\n";
  }
  (void)WriteToDescriptor(error_fd_, lines);
}

void Console::WriteErrorLine(std::string_view line) { error_lines_.emplace_back(line); }

void Console::PutCell(unsigned char c) {
  bool wraps = false;
  if (width_ > 0 && column_ > width_) {
    ++row_;
    column_ = 1;
    wraps = true;
  }
  if (cells_.size() < static_cast<std::size_t>(row_)) cells_.resize(static_cast<std::size_t>(row_));
  auto& cells = cells_[static_cast<std::size_t>(row_ - 1)];
  if (cells.size() < static_cast<std::size_t>(column_))
    cells.resize(static_cast<std::size_t>(column_));
  cells[static_cast<std::size_t>(column_ - 1)] = Cell{c, color_};
  ++column_;

  if (mode_ != Mode::kTerminal && mode_ != Mode::kTerminalNoColor) return;
  if (mode_ == Mode::kTerminal && color_set_ && color_ != host_color_) {
    Emit(color_ == kTerminalColor ? std::string("\x1b[39m") : Csi(AnsiForeground(color_), 'm'));
    host_color_ = color_;
  }
  // Each piece takes one column: a UTF-8 glyph, or one character of an
  // ASCII form.
  const bool ascii = glyphs_ == Glyphs::kAscii;
  const std::string_view shown = ascii ? Cp437ToAscii(c) : Cp437ToUtf8(c);
  for (std::size_t at = 0; at < shown.size(); at += ascii ? 1 : shown.size()) {
    // The terminal wraps the same deferred way as the model, and only where
    // the model does.
    if (width_ > 0 && host_column_ > width_) {
      if (!wraps) break;
      ++host_row_;
      host_column_ = 1;
      host_max_row_ = std::max(host_max_row_, host_row_);
      wraps = false;
    }
    Emit(shown.substr(at, ascii ? 1 : shown.size()));
    ++host_column_;
  }
}

void Console::PutCells(std::string_view text) {
  if (text.empty()) return;
  if (cells_.size() < static_cast<std::size_t>(row_)) cells_.resize(static_cast<std::size_t>(row_));
  auto& cells = cells_[static_cast<std::size_t>(row_ - 1)];
  const auto first = static_cast<std::size_t>(column_ - 1);
  if (cells.size() < first + text.size()) cells.resize(first + text.size());
  const int color = color_;
  Cell* const to = cells.data() + first;
  for (std::size_t i = 0; i < text.size(); ++i)
    to[i] = Cell{static_cast<unsigned char>(text[i]), color};
  column_ += static_cast<int>(text.size());
}

void Console::Emit(std::string_view bytes) {
  if (mode_ == Mode::kModelOnly) return;
  pending_.append(bytes);
}

void Console::Flush() {
  if (pending_.empty()) return;
  if (write_error_ == 0) write_error_ = WriteToDescriptor(out_fd_, pending_);
  pending_.clear();
}

}  // namespace zent
