#include "decompiler/driver.h"

#include <unordered_set>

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

// The names in writing order, and the same names for the lookup.
std::vector<std::string> visited_in_order;
std::unordered_set<std::string> visited_names;

}  // namespace

void ResetVisitedMenus() {
  visited_in_order.clear();
  visited_names.clear();
}

const std::vector<std::string>& VisitedMenus() { return visited_in_order; }

bool IsVisited(std::string_view name) { return visited_names.count(std::string(name)) != 0; }

void MarkVisited(std::string_view name) {
  visited_in_order.emplace_back(name);
  visited_names.emplace(name);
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

void RunDecompiler() {
  OutputFile menus("MENUS.ZNT", OutputFile::Mode::kReplaceWhole);
  menus.KeepEarlierAs("MENUS.BAK");
  Configuration = ReadBbsConfig();
  // Every run starts with empty tables, also when one process runs several.
  ResetVisitedMenus();
  ResetMenuTable();
  ShowDecompilerBanner();
  ShowProgressLabel();
  WriteMenu("TOP", menus);
  TheConsole().EndLine();
  // Without TOP nothing was decompiled: an earlier MENUS.ZNT stays as it is.
  if (VisitedMenus().empty()) EndProgram(kFileNotFound);
  menus.Close();
}

}  // namespace zent
