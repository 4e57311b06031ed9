#include "lsp/board_check.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

#include "common/dos_names.h"
#include "common/file_session.h"
#include "common/flag_set.h"
#include "common/host_paths.h"
#include "common/program.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "compiler/check.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/macro_expander.h"
#include "lsp/board_disk.h"
#include "platform/console.h"

namespace zent::lsp {
namespace {

constexpr SourceFile kSources[] = {SourceFile::kDefaults, SourceFile::kMacros, SourceFile::kMenus};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `text` (code page 437: the readers give it so in both modes) as the
// check's screen shows it from column `column` (from 1) on, as UTF-8: the
// characters above 127 as themselves, bytes below 32 and 127 as their
// glyphs, a tab as the blanks up to the next column after a multiple of
// eight.
std::string ShownText(std::string_view text, std::size_t column) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
      do {
        shown.push_back(' ');
        ++column;
      } while ((column - 1) % 8 != 0);
      continue;
    }
    if (byte < 32 || byte >= 127) {
      shown.append(Cp437ToUtf8(byte));
    } else {
      shown.push_back(c);
    }
    ++column;
  }
  return shown;
}

// The message of a finding as the check's line shows it: after
// "FILE:LINE:COLUMN: error: " (or "FILE: warning: ").
std::string ShownMessage(const CheckFinding& finding) {
  std::string place = finding.file + ":";
  if (finding.line > 0) {
    place += std::to_string(finding.line) + ":" + std::to_string(finding.column) + ":";
  }
  place += finding.is_error ? " error: " : " warning: ";
  return ShownText(finding.message, place.size() + 1);
}

// A run-time failure told on standard error as "PROGRAM: SUBJECT: WHAT"
// (host paths, control bytes already made visible): its subject and what
// failed, or nothing for another line.
std::optional<std::pair<std::string, std::string>> FailureOf(std::string_view line,
                                                             std::string_view program) {
  const std::string prefix = std::string(program) + ": ";
  if (!line.starts_with(prefix)) return std::nullopt;
  line.remove_prefix(prefix.size());
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(line.substr(0, colon)), std::string(line.substr(colon + 2))};
}

std::string ReadAll(Disk& disk, const std::string& path, bool* ok) {
  std::unique_ptr<ReadHandle> handle;
  std::string bytes;
  *ok = disk.OpenRead(path, &handle) == 0;
  if (!*ok) return bytes;
  char buffer[16384];
  for (;;) {
    std::size_t got = 0;
    if (handle->Read(buffer, sizeof buffer, &got) != 0) {
      *ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  handle->Close();
  return bytes;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The three sources as the check read them, found as the check finds them.
void GatherSources(FileSession& files, BoardView& view, BoardDisk& disk,
                   const std::map<std::string, OpenText>& open_texts, bool utf8) {
  for (const SourceFile kind : kSources) {
    SourceText& source = view.sources[static_cast<std::size_t>(kind)];
    const std::string name(SourceFileName(kind));
    const std::string found = FindExistingEntry(files, name);
    source.path = disk.Resolve(found.empty() ? name : found);
    if (auto it = open_texts.find(source.path); it != open_texts.end()) {
      source.exists = true;
      source.utf8 = it->second.utf8;
      source.lines = SourceLines(*source.utf8);
      source.line_starts = it->second.line_starts;
      continue;
    }
    if (!found.empty()) {
      bool ok = false;
      std::string bytes = ReadAll(disk, found, &ok);
      source.exists = ok;
      source.utf8 =
          std::make_shared<const std::string>(utf8 ? std::move(bytes) : Cp437TextToUtf8(bytes));
    } else {
      source.utf8 = std::make_shared<const std::string>();
    }
    source.lines = SourceLines(*source.utf8);
    source.line_starts = ProtocolLineStarts(*source.utf8);
  }
  // A UTF-8 source read as UTF-8 starts after its byte-order mark, which
  // the check counts as no column.
  for (SourceText& source : view.sources) {
    if (utf8 && !source.lines.empty() && source.utf8->starts_with(kByteOrderMark) &&
        source.lines[0].end >= kByteOrderMark.size()) {
      source.lines[0].begin = kByteOrderMark.size();
    }
  }
}

// A sink that lets every phase go on: the check has reported the errors
// already, these runs only look.
class GoOnSink : public SourceErrorSink {
 public:
  void Take(const SourceError&) override {}
};

// The lines that a MENUS.ZNT line expands to with the macros of a check,
// as MENUS.DAT would hold them (code page 437 both). One per view: the
// macros move in once, however many lines are expanded.
class ViewExpansion {
 public:
  ViewExpansion(MacroLibrary macros, bool utf8, Disk& disk)
      : files_(console_, disk), run_(files_, sink_, utf8) {
    run_.macros = std::move(macros);
  }
  std::vector<std::string> Of(std::string_view line) {
    const std::lock_guard<std::mutex> hold(mutex_);
    MacroExpander expander(run_);
    expander.SetChunk({line});
    expander.ExpandChunk();
    std::vector<std::string> lines;
    for (std::size_t k = 1; k <= expander.ResultCount(); ++k) {
      lines.emplace_back(LineAt(expander.Result(), k));
    }
    return lines;
  }
  const MacroLibrary& macros() const { return run_.macros; }

 private:
  Console console_{Console::Mode::kModelOnly};
  GoOnSink sink_;
  FileSession files_;
  CompileRun run_;
  std::mutex mutex_;
};

// The arguments (from 0) of a call of `name` that its expansion writes on a
// DATA= line: a call with a mark for each argument, expanded, tells.
std::set<std::size_t> DataArguments(ViewExpansion& expansion, const std::string& name) {
  std::string call = "@" + name + ":(";
  for (std::size_t k = 0; k < kArgumentCount; ++k) {
    call += (k == 0 ? "\x01" : ",\x01") + std::string(1, static_cast<char>('A' + k));
  }
  call += ")";
  std::set<std::size_t> found;
  for (const std::string& line : expansion.Of(call)) {
    if (!StartsWithKeyword(line, "DATA=")) continue;
    for (std::size_t k = 0; k < kArgumentCount; ++k) {
      if (line.find(std::string("\x01") + static_cast<char>('A' + k)) != std::string::npos) {
        found.insert(k);
      }
    }
  }
  return found;
}

std::map<std::string, std::string> DefaultTexts(const DefaultValues& defaults) {
  std::string flags;
  for (std::size_t k = 0; k < 4; ++k) {
    flags += (k == 0 ? "" : " ") + std::string(1, static_cast<char>('A' + k)) + "=" +
             std::string(FlagSetText(defaults.flags[k]));
  }
  return {{"SEC=", std::to_string(defaults.sec)},
          {"A=", flags},
          {"TEXT=", "\"" + Cp437TextToUtf8(defaults.text.view()) + "\""},
          {"KEY=", std::string(Cp437ToUtf8(static_cast<unsigned char>(defaults.key)))},
          {"DATA=", "\"" + Cp437TextToUtf8(defaults.data.view()) + "\""},
          {"FG=", std::to_string(defaults.fg)},
          {"BG=", std::to_string(defaults.bg)}};
}

// The bytes the check reads in place of each open text's file: the text as
// it is with --utf8, in code page 437 otherwise.
std::map<std::string, std::shared_ptr<const std::string>> CheckedBytes(
    const std::map<std::string, OpenText>& open_texts, bool utf8) {
  std::map<std::string, std::shared_ptr<const std::string>> bytes;
  for (const auto& [path, open] : open_texts) {
    const std::shared_ptr<const std::string>& text = open.utf8;
    // ASCII is the same bytes either way: no copy.
    const bool ascii = IsAscii(*text);
    bytes[path] =
        utf8 || ascii ? text : std::make_shared<const std::string>(Utf8ToCp437(*text).text);
  }
  return bytes;
}

// The defaults that every record starts from, for hover, read in a run of
// their own: a DEFAULTS.ZNT that cannot be read is the check's finding
// already.
DefaultValues DefaultsOf(Disk& disk, bool utf8) {
  DefaultValues defaults;
  Console console(Console::Mode::kModelOnly);
  RunInstalled(console, disk, [&](FileSession& files) {
    GoOnSink sink;
    CompileRun run(files, sink, utf8);
    ReadDefaults(run);
    defaults = run.defaults;
  });
  return defaults;
}

// What the check found and saw into `view`, its names and texts as UTF-8
// as the editor's are; `check`'s macros move into the view's expansion,
// which reads `host`.
void AddCheck(BoardView& view, BoardCheck& check, const DefaultValues& defaults, bool utf8,
              Disk& host) {
  for (const CheckFinding& finding : check.findings) {
    const std::optional<SourceFile> kind = SourceFileOf(finding.file);
    const std::string kind_name(KindName(finding.kind));
    if (kind) {
      view.findings.push_back(Finding{finding.is_error, *kind, finding.line, finding.column,
                                      kind_name, ShownMessage(finding)});
      continue;
    }
    // A finding about another file of the board (CONFIG.BBS, the menu
    // directory) concerns every source.
    for (const SourceFile source : kSources) {
      view.findings.push_back(Finding{finding.is_error, source, 0, 1, kind_name,
                                      finding.file + ": " + ShownMessage(finding)});
    }
  }
  for (const MacroEntry& entry : check.macros.macro_table) {
    view.macros.push_back(MacroSeen{Cp437TextToUtf8(entry.name.view()), entry.header_line});
  }
  for (const MenuSeen& menu : check.menus) {
    MenuSeenView seen{Cp437TextToUtf8(menu.file_name), menu.line, menu.items,
                      Cp437TextToUtf8(menu.text),      {},        menu.bad};
    for (const MenuLink& link : menu.links) {
      seen.links.push_back(
          LinkSeen{Cp437TextToUtf8(link.target), link.line, link.sec, link.flags,
                   std::string(Cp437ToUtf8(static_cast<unsigned char>(link.key)))});
    }
    view.menus.push_back(std::move(seen));
  }
  view.menu_path = check.menu_path;
  view.defaults = DefaultTexts(defaults);
  auto expansion = std::make_shared<ViewExpansion>(std::move(check.macros), utf8, host);
  view.expand = [expansion](std::string_view line) {
    std::vector<std::string> lines = expansion->Of(Utf8ToCp437(line).text);
    for (std::string& each : lines) each = Cp437TextToUtf8(each);
    return lines;
  };
  for (const MacroEntry& entry : expansion->macros().macro_table) {
    view.menu_arguments[Cp437TextToUtf8(entry.name.view())] =
        DataArguments(*expansion, entry.name.str());
  }
}

// A run-time failure, a file of the board that could not be read, into
// `view`. Its line for standard error names the file and what failed: one
// finding on that source, or on each source for another file, as the check's
// own findings about other files are.
void AddRunTimeFailure(BoardView& view, const Console& console) {
  for (const std::string& line : console.ErrorLines()) {
    const auto failure = FailureOf(line, console.program_name());
    if (!failure) continue;
    const auto& [subject, what] = *failure;
    if (const auto kind = SourceFileOf(BaseNameOf(subject))) {
      view.findings.push_back(Finding{true, *kind, 0, 1, "file", what});
      continue;
    }
    for (const SourceFile kind : kSources) {
      view.findings.push_back(Finding{true, kind, 0, 1, "file", subject + ": " + what});
    }
  }
}

}  // namespace

BoardView CheckBoardSources(const std::string& board,
                            const std::map<std::string, OpenText>& open_texts, bool utf8,
                            Disk& host) {
  BoardDisk disk(board, CheckedBytes(open_texts, utf8), host);
  Console console(Console::Mode::kModelOnly);
  BoardView view;
  view.board = board;
  std::optional<BoardCheck> check;
  const int exit_code =
      RunInstalled(console, disk, [&](FileSession& files) { check = CheckBoard(files, utf8); });
  DefaultValues defaults;
  if (check) defaults = DefaultsOf(disk, utf8);
  FileSession files(console, disk);
  GatherSources(files, view, disk, open_texts, utf8);
  if (check) AddCheck(view, *check, defaults, utf8, host);
  if (exit_code > 1) AddRunTimeFailure(view, console);
  return view;
}

}  // namespace zent::lsp
