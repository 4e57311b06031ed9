#include "compiler/check.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/files.h"
#include "common/host.h"
#include "common/menu_record.h"
#include "common/text_utils.h"
#include "compiler/defaults.h"
#include "compiler/driver.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/source_checker.h"

namespace zent {
namespace {

constexpr std::string_view kTopFile = "TOP.MNU";

// An item of Type 1 or 2: the file name of the menu it leads to.
struct MenuLink {
  std::string target;
  std::int32_t line;
};

// A menu as the build met it.
struct MenuSeen {
  std::string file_name;
  std::int32_t line = 0;
  std::size_t items = 0;
  bool bad = false;  // reported: its items were not all read
  std::vector<MenuLink> links;
};

// Everything one check gathers.
struct CheckRun {
  FileSession& files;
  const FindingSink& sink;
  std::string menu_path;
  // Errors of the build, held back until the expansion is over.
  std::vector<CheckFinding> build_errors;
  std::vector<MenuSeen> menus;
  // The menu being built, and the MENUS.ZNT line of each of its records.
  bool in_menu = false;
  bool passing_over = false;
  MenuSeen menu;
  std::array<std::int32_t, kRecordSlots> record_lines{};
};

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The menu's name as the operator wrote it: the file name without ".MNU".
std::string MenuNameOf(std::string_view file_name) {
  if (file_name.ends_with(".MNU")) file_name.remove_suffix(4);
  return std::string(file_name);
}

CheckFinding Warning(std::int32_t line, std::string message) {
  return CheckFinding{false, std::string(SourceFileName(SourceFile::kMenus)), line,
                      std::move(message), std::nullopt};
}

// ---- The build of the menus, fed one expanded line at a time.

void EndMenuBuild(CheckRun& run) {
  run.in_menu = false;
  run.menu.items = CurrentRecord - 1u;
  for (std::uint16_t slot = 2; slot <= CurrentRecord; ++slot) {
    const MenuRecord& record = RecordTable[slot - 1u];
    if (record.Type != 1 && record.Type != 2) continue;
    // The board opens Data + ".MNU"; the decompiler upper-cases the name.
    run.menu.links.push_back(
        {CleanText(record.Data, kToUpper) + ".MNU", run.record_lines[slot - 1u]});
  }
  run.menus.push_back(std::move(run.menu));
  run.menu = MenuSeen{};
}

void StartMenuBuild(CheckRun& run, std::string_view line) {
  run.in_menu = true;
  run.passing_over = false;
  run.menu = MenuSeen{MenuFileNameOf(line), LineNumber, 0, false, {}};
  StartMenuRecords();
  run.record_lines[0] = LineNumber;
  // A bare name is a board file's when its name is one of theirs; only then
  // is the menu directory looked for.
  const std::string& name = run.menu.file_name;
  if (LeavesDirectory(name) ||
      (IsBoardFile(name, "") &&
       IsBoardFile(MenuFilePath(MenuPathPrefix(run.files, run.menu_path), name),
                   BoardDirectory()))) {
    try {
      ReportError(SourceFile::kMenus, {messages::kUnsafeMenuName}, line);
    } catch (const SourceError& error) {
      run.build_errors.push_back(FindingOf(error));
      run.passing_over = true;
      run.menu.bad = true;
    }
  }
}

// One line of the expansion, which came from MENUS.ZNT line `origin`.
void BuildLine(CheckRun& run, std::string_view line, std::int32_t origin) {
  const std::int32_t line_read = LineNumber;
  LineNumber = origin;
  if (!run.in_menu) {
    if (StartsMenu(line)) StartMenuBuild(run, line);
  } else {
    if (!run.passing_over) {
      const std::uint16_t record = CurrentRecord;
      try {
        ApplyMenuLine(line);
        if (CurrentRecord != record) run.record_lines[CurrentRecord - 1u] = origin;
      } catch (const SourceError& error) {
        run.build_errors.push_back(FindingOf(error));
        if (error.message.front() == messages::kTooManyItems) {
          run.passing_over = true;
          run.menu.bad = true;
        }
      }
    }
    if (EndsMenu(line)) EndMenuBuild(run);
  }
  LineNumber = line_read;
}

void BuildResult(CheckRun& run, std::int32_t first_line) {
  const LineBuffer& result = ExpansionResult();
  for (std::size_t k = 1; k <= ChunkCount; ++k) {
    BuildLine(run, LineAt(result, k), first_line + (TagAt(result, k) & kTagChunkLineMask));
  }
}

bool SameError(const SourceError& a, const SourceError& b) {
  return a.file == b.file && a.line == b.line && a.message == b.message && a.shown == b.shown;
}

// Expands the chunk in ExpandBufferA, whose first line is MENUS.ZNT line
// `first_line`, and builds what it gives.
void ExpandChecked(CheckRun& run, std::int32_t first_line) {
  const LineBuffer chunk = ExpandBufferA;
  const auto arguments = ArgList;
  std::optional<SourceError> failure;
  try {
    ExpandChunk();
    BuildResult(run, first_line);
    return;
  } catch (const SourceError& error) {
    failure = error;
  }
  run.sink(FindingOf(*failure));
  // Again one line at a time from the arguments the chunk started with; the
  // error already noted is met again on the way.
  ArgList = arguments;
  bool met_again = false;
  for (std::size_t k = 1; k <= LineCountOf(chunk); ++k) {
    ClearLines(ExpandBufferA);
    AppendLine(ExpandBufferA, LineAt(chunk, k), TagAt(chunk, k));
    ChunkCount = 1;
    try {
      ExpandChunk();
      BuildResult(run, first_line);
    } catch (const SourceError& error) {
      if (!met_again && SameError(error, *failure)) {
        met_again = true;
      } else {
        run.sink(FindingOf(error));
      }
    }
  }
}

// ---- The three sources.

void CheckDefaults(CheckRun& run) {
  TextReader reader(run.files, "DEFAULTS.ZNT");
  LineNumber = 0;
  while (!reader.AtEnd()) {
    const std::string line = reader.ReadLine(kDefaultsLineLength);
    ++LineNumber;
    try {
      ApplyDefaultsLine(line);
    } catch (const SourceError& error) {
      run.sink(FindingOf(error));
    }
  }
  reader.Close();
}

void CheckMacros(CheckRun& run) {
  TextReader reader(run.files, "MACROS.ZNT");
  LineNumber = 0;
  try {
    while (!reader.AtEnd()) {
      const std::string line = reader.ReadLine(kMacroLineLength);
      ++LineNumber;
      try {
        ReadMacroLine(line);
      } catch (const SourceError& error) {
        run.sink(FindingOf(error));
      }
    }
    EndMacroLibrary();
  } catch (const SourceError& error) {
    run.sink(FindingOf(error));
  }
  reader.Close();
}

void CheckMenus(CheckRun& run) {
  TextReader menus(run.files, "MENUS.ZNT");
  LineNumber = 0;
  InMenu = false;
  while (!menus.AtEnd()) {
    ClearLines(ExpandBufferA);
    const std::int32_t first_line = LineNumber + 1;
    for (std::uint8_t k = 0; k < kChunkLines && !menus.AtEnd(); ++k) {
      const std::string line = menus.ReadLine(kExpandLineLength);
      ++LineNumber;
      try {
        CheckSourceLine(line);
        AppendLine(ExpandBufferA, line, k);
      } catch (const SourceError& error) {
        run.sink(FindingOf(error));
        // Most likely the ENDMENU before it is missing.
        if (StartsMenu(line)) {
          AppendLine(ExpandBufferA, "ENDMENU", k);
          AppendLine(ExpandBufferA, line, k);
        }
      }
    }
    ChunkCount = LineCountOf(ExpandBufferA);
    ExpandChecked(run, first_line);
  }
  menus.Close();
  // A menu cut short by the end of the file is built with what it has.
  if (run.in_menu) EndMenuBuild(run);
}

// ---- The tree.

std::vector<CheckFinding> TreeWarnings(const CheckRun& run) {
  std::vector<CheckFinding> warnings;
  // The latest definition of each name is the one whose file stays. A menu
  // that the compile would not write has its error already: it gets no
  // warnings and replaces nothing, but an item leading to it is not missing.
  std::map<std::string, std::size_t> latest;
  std::set<std::string> defined;
  for (std::size_t i = 0; i < run.menus.size(); ++i) {
    defined.insert(run.menus[i].file_name);
    if (!run.menus[i].bad) latest[run.menus[i].file_name] = i;
  }

  std::map<std::string, std::int32_t> first_line;
  // The menu directory is found (drive letters mapped) when a link first
  // needs it, as a compile finds it when it writes the first menu file.
  std::optional<std::string> menu_prefix;
  for (const MenuSeen& menu : run.menus) {
    if (menu.bad) continue;
    const std::string name = MenuNameOf(menu.file_name);
    const auto [earlier, first] = first_line.try_emplace(menu.file_name, menu.line);
    if (!first) {
      warnings.push_back(Warning(menu.line, "menu " + name + " is defined again and replaces the " +
                                                "one of line " + std::to_string(earlier->second)));
      earlier->second = menu.line;
    }
    if (menu.items == 0) warnings.push_back(Warning(menu.line, "menu " + name + " has no items"));
    for (const MenuLink& link : menu.links) {
      if (defined.count(link.target) != 0) continue;
      if (!menu_prefix) menu_prefix = MenuPathPrefix(run.files, run.menu_path);
      if (MenuFileExists(run.files, *menu_prefix, link.target)) continue;
      warnings.push_back(Warning(link.line, "item leads to menu " + MenuNameOf(link.target) +
                                                ", which neither MENUS.ZNT nor the menu "
                                                "directory holds"));
    }
  }

  if (latest.count(std::string(kTopFile)) == 0) {
    warnings.push_back(Warning(1, "no menu TOP is defined, and callers start at TOP"));
  } else {
    std::set<std::string> reached = {std::string(kTopFile)};
    std::vector<std::string> to_visit = {std::string(kTopFile)};
    while (!to_visit.empty()) {
      const std::string name = std::move(to_visit.back());
      to_visit.pop_back();
      for (const MenuLink& link : run.menus[latest.at(name)].links) {
        if (latest.count(link.target) != 0 && reached.insert(link.target).second) {
          to_visit.push_back(link.target);
        }
      }
    }
    for (const auto& [name, index] : latest) {
      if (reached.count(name) == 0) {
        warnings.push_back(Warning(run.menus[index].line,
                                   "menu " + MenuNameOf(name) + " is not reached from TOP"));
      }
    }
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
  return warnings;
}

}  // namespace

CheckFinding FindingOf(const SourceError& error) {
  CheckFinding finding;
  finding.file = std::string(SourceFileName(error.file));
  finding.line = error.line;
  for (const std::string& line : error.message) {
    const std::string text = Trimmed(line);
    if (text.empty()) continue;
    if (!finding.message.empty()) finding.message += ' ';
    finding.message += text;
  }
  finding.shown = error.shown;
  return finding;
}

bool MenuFileExists(FileSession& files, std::string_view menu_prefix, std::string_view file_name) {
  return !LeavesDirectory(file_name) && EntryExists(files, MenuFilePath(menu_prefix, file_name));
}

void CheckBoard(FileSession& files, const FindingSink& sink) {
  StartCompilerRun();
  SourceErrorCatcher catcher;
  CheckRun run{files, sink, {}, {}, {}, false, false, {}, {}};
  run.menu_path = ReadBbsConfig(files).MenuPath.str();
  CheckDefaults(run);
  CheckMacros(run);
  CheckMenus(run);
  for (const CheckFinding& error : run.build_errors) sink(error);
  for (const CheckFinding& warning : TreeWarnings(run)) sink(warning);
}

void ShowFinding(const CheckFinding& finding) {
  Console& console = TheConsole();
  console.SetColor(kLightGrey);
  console.Write(finding.file + ":" + std::to_string(finding.line) + ": ");
  console.SetColor(finding.is_error ? kLightRed : kYellow);
  console.Write(finding.is_error ? "error" : "warning");
  console.SetColor(kLightGrey);
  console.WriteLine(": " + finding.message);
  if (finding.shown) console.WriteLine("    " + *finding.shown);
}

std::string FindingSummary(int errors, int warnings) {
  if (errors == 0 && warnings == 0) return "no problems";
  return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
         std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

void RunCheck(FileSession& files) {
  int errors = 0;
  int warnings = 0;
  CheckBoard(files, [&](const CheckFinding& finding) {
    ++(finding.is_error ? errors : warnings);
    ShowFinding(finding);
  });
  Console& console = TheConsole();
  console.SetColor(kLightGrey);
  console.WriteLine(FindingSummary(errors, warnings));
  if (errors > 0) EndProgram(kExitSourceError);
}

}  // namespace zent
