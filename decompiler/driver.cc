#include "decompiler/driver.h"

#include <cstdint>
#include <functional>

#include "common/files.h"
#include "common/host.h"
#include "common/program.h"
#include "decompiler/menu_loader.h"
#include "decompiler/menu_writer.h"
#include "platform/host_error.h"

namespace zent {

BbsConfig Configuration;
int ProgressColumn = 1;
int ProgressRow = 1;

namespace {

// The names in writing order, back to back (name k ends at visited_ends[k]),
// and an open-addressing table of their places (0 for a free slot, k + 1 for
// name k), at most half full.
std::string visited_text;
std::vector<std::uint32_t> visited_ends;
std::vector<std::uint32_t> visited_slots;

std::string_view VisitedName(std::size_t k) {
  const std::size_t begin = k == 0 ? 0 : visited_ends[k - 1];
  return std::string_view(visited_text).substr(begin, visited_ends[k] - begin);
}

std::size_t SlotOf(std::string_view name) {
  return std::hash<std::string_view>{}(name) & (visited_slots.size() - 1);
}

void PlaceInTable(std::uint32_t place) {
  std::size_t slot = SlotOf(VisitedName(place - 1));
  while (visited_slots[slot] != 0) slot = (slot + 1) & (visited_slots.size() - 1);
  visited_slots[slot] = place;
}

}  // namespace

void ResetVisitedMenus() {
  visited_text.clear();
  visited_ends.clear();
  visited_slots.assign(64, 0);
}

std::vector<std::string> VisitedMenus() {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < visited_ends.size(); ++k) names.emplace_back(VisitedName(k));
  return names;
}

std::size_t VisitedCount() { return visited_ends.size(); }

std::size_t VisitedPosition(std::string_view name) {
  if (visited_slots.empty()) return 0;
  for (std::size_t slot = SlotOf(name);; slot = (slot + 1) & (visited_slots.size() - 1)) {
    const std::uint32_t place = visited_slots[slot];
    if (place == 0) return 0;
    if (VisitedName(place - 1) == name) return place;
  }
}

bool IsVisited(std::string_view name) { return VisitedPosition(name) != 0; }

void MarkVisited(std::string_view name) {
  if (visited_slots.empty()) visited_slots.assign(64, 0);
  visited_text.append(name);
  visited_ends.push_back(static_cast<std::uint32_t>(visited_text.size()));
  if (visited_ends.size() * 2 > visited_slots.size()) {
    visited_slots.assign(visited_slots.size() * 2, 0);
    for (std::uint32_t place = 1; place <= visited_ends.size(); ++place) PlaceInTable(place);
  } else {
    PlaceInTable(static_cast<std::uint32_t>(visited_ends.size()));
  }
}

void ShowDecompilerBanner() {
  Console& console = TheConsole();
  console.EndLine();
  console.SetColor(kLightBlue);
  console.Write("UnZENT ");
  console.Write("1.01");
  console.Write("\x9F");
  console.Write(" \xFE ");
  console.Write("DeCompiles QuickBBS Menus to ZENT Files");
  console.SetColor(kLightGreen);
  console.EndLine();
  console.WriteLine(kCopyrightLine);
  console.SetColor(kGreen);
  console.WriteLine("\"Apply only to affected areas\"");
  console.WriteLine();
  console.WriteLine("Working...");
}

void ShowProgressLabel() {
  Console& console = TheConsole();
  console.SetColor(kYellow);
  console.Write("MENU: ");
  ProgressColumn = console.column();
  console.EndLine();
  // The row the label stands on, also when ending its line scrolled it up.
  ProgressRow = console.row() - 1;
}

void RunDecompiler(FileSession& files) {
  OutputFile menus(files, "MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
  menus.KeepEarlierAs("MENUS.BAK");
  Configuration = ReadBbsConfig(files);
  // Every run starts with empty tables, also when one process runs several.
  ResetVisitedMenus();
  ResetMenuTable();
  ShowDecompilerBanner();
  ShowProgressLabel();
  WriteMenu(files, "TOP", menus);
  TheConsole().EndLine();
  // Without TOP nothing was decompiled: an earlier MENUS.ZNT stays as it is.
  if (VisitedMenus().empty()) EndProgram(kFileNotFound);
  menus.Close();
}

}  // namespace zent
