#include "decompiler/menu_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "common/command_line.h"
#include "common/decimal_text.h"
#include "common/dos_names.h"
#include "common/flag_set.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "decompiler/driver.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

// Where the lines of a block go. Each sink takes a line as its pieces, any
// number of texts (Line(a, b, c)); the Emit functions below are the one
// formatting of a block, whichever sink they write to.
class LinesInVector {
 public:
  template <typename... Pieces>
  void Line(const Pieces&... pieces) {
    std::string& line = lines.emplace_back();
    (line.append(std::string_view(pieces)), ...);
  }
  std::vector<std::string> lines;
};

// The lines of a block with their line ends, back to back in one buffer that
// grows as needed and is used again for the next block. A line is copied in
// at once, its pieces and the CR LF, so a block costs a few copies of known
// length per line and no string operations.
class LinesInText {
 public:
  void Clear() { size_ = 0; }
  std::string_view view() const { return std::string_view(data_.get(), size_); }

  template <typename... Pieces>
  void Line(const Pieces&... pieces) {
    const std::size_t length = (std::string_view(pieces).size() + ... + 2);
    if (capacity_ - size_ < length) Grow(length);
    char* at = data_.get() + size_;
    ((at = Put(at, std::string_view(pieces))), ...);
    at[0] = '\r';
    at[1] = '\n';
    size_ = static_cast<std::size_t>(at + 2 - data_.get());
  }

 private:
  static char* Put(char* at, std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
  }
  void Grow(std::size_t length) {
    const std::size_t capacity = std::max({capacity_ * 2, size_ + length, std::size_t{1} << 16});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

DecimalText Number(std::int16_t value) { return DecimalText(value); }
std::string_view Number(std::uint8_t value) { return ByteDecimalText(value); }

// "   A=", the set, " B=", ... as FlagLine gives it.
template <typename Sink>
void EmitFlagLine(Sink& sink, const MenuRecord& record) {
  sink.Line("   A=", FlagSetText(record.Flags[0]), " B=", FlagSetText(record.Flags[1]),
            " C=", FlagSetText(record.Flags[2]), " D=", FlagSetText(record.Flags[3]));
}

bool LeadsToMenu(const MenuRecord& item) { return item.Type == 1 || item.Type == 2; }

template <typename Sink>
void EmitHeader(Sink& sink, std::string_view name, const MenuRecord& header) {
  sink.Line("MENU: ", name);
  sink.Line("Text=", header.Text);
  sink.Line(" HiF=", Number(header.Type));
  sink.Line(" HiB=", Number(header.Sec));
  sink.Line("  Fg=", Number(header.Fg));
  sink.Line("  Bg=", Number(header.Bg));
  sink.Line();
  sink.Line("; *** START OF MENU ", name, " ***");
}

template <typename Sink>
void EmitItem(Sink& sink, const MenuRecord& item) {
  if (item.Type == 0 && item.Text.empty()) {
    sink.Line("TYPE=0");
    sink.Line();
    return;
  }
  sink.Line("TYPE=", Number(item.Type));
  sink.Line("Text=", item.Text);
  if (item.Type != 0) sink.Line("Data=", item.Data);
  sink.Line(" Sec=", Number(item.Sec));
  if (item.Type != 0) {
    if (item.Key == '@') {
      sink.Line(" Key=@@");
    } else {
      sink.Line(" Key=", std::string_view(&item.Key, 1));
    }
  }
  sink.Line("  Fg=", Number(item.Fg));
  sink.Line("  Bg=", Number(item.Bg));
  EmitFlagLine(sink, item);
  sink.Line();
}

template <typename Sink>
void EmitClosing(Sink& sink, std::string_view name) {
  sink.Line("; *** END OF MENU ", name, " ***");
  sink.Line("ENDMENU");
  sink.Line();
}

void ShowProgress(std::string_view name) {
  Console& console = TheConsole();
  console.MoveTo(ProgressColumn, ProgressRow);
  console.Write(std::string(name) + "       ");
  console.MoveTo(ProgressColumn, ProgressRow);
}

// The descent reads each menu file once. Where the menu of a level would be
// read again after each item it followed, the level keeps instead what that
// reading gives it: the Data of its items of Type 1 or 2 from the slots it
// has still to examine. And a menu that was skipped keeps why, to say it again
// at the next reference without a new lookup.
//
// This is the run that reads the menu files again as long as none of them
// changes during the run; when one changes or disappears, it is that run
// with the change made at once after the file was read. We chose it because
// a change while a run walks the files can fall between any two of its
// readings, so no run sees a changed menu in a way that a user could rely
// on, while reading every menu once makes a run linear in the items of a
// menu and free of the system calls of the reloads.
struct Walk {
  // Names written before this walk began (when there are any, their files
  // are looked up as ShouldSkipMenu does).
  std::size_t visited_before = 0;
  std::unordered_map<std::string, std::string_view> skipped;  // name -> message ending
  // The kept links of every active level, deepest last, back to back.
  std::string link_text;
  std::vector<std::uint32_t> link_ends;
  LinesInText block;  // the lines of the menu being written
};

// A level needs nothing of its menu but its kept links: 12 bytes and the
// links, for chains of any length.
struct Level {
  std::uint32_t first_link;  // index into Walk::link_ends
  std::uint32_t next_link;
  std::uint32_t end_link;
};

std::string_view LinkAt(const Walk& walk, std::size_t k) {
  const std::size_t begin = k == 0 ? 0 : walk.link_ends[k - 1];
  return std::string_view(walk.link_text).substr(begin, walk.link_ends[k] - begin);
}

void DropLinksFrom(Walk& walk, std::size_t k) {
  walk.link_text.resize(k == 0 ? 0 : walk.link_ends[k - 1]);
  walk.link_ends.resize(k);
}

// Writes the block of one menu unless it is to be skipped; returns the level
// that is to follow its items, or nothing when there is none.
std::optional<Level> EnterMenu(FileSession& files, std::string_view requested, OutputFile& out,
                               Walk& walk) {
  std::string name = CleanText(requested, kToUpper);
  const std::size_t written_as = VisitedPosition(name);
  if (written_as > walk.visited_before) return std::nullopt;  // so its file was there
  if (written_as != 0 || LeavesDirectory(name)) {
    ShouldSkipMenu(files, name);
    return std::nullopt;
  }
  if (auto known = walk.skipped.find(name); known != walk.skipped.end()) {
    ShowSkipMessage(name, known->second);
    return std::nullopt;
  }
  if (!LoadMenuIfExists(files, name)) {
    ShowSkipMessage(name, kMissingMenuEnding);
    walk.skipped.emplace(name, kMissingMenuEnding);
    return std::nullopt;
  }
  if (RecordCount == 0) {
    // Nothing of this menu is in the table; what is there belongs to another.
    ShowSkipMessage(name, kEmptyMenuEnding);
    walk.skipped.emplace(name, kEmptyMenuEnding);
    return std::nullopt;
  }
  ShowProgress(name);
  walk.block.Clear();
  EmitHeader(walk.block, name, MenuSlot(1));
  for (int i = 2; i <= RecordCount; ++i) EmitItem(walk.block, MenuSlot(i));
  EmitClosing(walk.block, name);
  // With --utf8 MENUS.ZNT is kept as UTF-8 (utf8_text.h), as zent --utf8 reads it.
  if (TheCommandLine().utf8) {
    out.Write(Cp437TextToUtf8(walk.block.view()));
  } else {
    out.Write(walk.block.view());
  }
  MarkVisited(name);
  // A link to a menu written in this walk (this one too) would be passed over
  // in silence whenever it came up, so only the others are kept.
  const std::size_t first_link = walk.link_ends.size();
  std::string target;
  for (int i = 2; i <= RecordCount; ++i) {
    const MenuRecord& item = MenuSlot(i);
    if (!LeadsToMenu(item)) continue;
    target = CleanText(item.Data, kToUpper);
    if (VisitedPosition(target) > walk.visited_before) continue;
    walk.link_text.append(item.Data.view());
    walk.link_ends.push_back(static_cast<std::uint32_t>(walk.link_text.size()));
  }
  return Level{static_cast<std::uint32_t>(first_link), static_cast<std::uint32_t>(first_link),
               static_cast<std::uint32_t>(walk.link_ends.size())};
}

}  // namespace

std::string FlagLine(const MenuRecord& record) {
  LinesInVector sink;
  EmitFlagLine(sink, record);
  return sink.lines.front();
}

std::vector<std::string> HeaderLines(std::string_view name, const MenuRecord& header) {
  LinesInVector sink;
  EmitHeader(sink, name, header);
  return sink.lines;
}

std::vector<std::string> ItemLines(const MenuRecord& item) {
  LinesInVector sink;
  EmitItem(sink, item);
  return sink.lines;
}

std::vector<std::string> ClosingLines(std::string_view name) {
  LinesInVector sink;
  EmitClosing(sink, name);
  return sink.lines;
}

void WriteMenu(FileSession& files, std::string_view name, OutputFile& out) {
  // The levels of the descent, deepest last. Leaving a level (or a menu
  // that was skipped or empty) returns to the level above, which goes on
  // with its next kept link.
  Walk walk;
  walk.visited_before = VisitedCount();
  std::vector<Level> levels;
  if (std::optional<Level> top = EnterMenu(files, name, out, walk)) levels.push_back(*top);
  std::string target;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next_link == level.end_link) {
      DropLinksFrom(walk, level.first_link);
      levels.pop_back();
      continue;
    }
    target = LinkAt(walk, level.next_link);
    ++level.next_link;
    if (std::optional<Level> below = EnterMenu(files, target, out, walk)) {
      levels.push_back(*below);
    }
  }
}

}  // namespace zent
