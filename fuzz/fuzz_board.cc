#include "fuzz/fuzz_board.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>

#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/driver.h"
#include "decompiler/driver.h"
#include "platform/console.h"
#include "tests/support/memory_disk.h"

namespace zent::fuzz {
namespace {

constexpr std::string_view kMenuDirectory = "MENUS/";
constexpr std::size_t kRecordSize = 167;
constexpr std::size_t kTextRoom = 75;
constexpr std::size_t kDataRoom = 80;
constexpr std::size_t kTextAt = 7;
constexpr std::size_t kKeyAt = 83;
constexpr std::size_t kDataAt = 84;
// The compiler's table holds a header and 99 items.
constexpr std::size_t kMostRecords = 100;

// The exit codes of the README's table.
const std::set<int> kExitCodes = {0, 1, 2, 3, 4, 5, 100, 101, 150, 162, 203, 255};

struct Field {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

// The fields cover a record without gaps: Text takes 7 to 82, Key 83, Data 84 to 164, and Bg ends
// at 166, the last of the 167 bytes. The sizes of Text and Data include their length byte.
constexpr Field kFields[] = {
    {"Type", 0, 1},     {"Sec", 1, 2},
    {"Flags", 3, 4},    {"Text", kTextAt, 1 + kTextRoom},
    {"Key", kKeyAt, 1}, {"Data", kDataAt, 1 + kDataRoom},
    {"Fg", 165, 1},     {"Bg", 166, 1},
};

// The cast keeps bytes above 127 positive where char is signed; a length byte of 200 would
// otherwise turn into a huge size in FieldText.
std::uint8_t ByteAt(std::string_view record, std::size_t offset) {
  return static_cast<std::uint8_t>(record[offset]);
}

// The characters of a length-prefixed field; a length byte beyond the room
// counts as the whole room, as the programs read it.
std::string_view FieldText(std::string_view record, std::size_t offset, std::size_t room) {
  // A length byte of 200 in a Text field gives 75 characters, so the view never runs into the next
  // field. The record must be a full 167 bytes.
  return record.substr(offset + 1, std::min<std::size_t>(ByteAt(record, offset), room));
}

// Whether a field of record `index` (0 the header) of the menu that was
// decompiled is one that MENUS.ZNT does not carry.
bool Unwritten(std::string_view record, std::size_t index, std::string_view field) {
  if (index == 0) return field == "Data" || field == "Key" || field == "Flags";
  // From here on the record is an item. One whose type byte is not 0 has all its fields compared;
  // one of type 0 loses Data and Key, and with an empty text everything but Type.
  if (ByteAt(record, 0) != 0) return false;
  if (field == "Data" || field == "Key") return true;
  return ByteAt(record, kTextAt) == 0 && field != "Type";
}

// An "@" rules a text out only when the text fills its room: with a room of 75, 74 characters
// holding one pass and 75 do not.
bool LineCarries(std::string_view text, std::size_t room) {
  if (text.find_first_of("\r\x1A") != std::string_view::npos) return false;
  return text.size() < room || text.find('@') == std::string_view::npos;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The menu file of `name` in any letter case, the first in sorted order.
const std::string* FindMenuFile(const BoardFiles& files, std::string_view name) {
  // The result points into `files`, so it is valid only while that map keeps the entry.
  const std::string wanted = UpperAscii(std::string(kMenuDirectory) + std::string(name) + ".MNU");
  for (const auto& [path, bytes] : files) {
    if (UpperAscii(path) == wanted) return &bytes;
  }
  return nullptr;
}

bool IsMenuFilePath(std::string_view path, std::string_view directory) {
  if (!path.starts_with(directory) || !path.ends_with(".MNU")) return false;
  // The search starts behind the directory's own slash, so only a file directly inside it
  // qualifies.
  return path.find('/', directory.size()) == std::string_view::npos;
}

// A name that the compiler may give a menu file in `directory`: the menu
// name and ".MNU" upper-cased and cut to 12 characters. A temporary file is
// never named so.
bool IsCompiledName(std::string_view path, std::string_view directory) {
  if (!path.starts_with(directory)) return false;
  const std::string_view name = path.substr(directory.size());
  return !name.empty() && name.size() <= 12 && name.find('/') == std::string_view::npos &&
         UpperAscii(name) == name;
}

RunResult RunOnBoard(const BoardFiles& files, const RunBody& body) {
  Console console;
  MemoryDisk disk;
  // The directory is made even when the board holds no menu file; the disk takes its name without
  // the trailing slash.
  disk.AddDirectory(std::string(kMenuDirectory.substr(0, kMenuDirectory.size() - 1)));
  for (const auto& [path, bytes] : files) disk.AddFile(path, bytes);
  RunResult result;
  result.exit_code = RunInstalled(console, disk, body);
  for (const std::string& path : disk.FilePaths()) result.files[path] = disk.Bytes(path);
  result.screen = console.ScreenText();
  return result;
}

}  // namespace

// The last part keeps the rest of the input, further separators included, so there is at least one
// part even for empty input. The parts are views into `input`, which must outlive them.
std::vector<std::string_view> SplitInput(std::string_view input, std::size_t max_parts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    const std::size_t end = input.find(kPartSeparator);
    if (end == std::string_view::npos) break;
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + kPartSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += kPartSeparator;
    joined += parts[i];
  }
  return joined;
}

std::string BoardConfig() {
  constexpr std::string_view kMenuPath = "MENUS\\";
  std::string record(9711, '\0');
  // A length-prefixed string: the length 6 at 355, then the six characters of the path from 356.
  // The replacement has the same length, so the record stays at 9711 bytes.
  record[355] = static_cast<char>(kMenuPath.size());
  record.replace(356, kMenuPath.size(), kMenuPath);
  return record;
}

BoardFiles CompileBoard(const std::vector<std::string_view>& sources) {
  static const char* const kNames[] = {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"};
  BoardFiles files = {{"CONFIG.BBS", BoardConfig()}};
  // An empty source still becomes an empty file; only a source absent from the list leaves its
  // file missing.
  for (std::size_t i = 0; i < std::min(sources.size(), std::size(kNames)); ++i) {
    files.emplace(kNames[i], std::string(sources[i]));
  }
  return files;
}

BoardFiles DecompileBoard(std::string_view input) {
  BoardFiles files = {{"CONFIG.BBS", BoardConfig()}};
  std::vector<std::string_view> parts = SplitInput(input, kMaxMenuParts);
  files.emplace(std::string(kMenuDirectory) + "TOP.MNU", std::string(parts[0]));
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    const std::size_t line_end = std::min(part.find('\n'), part.size());
    std::string_view name = part.substr(0, line_end);
    // A part without a line feed is all name and gives an empty menu file.
    part.remove_prefix(std::min(line_end + 1, part.size()));
    // The length 2 is spelled out because the NUL would otherwise end the literal and go
    // unchecked.
    if (name.empty() || name.size() > 64 ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
      continue;
    }
    // The first file of a name wins, so a later part named TOP does not replace the first part's
    // menu.
    files.emplace(std::string(kMenuDirectory) + std::string(name) + ".MNU", std::string(part));
  }
  return files;
}

RunResult RunCompile(const BoardFiles& files) {
  // A run of its own for each compile: nothing of one input reaches the next.
  return RunOnBoard(files, [](FileSession& session) {
    ShowAndEndSink sink(session.console);
    CompileRun run(session, sink);
    Compile(run);
  });
}

RunResult RunDecompile(const BoardFiles& files) {
  std::vector<std::string> written;
  RunResult result = RunOnBoard(files, [&](FileSession& session) {
    DecompileRun run{session};
    RunDecompiler(run);
    // The names are copied into strings that outlive `run`, which is gone once the body returns.
    for (std::size_t k = 0; k < run.written.size(); ++k) written.emplace_back(run.written[k]);
  });
  result.written_menus = std::move(written);
  return result;
}

void Check(bool condition, std::string_view what, const RunResult& run) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %.*s\nexit code %d, screen:\n%s\n",
               static_cast<int>(what.size()), what.data(), run.exit_code, run.screen.c_str());
  std::abort();
}

void Check(bool condition, std::string_view what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void CheckEnd(const RunResult& run, const BoardFiles& given,
              const std::vector<std::string>& allowed) {
  Check(kExitCodes.count(run.exit_code) != 0, "exit code outside the table", run);
  auto may_write = [&](const std::string& path) {
    for (const std::string& pattern : allowed) {
      if (pattern.ends_with("/*")) {
        if (IsCompiledName(path, std::string_view(pattern).substr(0, pattern.size() - 1))) {
          return true;
        }
      } else if (path == pattern) {
        return true;
      }
    }
    return false;
  };
  for (const auto& [path, bytes] : run.files) {
    if (given.count(path) == 0) Check(may_write(path), "a file left behind: " + path, run);
  }
  for (const auto& [path, bytes] : given) {
    // A given file that the run may write is exempt, so it can be changed or even removed.
    if (may_write(path)) continue;
    auto after = run.files.find(path);
    Check(after != run.files.end(), "a file of the board removed: " + path, run);
    Check(after->second == bytes, "a file of the board changed: " + path, run);
  }
}

BoardFiles MenuFiles(const BoardFiles& files) {
  BoardFiles menus;
  for (const auto& [path, bytes] : files) {
    if (IsMenuFilePath(path, kMenuDirectory)) menus.emplace(path, bytes);
  }
  return menus;
}

bool RoundTripKeeps(const BoardFiles& files, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Eight characters plus ".MNU" just fit the 12 of a compiled file name; a ninth would cut the
    // extension to ".MN", which MenuFiles does not pick up.
    if (name.size() > 8 || name.find_first_of(" \t@") != std::string::npos) return false;
    const std::string* bytes = FindMenuFile(files, name);
    if (bytes == nullptr || bytes->size() > kMostRecords * kRecordSize) return false;
    // An incomplete record at the end is not looked at.
    for (std::size_t index = 0; (index + 1) * kRecordSize <= bytes->size(); ++index) {
      std::string_view record = std::string_view(*bytes).substr(index * kRecordSize, kRecordSize);
      if (!LineCarries(FieldText(record, kTextAt, kTextRoom), kTextRoom)) return false;
      // Data and Key of the header and of type 0 items are not compared later, so their content
      // cannot rule a menu out.
      if (index == 0 || ByteAt(record, 0) == 0) continue;
      if (!LineCarries(FieldText(record, kDataAt, kDataRoom), kDataRoom)) return false;
      if (record[kKeyAt] == '\r' || record[kKeyAt] == '\x1A') return false;
    }
  }
  return true;
}

std::string KeptFieldDifferences(std::string_view original, std::string_view again) {
  // Equal sizes in whole records guarantee that every slice below is a full record in both files.
  if (original.size() != again.size() || original.size() % kRecordSize != 0) {
    return std::to_string(original.size()) + " bytes / " + std::to_string(again.size()) + " bytes";
  }
  std::string differences;
  for (std::size_t index = 0; index * kRecordSize < original.size(); ++index) {
    std::string_view a = original.substr(index * kRecordSize, kRecordSize);
    std::string_view b = again.substr(index * kRecordSize, kRecordSize);
    for (const Field& field : kFields) {
      // The original record decides what is skipped. A changed type is still reported, because
      // Type itself is always compared.
      if (Unwritten(a, index, field.name)) continue;
      if (a.substr(field.offset, field.size) == b.substr(field.offset, field.size)) continue;
      // Records are numbered from 1 here, so the header is record 1 and the first item record 2.
      differences += "record " + std::to_string(index + 1) + " " + field.name + "\n";
    }
  }
  return differences;
}

}  // namespace zent::fuzz
