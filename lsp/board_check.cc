#include "lsp/board_check.h"

#include <algorithm>

#include "common/dos_names.h"
#include "common/file_session.h"
#include "common/host.h"
#include "common/program.h"
#include "common/utf8_text.h"
#include "compiler/check.h"
#include "lsp/board_disk.h"
#include "platform/console.h"

namespace zent::lsp {
namespace {

constexpr SourceKind kSources[] = {SourceKind::kDefaults, SourceKind::kMacros, SourceKind::kMenus};

SourceKind KindOfFinding(const std::string& file) {
  const SourceKind kind = SourceKindOf(file);
  return kind == SourceKind::kNone ? SourceKind::kMenus : kind;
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

// The three sources as the check read them, found as the check finds them.
void GatherSources(FileSession& files, BoardView& view, BoardDisk& disk,
                   const std::map<std::string, std::shared_ptr<const std::string>>& open_texts,
                   bool utf8) {
  for (const SourceKind kind : kSources) {
    SourceText& source = view.sources[static_cast<std::size_t>(kind) - 1];
    const std::string name(SourceFileNameOf(kind));
    const std::string found = FindExistingEntry(files, name);
    source.path = disk.Resolve(found.empty() ? name : found);
    source.uri = UriOfPath(source.path);
    if (auto it = open_texts.find(source.path); it != open_texts.end()) {
      source.exists = true;
      source.utf8 = it->second;
    } else if (!found.empty()) {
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
}

}  // namespace

BoardView CheckBoardSources(
    const std::string& board,
    const std::map<std::string, std::shared_ptr<const std::string>>& open_texts, bool utf8,
    Disk& host) {
  std::map<std::string, std::shared_ptr<const std::string>> bytes;
  for (const auto& [path, text] : open_texts) {
    // ASCII is the same bytes either way: no copy.
    const bool ascii = std::all_of(text->begin(), text->end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    bytes[path] =
        utf8 || ascii ? text : std::make_shared<const std::string>(Utf8ToCp437(*text).text);
  }
  BoardDisk disk(board, std::move(bytes), host);
  Console console(Console::Mode::kModelOnly);
  HostScope scope(console, disk);
  BoardView view;
  view.board = board;
  FileSession files;
  const int exit_code = RunInstalled([&](FileSession& run_files) {
    const BoardCheck check = CheckBoard(run_files, utf8);
    for (const CheckFinding& finding : check.findings) {
      view.findings.push_back(Finding{finding.is_error, KindOfFinding(finding.file), finding.line,
                                      finding.column, std::string(KindName(finding.kind)),
                                      finding.message});
    }
  });
  GatherSources(files, view, disk, open_texts, utf8);
  if (exit_code > 1) {
    // A run-time failure: a file of the board that cannot be read. What the
    // screen and the line for standard error say is the message, in each
    // source, as it concerns them all.
    std::string message;
    for (const std::string& line : console.ErrorLines()) {
      message += (message.empty() ? "" : "; ") + line;
    }
    if (message.empty()) message = console.ScreenText();
    for (const SourceKind kind : kSources) {
      view.findings.push_back(Finding{true, kind, 0, 1, "file", message});
    }
  }
  return view;
}

}  // namespace zent::lsp
