#include "compiler/check.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/failure.h"
#include "common/file_checks.h"
#include "common/files.h"
#include "common/host_paths.h"
#include "common/menu_record.h"
#include "common/menu_walk.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/source_reader.h"
#include "compiler/traps.h"
#include "platform/host_error.h"
#include "platform/working_directory.h"

namespace zent {
namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

CheckFinding Warning(std::string_view file, std::int32_t line, ProblemKind kind,
                     std::string message) {
  return CheckFinding{false, std::string(file), line, 1, kind, std::move(message), std::nullopt};
}

// A failure the compile's file work would meet, as a finding about the file.
CheckFinding FileFinding(const FailureContext& context) {
  const std::string reason =
      context.reason.empty() ? HostErrorText(context.host_error) : context.reason;
  return CheckFinding{true,        context.subject,    0,
                      1,           ProblemKind::kFile, context.operation + ": " + reason,
                      std::nullopt};
}

// Keeps the errors in the order a compile meets them: those of the menu
// build, which a compile meets only once MENUS.DAT is complete, are held
// back while the expansion goes on.
class CheckSink final : public SourceErrorSink {
 public:
  void Take(const SourceError& error) override {
    CheckFinding finding = FindingOf(error, true);
    // A line a macro made is not in MENUS.ZNT: the call that made it is.
    if (building && call_column > 0) {
      finding.column = call_column;
      if (error.problem.kind == ProblemKind::kTooManyItems) finding.shown = source_line;
    }
    (building ? held : errors).push_back(std::move(finding));
  }
  void Warn(const SourceError& warning) override { warnings.push_back(FindingOf(warning, false)); }
  bool wants_warnings() const override { return true; }

  bool building = false;
  // While the build goes on: the column of the call that made the line
  // being built, 0 for a line of MENUS.ZNT itself.
  std::int32_t call_column = 0;
  // Then the MENUS.ZNT line of that call.
  std::string source_line;
  std::vector<CheckFinding> errors;
  std::vector<CheckFinding> held;
  std::vector<CheckFinding> warnings;
};

// The menus as the build completes them, and what writing their files
// would meet, tried where the compile would try it.
class MenuChecker final : public MenuOutput {
 public:
  MenuChecker(CheckSink& sink, std::string_view menu_path, std::vector<MenuSeen>& menus)
      : sink_(sink), menu_path_(menu_path), menus_(menus) {}

  std::optional<std::string> MenuFileOf(CompileRun& run, std::string_view file_name) override {
    if (!directory_tried_) TryMenuDirectory(run.files);
    if (!prefix_) return std::nullopt;
    return MenuFilePath(*prefix_, file_name);
  }

  void MenuOpens(CompileRun& run, const MenuBuilder& built, const std::string& path) override {
    if (prefix_) {
      if (auto failure = WhyNotWritable(run.files, path))
        sink_.held.push_back(FileFinding(*failure));
    }
    menus_.push_back(MenuSeen{built.menu_file_name(), built.menu_line(), 0, false, {}, {}});
  }

  void MenuEnds(CompileRun& /*run*/, const MenuBuilder& built) override {
    MenuSeen& menu = menus_.back();
    menu.items = built.record_count() - 1u;
    menu.text = built.records()[0].Text.str();
    for (std::size_t slot = 1; slot < built.record_count(); ++slot) {
      const MenuRecord& record = built.records()[slot];
      if (record.Type != 1 && record.Type != 2) continue;
      const std::int32_t line =
          built.data_line(slot) > 0 ? built.data_line(slot) : built.record_line(slot);
      // The board opens Data + ".MNU"; the decompiler upper-cases the name.
      menu.links.push_back({CleanText(record.Data.view(), kToUpper) + ".MNU", line, record.Type,
                            record.Sec, record.Flags, record.Key});
    }
  }

  void MenuPassedOver(CompileRun& /*run*/, const MenuBuilder& built) override {
    // A menu whose name was refused was never opened.
    if (menus_.empty() || menus_.back().line != built.menu_line()) {
      menus_.push_back(MenuSeen{built.menu_file_name(), built.menu_line(), 0, true, {}, {}});
    }
    menus_.back().bad = true;
  }

  const std::optional<std::string>& prefix() const { return prefix_; }

 private:
  // The menu directory, as the compile finds it at its first menu.
  void TryMenuDirectory(FileSession& files) {
    directory_tried_ = true;
    const MenuDirectory directory =
        LocateMenuPath(files, menu_path_, files.drives, BoardDirectory());
    const std::string subject = "MenuPath " + std::string(menu_path_);
    if (directory.outcome == MenuDirectory::Outcome::kHoldsNul) {
      sink_.held.push_back(
          FileFinding({VisibleText(subject), "cannot be used", 0, "it holds a NUL byte"}));
      return;
    }
    if (directory.outcome == MenuDirectory::Outcome::kDriveNotFound) {
      sink_.held.push_back(FileFinding({subject, "no such directory below the board directory", 0,
                                        DriveMapHint(directory.drive)}));
      return;
    }
    const auto problem = [&](std::string message) {
      sink_.held.push_back(CheckFinding{true, "CONFIG.BBS", 0, 1, ProblemKind::kFile,
                                        std::move(message), std::nullopt});
    };
    if (std::string missing = MissingMenuDirectory(files, menu_path_, directory.prefix);
        !missing.empty()) {
      problem(std::move(missing));
      return;
    }
    // The directory the menu files are made in, found as the compile finds it.
    const std::string place =
        DirectoryOf(NameForCreate(files, MenuFilePath(directory.prefix, kTopMenuFile)));
    EntryInfo info;
    if (files.disk.Stat(place, &info) == 0 && !info.is_directory) {
      problem("menu directory " + ShownPath(place + "/") +
              " (MenuPath of CONFIG.BBS) is not a directory");
      return;
    }
    prefix_ = directory.prefix;
  }

  CheckSink& sink_;
  std::string_view menu_path_;
  std::vector<MenuSeen>& menus_;
  bool directory_tried_ = false;
  std::optional<std::string> prefix_;
};

// The expansion of each chunk straight into the menu build, each line under
// the MENUS.ZNT line it came from.
class BuildWhileExpanding final : public ExpansionOutput {
 public:
  BuildWhileExpanding(CheckSink& sink, MenuBuilder& builder, TrapFinder& traps)
      : sink_(sink), builder_(builder), traps_(traps) {}
  void ChunkRead(CompileRun& run, const MacroExpander& expander) override {
    traps_.LookAtChunk(run, expander);
    // A chunk line's text, by its tag; an ENDMENU put before a line shares
    // its tag and comes first.
    for (std::size_t k = 1; k <= expander.chunk_count(); ++k) {
      const LineBuffer& chunk = expander.chunk();
      chunk_lines_[TagAt(chunk, k) & kTagChunkLineMask] = std::string(LineAt(chunk, k));
    }
  }
  void ChunkExpanded(CompileRun& run, const MacroExpander& expander,
                     std::size_t /*source_lines*/) override {
    const std::int32_t line_read = run.line_number;
    sink_.building = true;
    const LineBuffer& result = expander.Result();
    for (std::size_t k = 1; k <= expander.ResultCount(); ++k) {
      const std::uint8_t tag = TagAt(result, k);
      run.line_number = expander.ChunkLineNumber(tag);
      sink_.call_column =
          (tag & kTagFromBody) != 0 ? std::max<std::int32_t>(1, expander.ChunkCallColumn(tag)) : 0;
      sink_.source_line = chunk_lines_[tag & kTagChunkLineMask];
      traps_.LookAtLine(run, builder_, LineAt(result, k), tag);
      builder_.Feed(LineAt(result, k));
      traps_.LineFed(builder_);
    }
    sink_.building = false;
    sink_.call_column = 0;
    run.line_number = line_read;
  }

 private:
  CheckSink& sink_;
  MenuBuilder& builder_;
  TrapFinder& traps_;
  std::array<std::string, kChunkLines> chunk_lines_;
};

// Whether the source `dos_name` can be opened for reading; a finding when
// it cannot.
bool Readable(FileSession& files, std::string_view dos_name, CheckSink& sink) {
  const std::string path = FindEntry(files, dos_name);
  std::unique_ptr<ReadHandle> handle;
  const int error = files.disk.OpenRead(path, &handle);
  if (error == 0) {
    handle->Close();
    return true;
  }
  sink.errors.push_back(FileFinding({ShownPath(path), "cannot open for reading", error, ""}));
  return false;
}

// MENUS.DAT is made anew beside the sources and deleted at the end.
void TryMenusDat(FileSession& files, CheckSink& sink) {
  if (auto failure = WhyNotWritable(files, "MENUS.DAT")) {
    sink.errors.push_back(FileFinding(*failure));
  } else if (const int error = files.disk.MayChangeEntries(""); error != 0) {
    sink.errors.push_back(
        FileFinding({ShownPath(FindEntry(files, "MENUS.DAT")), "cannot delete", error, ""}));
  }
}

bool MenuFileExists(FileSession& files, std::string_view menu_prefix, std::string_view file_name) {
  return !LeavesDirectory(file_name) && EntryExists(files, MenuFilePath(menu_prefix, file_name));
}

// The warnings about the tree as a whole.
std::vector<CheckFinding> TreeWarnings(FileSession& files, const std::vector<MenuSeen>& menus,
                                       const std::optional<std::string>& menu_prefix) {
  std::vector<CheckFinding> warnings;
  const std::string_view file = SourceFileName(SourceFile::kMenus);
  // The latest definition of each name is the one whose file stays. A menu
  // that the compile would not write has its error already: it gets no
  // warnings and replaces nothing, but an item leading to it is not missing.
  std::map<std::string, std::size_t, std::less<>> latest;
  std::set<std::string> defined;
  for (std::size_t i = 0; i < menus.size(); ++i) {
    defined.insert(menus[i].file_name);
    if (!menus[i].bad) latest[menus[i].file_name] = i;
  }

  std::map<std::string, std::int32_t> first_line;
  for (const MenuSeen& menu : menus) {
    if (menu.bad) continue;
    const std::string name = MenuNameOf(menu.file_name);
    const auto [earlier, first] = first_line.try_emplace(menu.file_name, menu.line);
    if (!first) {
      warnings.push_back(Warning(file, menu.line, ProblemKind::kDuplicateMenu,
                                 "menu " + name +
                                     " is defined again and replaces the one of line " +
                                     std::to_string(earlier->second)));
      earlier->second = menu.line;
    }
    if (menu.items == 0) {
      warnings.push_back(
          Warning(file, menu.line, ProblemKind::kEmptyMenu, "menu " + name + " has no items"));
    }
    for (const MenuLink& link : menu.links) {
      if (defined.count(link.target) != 0) continue;
      // An item that names a menu whose name was cut has that told there.
      if (defined.count(MenuFileNameOf("MENU:" + MenuNameOf(link.target))) != 0) continue;
      if (menu_prefix && MenuFileExists(files, *menu_prefix, link.target)) continue;
      const std::string target = MenuNameOf(link.target);
      warnings.push_back(
          Warning(file, link.line, ProblemKind::kMissingMenu,
                  Trimmed(target).empty()
                      ? "item of type " + std::to_string(link.type) + " has no menu name in DATA="
                      : "item leads to menu " + target +
                            ", which neither MENUS.ZNT nor the menu directory holds"));
    }
  }

  if (latest.count(std::string(kTopMenuFile)) == 0) {
    warnings.push_back(
        Warning(file, 1, ProblemKind::kNoTop, "no menu TOP is defined, and callers start at TOP"));
  } else {
    std::set<std::string, std::less<>> reached;
    WalkMenus(kTopMenuFile,
              {.enter =
                   [&](std::string_view name) {
                     if (latest.find(name) == latest.end()) return false;
                     reached.emplace(name);
                     return true;
                   },
               .links_of =
                   [&](std::string_view name, const MenuLinkSink& link) {
                     for (const MenuLink& each : menus[latest.find(name)->second].links) {
                       link(each.target);
                     }
                   },
               .refused_again = {}});
    for (const auto& [name, index] : latest) {
      if (reached.count(name) == 0 && !IsCutMenuFileName(name)) {
        warnings.push_back(Warning(file, menus[index].line, ProblemKind::kUnreachableMenu,
                                   "menu " + MenuNameOf(name) + " is not reached from TOP"));
      }
    }
  }
  return warnings;
}

// A MenuPath that names a directory ends in a separator; without one, the
// menu files' names begin with the directory's.
std::optional<CheckFinding> MenuPathWarning(std::string_view menu_path) {
  if (menu_path.empty() || menu_path.back() == '\\' || menu_path.back() == '/' ||
      menu_path.back() == ':') {
    return std::nullopt;
  }
  return Warning("CONFIG.BBS", 0, ProblemKind::kMenuPathSeparator,
                 "MenuPath " + std::string(menu_path) +
                     " does not end in '\\' or '/': the menu files are named " +
                     std::string(menu_path) + "TOP.MNU and so on, beside the directory");
}

int FileRank(std::string_view file) {
  if (file == "CONFIG.BBS") return 0;
  if (file == SourceFileName(SourceFile::kDefaults)) return 1;
  if (file == SourceFileName(SourceFile::kMacros)) return 2;
  return 3;
}

}  // namespace

CheckFinding FindingOf(const SourceError& error, bool is_error) {
  CheckFinding finding;
  finding.is_error = is_error;
  finding.file = std::string(SourceFileName(error.file));
  finding.line = error.written_line();
  finding.column = error.problem.column;
  finding.kind = error.problem.kind;
  finding.message = error.problem.plain;
  finding.shown = error.shown;
  return finding;
}

BoardCheck CheckBoard(FileSession& files, bool utf8) {
  CheckSink sink;
  CompileRun run(files, sink, utf8);
  BoardCheck check;
  if (Readable(files, "CONFIG.BBS", sink)) {
    check.menu_path = ReadBbsConfig(files).MenuPath.str();
    if (auto warning = MenuPathWarning(check.menu_path)) sink.warnings.push_back(*warning);
  }
  TrapFinder traps;
  if (Readable(files, "DEFAULTS.ZNT", sink)) {
    ReadDefaults(run);
    traps.LookAtDefaults(files, utf8);
  }
  if (Readable(files, "MACROS.ZNT", sink)) ReadMacroLibrary(run);
  MenuChecker menus(sink, check.menu_path, check.menus);
  if (Readable(files, "MENUS.ZNT", sink)) {
    SourceReader source(run, SourceFile::kMenus);
    TryMenusDat(files, sink);
    MenuBuilder builder(run, menus);
    BuildWhileExpanding build(sink, builder, traps);
    ExpandSource(run, source, build);
    source.Close();
    sink.building = true;
    traps.LookAtEnd(builder);
    builder.End();
  }
  check.findings = std::move(sink.errors);
  check.findings.insert(check.findings.end(), sink.held.begin(), sink.held.end());
  std::vector<CheckFinding> warnings = std::move(sink.warnings);
  warnings.insert(warnings.end(), traps.findings().begin(), traps.findings().end());
  const std::vector<CheckFinding> tree = TreeWarnings(files, check.menus, menus.prefix());
  warnings.insert(warnings.end(), tree.begin(), tree.end());
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const CheckFinding& a, const CheckFinding& b) {
                     const int rank_a = FileRank(a.file);
                     const int rank_b = FileRank(b.file);
                     return rank_a != rank_b ? rank_a < rank_b : a.line < b.line;
                   });
  check.errors = static_cast<int>(check.findings.size());
  check.warnings = static_cast<int>(warnings.size());
  check.findings.insert(check.findings.end(), warnings.begin(), warnings.end());
  check.macros = std::move(run.macros);
  return check;
}

void ShowFinding(Console& console, const CheckFinding& finding) {
  console.SetColor(kTerminalColor);
  std::string place = finding.file + ":";
  if (finding.line > 0) {
    place += std::to_string(finding.line) + ":" + std::to_string(finding.column) + ":";
  }
  console.Write(place + " ");
  console.SetColor(finding.is_error ? kLightRed : kYellow);
  console.Write(finding.is_error ? "error:" : "warning:");
  console.SetColor(kTerminalColor);
  console.WriteLine(" " + finding.message + " [" + std::string(KindName(finding.kind)) + "]");
  if (finding.shown) console.WriteLine("    " + *finding.shown);
}

std::string FindingSummary(int errors, int warnings) {
  if (errors == 0 && warnings == 0) return "no problems";
  return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
         std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

namespace {

std::string ShownFile(FileSession& files, std::string_view file, std::string_view directory) {
  // A subject that is no path ("MenuPath C:\X") is shown as it is.
  if (file.starts_with("MenuPath ")) return std::string(file);
  std::string shown(file);
  if (file == "CONFIG.BBS" || SourceFileOf(file)) shown = ShownPath(EntryAsListed(files, file));
  if (directory.empty() || IsAbsoluteHostPath(shown)) return shown;
  std::string prefix(directory);
  if (prefix.back() != '/' && prefix.back() != '\\') prefix += WithHostSeparators("/");
  return prefix + shown;
}

// The findings of `check` as the command line shows them, then the summary.
void ShowCheck(FileSession& files, const BoardCheck& check, std::string_view directory) {
  // Each file is looked up once: a source's listed spelling takes a listing
  // of its directory, and a board may have thousands of findings.
  std::map<std::string, std::string, std::less<>> shown_files;
  for (const CheckFinding& finding : check.findings) {
    auto [at, added] = shown_files.try_emplace(finding.file);
    if (added) at->second = ShownFile(files, finding.file, directory);
    CheckFinding shown = finding;
    shown.file = at->second;
    ShowFinding(files.console, shown);
  }
  Console& console = files.console;
  console.SetColor(kTerminalColor);
  console.WriteLine(FindingSummary(check.errors, check.warnings));
}

}  // namespace

void RunCheck(FileSession& files, bool utf8, bool werror, std::string_view directory) {
  const BoardCheck check = CheckBoard(files, utf8);
  ShowCheck(files, check, directory);
  if (check.errors > 0 || (werror && check.warnings > 0)) EndProgram(kExitSourceError);
}

void CheckBeforeCompile(FileSession& files, bool utf8, std::string_view directory) {
  const BoardCheck check = CheckBoard(files, utf8);
  if (check.findings.empty()) return;
  ShowCheck(files, check, directory);
  EndProgram(kExitSourceError);
}

}  // namespace zent
