// The text console of both programs, modelled on the DOS colour console. It
// takes code page 437 text and keeps a model of the screen it has written
// (cells of a character and a foreground colour, the cursor, from column 1,
// row 1 at the top left of the program's output), so that the programs read
// and move the cursor on any host without asking the terminal; what reaches
// the host is its Mode's.
#ifndef ZENT_PLATFORM_CONSOLE_H_
#define ZENT_PLATFORM_CONSOLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"  // Cp437ToUtf8, Cp437ToAscii

namespace zent {

// DOS colour numbers (foreground), as the programs use them.
enum Color : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
  // The terminal's own colour for text (SGR 39), as tools of this host
  // write their messages.
  kTerminalColor = -1,
};

struct Cell {
  unsigned char character = ' ';
  int color = kLightGrey;
};

class Console {
 public:
  // What reaches the host:
  //  - kTerminal: UTF-8 text as it is written, ANSI SGR foreground colours and
  //    relative cursor moves. No colour code is written before the program
  //    first sets a colour, so text written before that stands in the
  //    terminal's own colour. Finish() puts the cursor at column 1 of the row
  //    below the lowest row written, so that the shell's prompt covers no
  //    text, and restores the terminal's default colour.
  //  - kTerminalNoColor: the same without colours (NO_COLOR, TERM=dumb).
  //  - kPipe: nothing while the program runs; Finish() writes the screen as it
  //    stands at the end, one line per row, trailing blanks removed.
  //  - kModelOnly: nothing at all; tests read the model.
  enum class Mode { kModelOnly, kPipe, kTerminal, kTerminalNoColor };
  // In both terminal modes kAscii shows each character by its nearest ASCII
  // form instead (cp437.h), for a terminal whose locale is not UTF-8; a form
  // of two or three characters never makes the terminal wrap a row that the
  // model does not wrap (what would pass the last column is left out).
  enum class Glyphs { kUtf8, kAscii };

  // `width` is the column at which a line wraps (0: rows never wrap). The wrap
  // is deferred as on terminals: after the last column the cursor stands at
  // column width + 1 until the next character moves it to the next row.
  // `out_fd` receives the host output, `error_fd` the lines for standard
  // error (both ignored for kModelOnly); `glyphs` counts for the terminal
  // modes only.
  explicit Console(Mode mode = Mode::kModelOnly, int width = 0, int out_fd = 1, int error_fd = 2,
                   Glyphs glyphs = Glyphs::kUtf8);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes code page 437 text at the cursor, in the current colour. Bytes
  // below 32 and 127 are shown as their code page 437 glyphs and never reach
  // the host as control codes; the tab is a blank that advances to the next
  // multiple of eight columns (the columns 9, 17, ...).
  void Write(std::string_view text);
  // Ends the current line: the cursor goes to column 1 of the next row.
  void EndLine();
  // Write(text) followed by EndLine().
  void WriteLine(std::string_view text = {});
  void SetColor(int color);
  // Values below 1 count as 1; with a width, columns past it as the width.
  void MoveTo(int column, int row);
  // The terminal may have moved its cursor on its own (it echoes ^C when
  // Ctrl-C is pressed): puts it back where the model has it, so that the
  // next text lands where the model says.
  void Resynchronize();

  int color() const { return color_; }
  int column() const { return column_; }
  int row() const { return row_; }

  // The screen model: rows counted from 1; a row or cell never written reads
  // as blanks in light grey.
  int RowCount() const { return static_cast<int>(cells_.size()); }
  Cell CellAt(int column, int row) const;
  // The characters of a row (code page 437), trailing blanks removed.
  std::string RowText(int row) const;
  // Every row, each followed by "\n", trailing blanks removed.
  std::string ScreenText() const;

  // A line for standard error (host text, written as it is; the line end is
  // added), and the lines given so far. They are kept apart from the screen
  // and reach the host only at Finish(), after the screen's own output, so
  // that on a terminal they stand below everything the program wrote and in
  // a pipe the screen stays exactly what it was.
  void WriteErrorLine(std::string_view line);
  const std::vector<std::string>& ErrorLines() const { return error_lines_; }

  // Set while the screen already shows how the run ends, so that nothing
  // is added to it as the run goes on ending (common/failure.h).
  bool end_shown() const { return end_shown_; }
  void set_end_shown(bool shown) { end_shown_ = shown; }

  // The name the lines for standard error begin with ("zent", "unzent").
  const std::string& program_name() const { return program_name_; }
  void set_program_name(std::string_view name) { program_name_ = name; }

  // Ends the output: writes the screen for kPipe; for the terminal modes
  // moves the cursor below the text and restores the terminal's default
  // colour. Safe to call more than once.
  void Finish();

  // The host error (errno) of the first write to the host that failed; 0
  // while none did. A failed write is not retried: the console writes
  // nothing more, so that the run can end with its files complete and report
  // the screen it could not show.
  int write_error() const { return write_error_; }

 private:
  void PutCell(unsigned char c);
  // PutCell of each byte of `text`, for the model alone, where none wraps.
  void PutCells(std::string_view text);
  void Emit(std::string_view bytes);
  void Flush();

  Mode mode_;
  int width_;
  int out_fd_;
  Glyphs glyphs_;
  int color_ = kLightGrey;
  bool color_set_ = false;  // SetColor was called
  int column_ = 1;
  int row_ = 1;
  // The host terminal's cursor and colour as last emitted (kTerminal modes).
  int host_column_ = 1;
  int host_row_ = 1;
  int host_color_ = -1;
  // The lowest row the host cursor has reached: rows below it do not exist
  // on the terminal yet and are reached with line feeds.
  int host_max_row_ = 1;
  bool finished_ = false;
  int error_fd_;
  std::vector<std::string> error_lines_;
  bool end_shown_ = false;
  std::string program_name_ = "zent";
  std::size_t error_lines_written_ = 0;
  int write_error_ = 0;
  std::vector<std::vector<Cell>> cells_;
  std::string pending_;
};

// The ANSI SGR parameter (30..37, 90..97) of a DOS foreground colour.
int AnsiForeground(int dos_color);

}  // namespace zent

#endif  // ZENT_PLATFORM_CONSOLE_H_
