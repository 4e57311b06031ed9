/*
 * Exercises the console from three sides: the screen model as read back cell by cell and row by
 * row, the bytes that arrive at a pipe standing in for the host, and the error kept after a failed
 * write. The tests of host output give a console the write end of a PipeOutput, look at it while
 * the console runs with Available(), and take the rest with Drain(), which closes that end and so
 * has to follow Finish(). The expected strings are exact byte sequences, so a change in when a
 * colour code, cursor move or line feed is emitted fails a test even where the picture on a
 * terminal would be the same.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zent {
namespace {

#ifdef _WIN32
// Binary (no CR LF), with room for everything a test writes.
int MakePipe(int fds[2]) { return _pipe(fds, 1 << 20, _O_BINARY); }

// How many bytes `fd` (a pipe's read end) holds now.
std::size_t Pending(int fd) {
  // Starting at 0 makes a peek that fails count as an empty pipe, which ends the loop in
  // Available().
  DWORD available = 0;
  // With a null buffer of size 0 the peek reports the count and takes nothing out, so the bytes
  // are still there for the read that follows.
  PeekNamedPipe(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), nullptr, 0, nullptr, &available,
                nullptr);
  return available;
}
#else
int MakePipe(int fds[2]) { return ::pipe(fds); }
#endif

// The write end of a pipe for a console's output; Drain() closes it and
// returns everything written.
class PipeOutput {
 public:
  // Nothing reads the pipe while a console writes to it, so the output of a test has to fit in the
  // pipe's buffer; a larger write would block the test.
  PipeOutput() {
    int fds[2];
    // An ASSERT_ macro returns from the function it stands in, which a constructor does not allow,
    // so the check is an EXPECT_.
    EXPECT_EQ(MakePipe(fds), 0);
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  }
  // After Drain() the write end is already closed and marked -1; closing it again by number could
  // hit an unrelated descriptor opened since.
  ~PipeOutput() {
    CloseWriteEnd();
    ::close(read_fd_);
  }
  // A copy would hold the same two descriptor numbers, and both destructors would close them.
  PipeOutput(const PipeOutput&) = delete;
  PipeOutput& operator=(const PipeOutput&) = delete;

  int fd() const { return write_fd_; }

  // The write end is closed first because read() reports the end of a pipe only once no writer is
  // left; with it open, the last read would wait forever.
  std::string Drain() {
    CloseWriteEnd();
    std::string bytes;
    char buffer[4096];
    for (;;) {
      const auto n = ::read(read_fd_, buffer, sizeof buffer);
      // 0 is the end of the pipe and a negative count a failed read; both end the loop with what
      // was gathered so far.
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  // What has been written so far, without waiting for more.
  std::string Available() {
    std::string bytes;
    char buffer[4096];
#ifdef _WIN32
    // The count is asked before each read because a read of an empty pipe would block here. The
    // size is capped at the buffer, so a larger amount is taken in several rounds.
    for (std::size_t pending; (pending = Pending(read_fd_)) > 0;) {
      const auto n =
          ::read(read_fd_, buffer, static_cast<unsigned>(std::min(pending, sizeof buffer)));
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
#else
    ::fcntl(read_fd_, F_SETFL, O_NONBLOCK);
    ssize_t n;
    // On the emptied pipe the non-blocking read returns -1 and ends the loop. The flag is set on
    // the read end alone, so the console's writes still block as usual, and it is cleared
    // afterwards so that Drain() waits for data again.
    while ((n = ::read(read_fd_, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::fcntl(read_fd_, F_SETFL, 0);
#endif
    return bytes;
  }

 private:
  void CloseWriteEnd() {
    if (write_fd_ >= 0) ::close(write_fd_);
    // The mark makes a second call do nothing, which Drain() followed by the destructor relies on.
    write_fd_ = -1;
  }

  int read_fd_ = -1;
  int write_fd_ = -1;
};

// --- Code page 437 and colour tables ---

TEST(Cp437ToUtf8Test, KnownGlyphs) {
  struct Case {
    unsigned char byte;
    std::string_view utf8;
  };
  // Byte 0 is expected as a blank. 0xFF is the no-break space, spelled as its two UTF-8 bytes
  // because it could not be told from a blank in the source.
  const Case cases[] = {
      {0xAE, "«"}, {0xAF, "»"}, {0xFE, "■"},        {0x9F, "ƒ"}, {27, "←"},   {1, "☺"},
      {2, "☻"},    {3, "♥"},    {127, "⌂"},         {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"},
      {0x80, "Ç"}, {0xE1, "ß"}, {0xFF, "\xC2\xA0"}, {'A', "A"},  {0, " "},    {9, "○"},
  };
  for (const Case& c : cases) {
    // The byte is widened to int so that the message shows its number instead of a raw, possibly
    // unprintable character.
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte " << int{c.byte};
  }
}

TEST(Cp437ToUtf8Test, EveryByteHasItsOwnPrintableForm) {
  // A shifted or short table shows up as a duplicate, an empty entry or a
  // control code in the output.
  std::set<std::string_view> seen;
  // Byte 0 is left out: it shares the blank with byte 32, and the second insert of the same text
  // would count as a duplicate.
  for (int b = 1; b < 256; ++b) {
    const std::string_view utf8 = Cp437ToUtf8(static_cast<unsigned char>(b));
    SCOPED_TRACE("byte " + std::to_string(b));
    ASSERT_FALSE(utf8.empty());
    EXPECT_TRUE(seen.insert(utf8).second);
    // Printable ASCII has to stand for itself. Every other byte must become bytes of 0x80 and
    // above, as in a multi-byte UTF-8 sequence, which leaves no room for a control code.
    if (b >= 32 && b < 127) {
      EXPECT_EQ(utf8, std::string(1, static_cast<char>(b)));
    } else {
      for (char c : utf8) EXPECT_GE(static_cast<unsigned char>(c), 0x80);
    }
  }
}

TEST(AnsiForegroundTest, DosColoursMapToSgr) {
  // The two colour systems swap the red and blue bits: 1 (blue) gives 30 + 4 = 34, and 12 (light
  // red) keeps 4 in its low three bits, giving 90 + 1 = 91.
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(AnsiForeground(color), expected[color]) << "colour " << color;
  }
}

// --- The screen model ---

TEST(ConsoleModelTest, StartsEmptyInLightGreyAtTopLeft) {
  Console console;
  EXPECT_EQ(console.color(), kLightGrey);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.RowCount(), 0);
  EXPECT_EQ(console.ScreenText(), "");
  // No row exists yet, so this also checks that a position outside the model yields a default cell
  // instead of indexing past the end.
  const Cell cell = console.CellAt(3, 4);
  EXPECT_EQ(cell.character, ' ');
  EXPECT_EQ(cell.color, kLightGrey);
}

TEST(ConsoleModelTest, CellsKeepTheColourTheyWereWrittenIn) {
  Console console;
  console.SetColor(kLightBlue);
  console.Write("ab");
  console.SetColor(kLightRed);
  console.Write("c");
  EXPECT_EQ(console.column(), 4);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.CellAt(1, 1).character, 'a');
  EXPECT_EQ(console.CellAt(1, 1).color, kLightBlue);
  EXPECT_EQ(console.CellAt(2, 1).color, kLightBlue);
  EXPECT_EQ(console.CellAt(3, 1).character, 'c');
  EXPECT_EQ(console.CellAt(3, 1).color, kLightRed);
  // Column 4 lies past the three cells stored, so it reads as the default light grey although the
  // current colour is light red.
  EXPECT_EQ(console.CellAt(4, 1).character, ' ');
  EXPECT_EQ(console.CellAt(4, 1).color, kLightGrey);
  EXPECT_EQ(console.RowText(1), "abc");
}

TEST(ConsoleModelTest, ControlBytesAreStoredAsCharacters) {
  Console console;
  // CR and LF take a cell like any other byte: seven bytes are stored, so the cursor ends in
  // column 8 and still on row 1. Ending a row is left to EndLine().
  console.Write("a\x1b\x01\x7f\r\nb");
  EXPECT_EQ(console.RowText(1), "a\x1b\x01\x7f\r\nb");
  EXPECT_EQ(console.column(), 8);
  EXPECT_EQ(console.row(), 1);
}

TEST(ConsoleModelTest, EndLineMovesToTheStartOfTheNextRow) {
  Console console;
  console.WriteLine("first");
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.row(), 2);
  console.WriteLine();
  console.Write("third");
  EXPECT_EQ(console.ScreenText(), "first\n\nthird\n");
  EXPECT_EQ(console.RowCount(), 3);
}

TEST(ConsoleModelTest, MoveToSetsTheCursorAndClampsBelowOne) {
  Console console;
  console.MoveTo(10, 3);
  EXPECT_EQ(console.column(), 10);
  EXPECT_EQ(console.row(), 3);
  // The move alone creates no cells. This write extends the model to three rows and fills columns
  // 1 to 9 of row 3 with blanks, which RowText() keeps because they are leading ones.
  console.Write("x");
  EXPECT_EQ(console.RowText(3), "         x");
  EXPECT_EQ(console.RowCount(), 3);
  console.MoveTo(0, -2);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.row(), 1);
}

TEST(ConsoleModelTest, TabAdvancesToTheNextMultipleOfEightWithBlanks) {
  const struct {
    int start;
    // A tab writes at least one blank: from column 8 it takes one, but from column 9, which is
    // itself a stop, it takes eight and ends at 17.
    int after;
  } cases[] = {{1, 9}, {2, 9}, {8, 9}, {9, 17}, {16, 17}, {17, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE("tab from column " + std::to_string(c.start));
    Console console;
    console.Write(std::string(static_cast<std::size_t>(c.start - 1), 'x'));
    console.SetColor(kCyan);
    console.Write("\t");
    EXPECT_EQ(console.column(), c.after);
    for (int column = c.start; column < c.after; ++column) {
      EXPECT_EQ(console.CellAt(column, 1).character, ' ') << "column " << column;
      EXPECT_EQ(console.CellAt(column, 1).color, kCyan) << "column " << column;
    }
  }
}

TEST(ConsoleModelTest, ProgressFieldIsOverwrittenInPlace) {
  Console console;
  console.WriteLine("Reading  MENUS.DAT");
  const int column = console.column();
  const int row = console.row();
  for (const char* name : {"LONGNAME", "AB", "MAIN"}) {
    console.MoveTo(column, row);
    console.SetColor(kCyan);
    console.Write("Creating MENU: ");
    console.SetColor(kLightCyan);
    // The label fills columns 1 to 15, so names begin at 16. AB and its seven blanks reach column
    // 24 and cover LONGNAME, which ended at 23; MAIN and its blanks reach 26, which leaves the
    // cursor at 27.
    console.Write(std::string(name) + "       ");
  }
  EXPECT_EQ(console.RowText(2), "Creating MENU: MAIN");
  EXPECT_EQ(console.CellAt(16, 2).color, kLightCyan);
  EXPECT_EQ(console.CellAt(15, 2).color, kCyan);
  // The blanks written after the last name cover the rest of LONGNAME.
  EXPECT_EQ(console.CellAt(20, 2).color, kLightCyan);
  EXPECT_EQ(console.column(), 27);
  EXPECT_EQ(console.RowCount(), 2);
}

TEST(ConsoleModelTest, LinesWrapAtTheWidthWithDeferredWrap) {
  Console console(Console::Mode::kModelOnly, 10);
  // Ten bytes just fit the width, so this goes through the path that puts all cells at once. The
  // next write no longer fits and goes byte by byte, where the pending wrap is carried out.
  console.Write("0123456789");
  // Pending wrap: still on row 1, past the last column.
  EXPECT_EQ(console.column(), 11);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.RowCount(), 1);
  console.Write("ab");
  EXPECT_EQ(console.RowText(1), "0123456789");
  EXPECT_EQ(console.RowText(2), "ab");
  EXPECT_EQ(console.column(), 3);
  EXPECT_EQ(console.row(), 2);
}

TEST(ConsoleModelTest, EndLineInThePendingWrapStateAdvancesOnce) {
  Console console(Console::Mode::kModelOnly, 10);
  // The full row leaves the cursor at column 11 without having moved down. Carrying out the wrap
  // as well as the line end would leave an empty row before the next text.
  console.WriteLine("0123456789");
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.row(), 2);
  console.Write("next");
  EXPECT_EQ(console.ScreenText(), "0123456789\nnext\n");
}

TEST(ConsoleModelTest, TabAtTheEndOfARowStopsAtTheWidth) {
  Console console(Console::Mode::kModelOnly, 12);
  // The tab starts at column 11 and fills 11 and 12, then stops in the pending-wrap state, and x
  // wraps to column 1 of row 2. Were the tab to run on to its stop, it would wrap itself and push
  // x to column 9.
  console.Write("0123456789\tx");
  EXPECT_EQ(console.RowText(1), "0123456789");
  EXPECT_EQ(console.RowText(2), "x");
}

TEST(ConsoleModelTest, WidthZeroNeverWraps) {
  Console console(Console::Mode::kModelOnly, 0);
  const std::string line(300, 'x');
  console.Write(line);
  EXPECT_EQ(console.column(), 301);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.RowText(1), line);
}

TEST(ConsoleModelTest, MoveToPastTheWidthStopsAtTheLastColumn) {
  Console console(Console::Mode::kModelOnly, 20);
  // The limit is column 20 and not 21, since 21 is the pending-wrap state, from which the next
  // character would go to row 3.
  console.MoveTo(40, 2);
  EXPECT_EQ(console.column(), 20);
  EXPECT_EQ(console.row(), 2);
}

// --- Pipe output ---

TEST(ConsolePipeTest, WritesOnlyTheFinalScreenAsUtf8AtFinish) {
  PipeOutput out;
  {
    // The console lives in an inner scope so that it is destroyed before the pipe is drained;
    // output from its destructor would show up in the comparison.
    Console console(Console::Mode::kPipe, 0, out.fd());
    console.SetColor(kLightBlue);
    console.WriteLine("ZENT 1.00 \xFE Compiler   ");
    console.WriteLine("\xAE-ERROR-\xAF \x9F");
    const int column = console.column();
    const int row = console.row();
    console.Write("MENU: LONGNAME       ");
    // The label takes six columns, so the shorter name is written over the start of LONGNAME and
    // its blanks clear the remainder. The final screen shows the second name alone.
    console.MoveTo(column + 6, row);
    console.Write("AB       ");
    EXPECT_EQ(out.Available(), "");
    console.Finish();
    // A repeated Finish() must not write the screen a second time.
    console.Finish();
  }
  EXPECT_EQ(out.Drain(), "ZENT 1.00 ■ Compiler\n«-ERROR-» ƒ\nMENU: AB\n");
}

TEST(ConsolePipeTest, DestructorWithoutFinishWritesNothing) {
  PipeOutput out;
  {
    Console console(Console::Mode::kPipe, 0, out.fd());
    console.WriteLine("text");
  }
  EXPECT_EQ(out.Drain(), "");
}

// Error lines reach standard error only at Finish(), after the screen, and
// once; the screen is not changed by them. The model keeps them in every mode.
TEST(ConsoleErrorLinesTest, WrittenAfterTheScreenAtFinish) {
  for (Console::Mode mode :
       {Console::Mode::kPipe, Console::Mode::kTerminal, Console::Mode::kModelOnly}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Two pipes keep the screen and the error lines apart, so a line sent to the wrong descriptor
    // is noticed.
    PipeOutput out;
    PipeOutput err;
    Console console(mode, 80, out.fd(), err.fd());
    console.WriteLine("Runtime error 002 at 1954:0021.");
    console.WriteErrorLine("zent: CONFIG.BBS: cannot open for reading: No such file");
    EXPECT_EQ(err.Available(), "");
    console.Finish();
    console.Finish();
    const std::string screen = out.Drain();
    EXPECT_EQ(console.ErrorLines(),
              std::vector<std::string>{"zent: CONFIG.BBS: cannot open for reading: No such file"});
    // The error line adds no row to the model: the one row is the text written with WriteLine().
    EXPECT_EQ(console.RowCount(), 1);
    if (mode == Console::Mode::kModelOnly) {
      EXPECT_EQ(err.Drain(), "");
    } else {
      EXPECT_EQ(err.Drain(), "zent: CONFIG.BBS: cannot open for reading: No such file\n");
      // The text is searched for instead of compared whole because the modes end a row
      // differently, with a line feed for the pipe and CR LF for the terminal.
      EXPECT_NE(screen.find("Runtime error 002 at 1954:0021."), std::string::npos);
    }
  }
}

TEST(ConsoleModelOnlyTest, FinishWritesNothing) {
  PipeOutput out;
  Console console(Console::Mode::kModelOnly, 80, out.fd());
  console.SetColor(kRed);
  console.WriteLine("text");
  console.MoveTo(3, 1);
  console.Finish();
  EXPECT_EQ(out.Drain(), "");
  EXPECT_EQ(console.RowText(1), "text");
}

// --- Terminal output ---

TEST(ConsoleTerminalTest, ColoursAreEmittedLazilyAndResetAtFinish) {
  PipeOutput out;
  Console console(Console::Mode::kTerminal, 80, out.fd());
  console.SetColor(kYellow);  // never used for a character
  console.SetColor(kBlue);
  // The b comes in a separate write: directly after \x1b in one literal it would be read as a
  // further hex digit of the escape.
  console.Write("a\x1b");
  console.Write("b");
  console.SetColor(kRed);
  console.Write("c");
  console.SetColor(kRed);
  console.Write("d");
  // Output is not held back until Finish.
  EXPECT_EQ(out.Available(), "\x1b[34ma←b\x1b[31mcd");
  console.Finish();
  console.Finish();
  // The part read by Available() is gone from the pipe, so this is what Finish() added. The second
  // Finish() finds the cursor in place and the colour already reset, and adds nothing.
  EXPECT_EQ(out.Drain(), "\r\n\x1b[39m");
}

TEST(ConsoleTerminalTest, ControlBytesNeverReachTheTerminal) {
  PipeOutput out;
  Console console(Console::Mode::kTerminal, 80, out.fd());
  std::string all_controls;
  for (int b = 0; b < 32; ++b) all_controls.push_back(static_cast<char>(b));
  all_controls.push_back('\x7f');
  console.Write(all_controls);
  console.Finish();
  std::string bytes = out.Drain();
  // No colour was set, so none is written; Finish ends the row.
  const std::string end = "\r\n";
  // Without this stop, shorter output would make the subtraction below wrap around, and substr()
  // would throw.
  ASSERT_GE(bytes.size(), end.size());
  ASSERT_EQ(bytes.substr(bytes.size() - end.size()), end) << bytes;
  // The closing CR LF is cut off because it would itself count as control bytes in the loop. The
  // escape byte fails there too, so a stray colour code or cursor move is caught.
  bytes.resize(bytes.size() - end.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte != 127) << "control byte " << int{byte} << " in output";
  }
  EXPECT_NE(bytes.find("←"), std::string::npos);
  EXPECT_NE(bytes.find("⌂"), std::string::npos);
  // The tab (at column 10) becomes blanks up to column 17; line feed and
  // vertical tab show as glyphs.
  EXPECT_NE(bytes.find("◘       ◙♂♀♪"), std::string::npos);
}

TEST(ConsoleTerminalTest, NoColorModeEmitsNoSgr) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 80, out.fd());
  console.SetColor(kBlue);
  console.Write("a\x1b");
  console.SetColor(kRed);
  console.WriteLine("b");
  console.Finish();
  EXPECT_EQ(out.Drain(), "a←b\r\n");
  // The mode suppresses the colour codes for the host only; the model still records the colour.
  EXPECT_EQ(console.CellAt(3, 1).color, kRed);
}

TEST(ConsoleTerminalTest, CursorMovesAreRelativeToTheTrackedPosition) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 80, out.fd());
  console.WriteLine("MENU: ");  // "MENU: \r\n"
  console.MoveTo(7, 1);         // "\r" up 1, right 6
  console.Write("AB");
  console.MoveTo(1, 2);  // "\r" down 1
  console.Write("x");
  console.MoveTo(3, 2);  // "\r" right 2
  console.MoveTo(3, 2);  // already there: nothing
  console.MoveTo(1, 4);  // "\r", row 3 and 4 were never reached: two line feeds
  console.Write("y");
  console.MoveTo(3, 1);  // "\r" up 3, right 2
  // The cursor goes from row 1 to row 5. Rows up to 4 exist on the terminal and are reached with
  // one move down by 3; row 5 has to be made with a line feed.
  console.Finish();
  EXPECT_EQ(out.Drain(),
            "MENU: \r\n"
            "\r\x1b[1A\x1b[6CAB"
            "\r\x1b[1Bx"
            "\r\x1b[2C"
            "\r\n\ny"
            "\r\x1b[3A\x1b[2C"
            "\r\x1b[3B\n");  // Finish: below row 4
  EXPECT_EQ(console.ScreenText(), "MENU: AB\nx\n\ny\n");
}

TEST(ConsoleTerminalTest, ResynchronizeReturnsTheCursorAfterTheTerminalMovedIt) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 80, out.fd());
  console.Write("MENU: TOP");
  // Nothing in the model has changed, so an ordinary MoveTo() to the same place would be skipped.
  // The host column is marked unknown instead, which forces a carriage return and a move right by
  // 9, to column 10.
  console.Resynchronize();  // the terminal echoed ^C and is two columns on
  console.Write("^C");
  console.Finish();
  EXPECT_EQ(out.Drain(), "MENU: TOP\r\x1b[9C^C\r\n");
  EXPECT_EQ(console.RowText(1), "MENU: TOP^C");
}

TEST(ConsoleTerminalTest, MovesAccountForRowsTheTerminalWrapped) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 4, out.fd());
  // The terminal wraps on its own, so no byte marks the new row, yet the console must count it:
  // otherwise the next move would take row 1 for the current row and leave out the move up.
  console.Write("abcdef");  // wraps after d
  console.MoveTo(1, 1);
  // Row 2 was reached through the wrap, so it counts as existing and is entered with a cursor move
  // down, not with a line feed.
  console.MoveTo(1, 2);
  console.WriteLine("1234");  // pending wrap, then one line end
  console.Write("z");
  console.Finish();
  EXPECT_EQ(out.Drain(), "abcdef\r\x1b[1A\r\x1b[1B1234\r\nz\r\n");
  EXPECT_EQ(console.ScreenText(), "abcd\n1234\nz\n");
}

TEST(ConsoleTerminalTest, TabIsWrittenAsBlanks) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 80, out.fd());
  // The tab starts at column 3 and becomes six blanks, which puts c in column 9. The terminal's
  // own tab stops play no part.
  console.Write("ab\tc");
  console.Finish();
  EXPECT_EQ(out.Drain(), "ab      c\r\n");
}

TEST(ConsoleTerminalTest, FinishWithoutColouredOutputResetsNothing) {
  PipeOutput out;
  Console console(Console::Mode::kTerminal, 80, out.fd());
  console.SetColor(kRed);
  // No character is put, so the chosen red is not sent and Finish() has no colour to undo. The
  // line end has also left the cursor where Finish() wants it.
  console.EndLine();
  console.Finish();
  EXPECT_EQ(out.Drain(), "\r\n");
}

TEST(ConsoleTerminalTest, TextBeforeAnyColourIsSetHasNoColourCode) {
  PipeOutput out;
  Console console(Console::Mode::kTerminal, 80, out.fd());
  console.WriteLine("Runtime error 002 at F129:0047.");
  console.Write("a");
  // Comparing with the model's colour would find no change here. The code is sent because a colour
  // has now been set and the terminal has been given none yet.
  console.SetColor(kLightGrey);  // the colour the model had all along, now set
  console.Write("b");
  console.Finish();
  EXPECT_EQ(out.Drain(), "Runtime error 002 at F129:0047.\r\na\x1b[37mb\r\n\x1b[39m");
}

// The shell's prompt comes after Finish: it must stand below every row with
// text, and no lower than the row right below the last of them.
TEST(ConsoleTerminalTest, FinishLeavesTheCursorBelowTheLowestRowWritten) {
  struct Case {
    const char* what;
    std::function<void(Console&)> run;
    // The exact bytes for the host, those of Finish() included.
    std::string output;
  } const cases[] = {
      {"back on the label row, a message below it",
       [](Console& c) {
         c.WriteLine("MENU: ");
         c.Write("Menu GONE");
         c.MoveTo(7, 1);
         c.Write("TOP");
       },
       "MENU: \r\nMenu GONE\r\x1b[1A\x1b[6CTOP\r\x1b[1B\n"},
      {"the last row full, wrap pending", [](Console& c) { c.Write("0123456789"); },
       "0123456789\r\n"},
      {"after a line end", [](Console& c) { c.WriteLine("done"); }, "done\r\n"},
      {"nothing written", [](Console&) {}, ""},
      {"moved below the text without writing there",
       [](Console& c) {
         c.Write("a");
         // Moving makes three rows on the terminal but none in the model, where row 1 stays the
         // lowest. Finish() therefore goes back up from row 4 to row 2.
         c.MoveTo(1, 4);
       },
       "a\r\n\n\n\r\x1b[2A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PipeOutput out;
    Console console(Console::Mode::kTerminalNoColor, 10, out.fd());
    c.run(console);
    console.Finish();
    EXPECT_EQ(out.Drain(), c.output);
    EXPECT_EQ(console.column(), 1);
    // This also holds when nothing was written: with no rows the cursor stays on row 1.
    EXPECT_EQ(console.row(), console.RowCount() + 1);
  }
}

TEST(ConsoleTerminalTest, AsciiGlyphsShowTheNearestAsciiForms) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 80, out.fd(), 2, Console::Glyphs::kAscii);
  const std::string text = "\xAE-ERROR-\xAF \xFE \xDA\xC4\xBF\xB3\xCD\xBA \x01\x1B\x7F\x9F\x82\xAB";
  // Some forms are longer than one character, such as << for 0xAE and 1/2 for 0xAB, so the 25
  // cells of the model take 29 columns on the terminal.
  console.Write(text);
  console.Finish();
  EXPECT_EQ(out.Drain(), "<<-ERROR->> * +-+|=| o<^fe1/2\r\n");
  EXPECT_EQ(console.RowText(1), text);  // the model keeps the characters
}

TEST(ConsoleTerminalTest, AsciiFormsNeverWrapARowThatTheModelKeeps) {
  PipeOutput out;
  Console console(Console::Mode::kTerminalNoColor, 4, out.fd(), 2, Console::Glyphs::kAscii);
  console.Write("ab\xAE\xAF");  // "ab<<" fills the terminal's row; ">>" is left out
  console.Write("c");           // the model wraps here, and so does the terminal
  console.MoveTo(1, 1);
  console.Write("x");
  console.Finish();
  // After << the terminal stands past column 4 while the model has one cell left, so the form of
  // 0xAF is dropped. Both then wrap at c, and the move up by one row lands on row 1 in both.
  EXPECT_EQ(out.Drain(), "ab<<c\r\x1b[1Ax\r\x1b[1B\n");
  EXPECT_EQ(console.ScreenText(), "xb\xAE\xAF\nc\n");
}

TEST(ConsolePipeTest, AsciiGlyphsCountForTerminalsOnly) {
  PipeOutput out;
  Console console(Console::Mode::kPipe, 0, out.fd(), 2, Console::Glyphs::kAscii);
  console.WriteLine("\xAE\xFE\xC4");
  console.Finish();
  EXPECT_EQ(out.Drain(), "«■─\n");
}

// Standard output a full device, or a pipe whose reader has gone: the error
// is kept, and the console stops writing.
TEST(ConsoleWriteErrorTest, TheFirstFailedWriteIsKept) {
#ifndef _WIN32
  // By default SIGPIPE would end the test process at the first write to a pipe without a reader.
  // Ignored, it lets that write fail with EPIPE; the earlier handling is restored at the end.
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &saved), 0);
#endif
  for (Console::Mode mode : {Console::Mode::kPipe, Console::Mode::kTerminal}) {
    SCOPED_TRACE(mode == Console::Mode::kPipe ? "pipe mode" : "terminal mode");
    int fds[2];
    ASSERT_EQ(MakePipe(fds), 0);
    ::close(fds[0]);
    struct Target {
      int fd;
      int error;
    };
    // The read end is closed already, so a write to this descriptor fails with EPIPE.
    std::vector<Target> targets = {{fds[1], EPIPE}};
#ifndef _WIN32  // a full device: POSIX has one to open
    // This device accepts being opened, but each write to it fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    targets.push_back({full, ENOSPC});
#endif
    for (const Target& target : targets) {
      Console console(mode, 80, target.fd);
      console.SetColor(kRed);
      console.WriteLine("text");
      console.Write("more");
      // In pipe mode the first write to the host happens here; in terminal mode it was tried with
      // the first text, and what came later was discarded.
      console.Finish();
      EXPECT_EQ(console.write_error(), target.error);
      // The model goes on taking text after the host has failed.
      EXPECT_EQ(console.RowText(2), "more");
      ::close(target.fd);
    }
  }
#ifndef _WIN32
  sigaction(SIGPIPE, &saved, nullptr);
#endif
}

TEST(ConsoleWriteErrorTest, NoneWhileEveryWriteSucceeds) {
  PipeOutput out;
  Console console(Console::Mode::kTerminal, 80, out.fd());
  console.WriteLine("text");
  console.Finish();
  // Checked after Finish() so that its own output to the host is covered as well.
  EXPECT_EQ(console.write_error(), 0);
  EXPECT_EQ(out.Drain(), "text\r\n");
}

}  // namespace
}  // namespace zent
