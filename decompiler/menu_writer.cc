#include "decompiler/menu_writer.h"

#include <optional>

#include "common/command_line.h"
#include "common/flag_set.h"
#include "common/host.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "decompiler/driver.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

// One active level of the descent: the menu, the next item slot to examine
// and the last slot, fixed when the level began following its items.
struct Level {
  std::string name;
  int index;
  int bound;
};

std::string Number(int value) { return std::to_string(value); }

bool LeadsToMenu(const MenuRecord& item) { return item.Type == 1 || item.Type == 2; }

// With --utf8 MENUS.ZNT is kept as UTF-8 (utf8_text.h), as zent --utf8 reads it.
void WriteLines(OutputFile& out, const std::vector<std::string>& lines) {
  const bool utf8 = TheCommandLine().utf8;
  for (const std::string& line : lines) {
    if (utf8) {
      out.WriteLine(Cp437TextToUtf8(line));
    } else {
      out.WriteLine(line);
    }
  }
}

void ShowProgress(std::string_view name) {
  Console& console = TheConsole();
  console.MoveTo(ProgressColumn, ProgressRow);
  console.Write(std::string(name) + "       ");
  console.MoveTo(ProgressColumn, ProgressRow);
}

// Writes the block of one menu unless it is to be skipped; returns the level
// that is to follow its items, or nothing when there is none.
std::optional<Level> EnterMenu(std::string_view requested, OutputFile& out) {
  std::string name = CleanText(requested, kToUpper);
  if (ShouldSkipMenu(name)) return std::nullopt;
  LoadMenu(name);
  if (RecordCount == 0) {
    // Nothing of this menu is in the table; what is there belongs to another.
    ShowSkipMessage(name, kEmptyMenuEnding);
    return std::nullopt;
  }
  ShowProgress(name);
  WriteLines(out, HeaderLines(name, MenuSlot(1)));
  for (int i = 2; i <= RecordCount; ++i) WriteLines(out, ItemLines(MenuSlot(i)));
  WriteLines(out, ClosingLines(name));
  MarkVisited(name);
  return Level{name, 2, RecordCount};
}

}  // namespace

std::string FlagLine(const MenuRecord& record) {
  return "   A=" + ByteToFlagSet(record.Flags[0]) + " B=" + ByteToFlagSet(record.Flags[1]) +
         " C=" + ByteToFlagSet(record.Flags[2]) + " D=" + ByteToFlagSet(record.Flags[3]);
}

std::vector<std::string> HeaderLines(std::string_view name, const MenuRecord& header) {
  return {
      "MENU: " + std::string(name),
      "Text=" + header.Text.str(),
      " HiF=" + Number(header.Type),
      " HiB=" + Number(header.Sec),
      "  Fg=" + Number(header.Fg),
      "  Bg=" + Number(header.Bg),
      "",
      "; *** START OF MENU " + std::string(name) + " ***",
  };
}

std::vector<std::string> ItemLines(const MenuRecord& item) {
  if (item.Type != 0) {
    return {
        "TYPE=" + Number(item.Type),
        "Text=" + item.Text.str(),
        "Data=" + item.Data.str(),
        " Sec=" + Number(item.Sec),
        item.Key == '@' ? std::string(" Key=@@") : " Key=" + std::string(1, item.Key),
        "  Fg=" + Number(item.Fg),
        "  Bg=" + Number(item.Bg),
        FlagLine(item),
        "",
    };
  }
  if (item.Text.empty()) return {"TYPE=0", ""};
  return {
      "TYPE=0",
      "Text=" + item.Text.str(),
      " Sec=" + Number(item.Sec),
      "  Fg=" + Number(item.Fg),
      "  Bg=" + Number(item.Bg),
      FlagLine(item),
      "",
  };
}

std::vector<std::string> ClosingLines(std::string_view name) {
  return {"; *** END OF MENU " + std::string(name) + " ***", "ENDMENU", ""};
}

void WriteMenu(std::string_view name, OutputFile& out) {
  // The levels of the descent, deepest last. Leaving a level (or a menu
  // that was skipped or empty) returns to the level above, which reloads its
  // own menu before it examines its next item.
  std::vector<Level> levels;
  if (std::optional<Level> top = EnterMenu(name, out)) levels.push_back(std::move(*top));
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.index > level.bound) {
      levels.pop_back();
      if (!levels.empty()) LoadMenu(levels.back().name);
      continue;
    }
    const MenuRecord& item = MenuSlot(level.index);
    ++level.index;
    if (!LeadsToMenu(item)) continue;
    std::string target = item.Data.str();
    if (std::optional<Level> below = EnterMenu(target, out)) {
      levels.push_back(std::move(*below));
    } else {
      LoadMenu(levels.back().name);
    }
  }
}

}  // namespace zent
