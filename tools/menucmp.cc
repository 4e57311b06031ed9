// menucmp: compares the menu files of two menu directories, record by record
// and field by field.
//
//   menucmp [--ignore-unwritten] DIR1 DIR2
//
// Every file whose name ends in ".MNU" (any letter case) in either directory
// is paired with the file of the same name in the other, letter case
// ignored, and gets one line: "NAME.MNU: identical", or "NAME.MNU: differs"
// followed by one indented line per difference (a record count, a length
// that is not a whole number of 167-byte records, or a field with both
// values: DIR1's first). Text and Data count with the bytes beyond their
// length, so "identical" means byte for byte. A file in one directory only
// is reported as such.
//
// --ignore-unwritten leaves out the fields that a MENUS.ZNT written by the
// decompiler does not carry, so that a directory can be compared with the
// compile of its own decompile: the header's Data, Key and Flags; Data and
// Key of items of Type 0; every field but Type of items of Type 0 with an
// empty Text. Which fields these are is judged by the records of DIR1, the
// directory that was decompiled.
//
// Exit code: 0 when every file is identical, 1 when any is not, 2 for a
// usage error or a directory that cannot be read.
//
// The record layout (167 bytes, little-endian): Type at 0, Sec at 1 (signed
// 16-bit), Flags A to D at 3 to 6, Text at 7 (length byte and 75 bytes), Key
// at 83, Data at 84 (length byte and 80 bytes), Fg at 165, Bg at 166.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/escaped_bytes.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordSize = 167;

struct FieldSpan {
  const char* Name;
  std::size_t Offset;
  std::size_t Size;
  enum Kind { kUnsigned, kSigned, kFlags, kText, kKey } Format;
};

constexpr FieldSpan kFields[] = {
    {"Type", 0, 1, FieldSpan::kUnsigned}, {"Sec", 1, 2, FieldSpan::kSigned},
    {"Flags", 3, 4, FieldSpan::kFlags},   {"Text", 7, 76, FieldSpan::kText},
    {"Key", 83, 1, FieldSpan::kKey},      {"Data", 84, 81, FieldSpan::kText},
    {"Fg", 165, 1, FieldSpan::kUnsigned}, {"Bg", 166, 1, FieldSpan::kUnsigned},
};

std::uint8_t ByteAt(std::string_view record, std::size_t offset) {
  return static_cast<std::uint8_t>(record[offset]);
}

// The bytes between two `quote` characters, escaped so that every byte can
// be read. Built by appending only: g++ 12 at -O2 warns falsely (restrict)
// about a literal prepended to a temporary string.
std::string Shown(std::string_view bytes, char quote) {
  std::string text(1, quote);
  zent::AppendEscapedBytes(text, bytes, "\"\\");
  text += quote;
  return text;
}

std::string FlagSetText(std::uint8_t byte) {
  std::string text(8, '-');
  for (std::size_t bit = 0; bit < 8; ++bit) {
    if ((byte >> bit) & 1) text[bit] = 'X';
  }
  return text;
}

// The value of a field as the operator reads it. A text whose bytes beyond
// its length are not zero says so, so that two values that print alike but
// differ in those bytes can be told apart.
std::string FieldValue(std::string_view record, const FieldSpan& field) {
  switch (field.Format) {
    case FieldSpan::kUnsigned:
      return std::to_string(ByteAt(record, field.Offset));
    case FieldSpan::kSigned:
      return std::to_string(static_cast<std::int16_t>(ByteAt(record, field.Offset) |
                                                      (ByteAt(record, field.Offset + 1) << 8)));
    case FieldSpan::kFlags: {
      std::string text;
      for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) text += ' ';
        text += FlagSetText(ByteAt(record, field.Offset + i));
      }
      return text;
    }
    case FieldSpan::kKey:
      return Shown(record.substr(field.Offset, 1), '\'');
    case FieldSpan::kText: {
      std::size_t room = field.Size - 1;
      std::size_t length = ByteAt(record, field.Offset);
      std::string_view chars = record.substr(field.Offset + 1, room);
      std::string text = Shown(chars.substr(0, std::min(length, room)), '"');
      if (length > room) text += " (length byte " + std::to_string(length) + ")";
      std::string_view rest = chars.substr(std::min(length, room));
      std::size_t last = rest.find_last_not_of('\0');
      if (last != std::string_view::npos) {
        text += " (then ";
        text += Shown(rest.substr(0, last + 1), '"');
        text += " beyond its length)";
      }
      return text;
    }
  }
  return "";
}

// Whether `field` of DIR1's `record` (number `index`, from 1) is one that
// the decompiler does not write.
bool Unwritten(std::string_view record, std::size_t index, const FieldSpan& field) {
  std::string_view name = field.Name;
  if (index == 1) return name == "Data" || name == "Key" || name == "Flags";
  if (ByteAt(record, 0) != 0) return false;
  if (name == "Data" || name == "Key") return true;
  return ByteAt(record, 7) == 0 && name != "Type";
}

std::string RecordLabel(std::size_t index) {
  if (index == 1) return "record 1 (header)";
  return "record " + std::to_string(index) + " (item " + std::to_string(index - 1) + ")";
}

bool ReadFile(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *bytes = content.str();
  return !in.bad();
}

std::vector<std::string> CompareFiles(std::string_view first, std::string_view second,
                                      bool ignore_unwritten) {
  std::vector<std::string> differences;
  for (auto [bytes, label] : {std::pair{first, "DIR1"}, std::pair{second, "DIR2"}}) {
    if (bytes.size() % kRecordSize != 0) {
      differences.push_back(std::string(label) + " holds " + std::to_string(bytes.size()) +
                            " bytes, not a whole number of " + std::to_string(kRecordSize) +
                            "-byte records");
    }
  }
  std::size_t first_count = first.size() / kRecordSize;
  std::size_t second_count = second.size() / kRecordSize;
  if (first_count != second_count) {
    differences.push_back(std::to_string(first_count) + " records / " +
                          std::to_string(second_count) + " records");
  }
  for (std::size_t i = 0; i < std::min(first_count, second_count); ++i) {
    std::string_view a = first.substr(i * kRecordSize, kRecordSize);
    std::string_view b = second.substr(i * kRecordSize, kRecordSize);
    for (const FieldSpan& field : kFields) {
      if (ignore_unwritten && Unwritten(a, i + 1, field)) continue;
      if (a.substr(field.Offset, field.Size) == b.substr(field.Offset, field.Size)) continue;
      differences.push_back(RecordLabel(i + 1) + " " + field.Name + ": " + FieldValue(a, field) +
                            " / " + FieldValue(b, field));
    }
  }
  return differences;
}

bool IsMenuFileName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return end == ".MNU";
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The menu files of `directory` by upper-cased name (the first in sorted
// order when several differ only in letter case); false when the directory
// cannot be read.
bool ListMenuFiles(const fs::path& directory, std::map<std::string, fs::path>* files) {
  std::error_code error;
  fs::directory_iterator it(directory, error);
  if (error) return false;
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return false;
    if (IsMenuFileName(it->path().filename().string())) entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) files->emplace(UpperCase(entry.filename().string()), entry);
  return true;
}

int Run(int argc, char** argv) {
  bool ignore_unwritten = false;
  std::vector<std::string> directories;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--ignore-unwritten") {
      ignore_unwritten = true;
    } else {
      directories.push_back(argument);
    }
  }
  if (directories.size() != 2) {
    std::cerr << "usage: menucmp [--ignore-unwritten] DIR1 DIR2\n";
    return 2;
  }
  std::map<std::string, fs::path> files[2];
  for (std::size_t d = 0; d < 2; ++d) {
    if (!ListMenuFiles(directories[d], &files[d])) {
      std::cerr << "menucmp: cannot read the directory " << directories[d] << "\n";
      return 2;
    }
  }
  std::map<std::string, std::string> shown_names;
  for (std::size_t d = 2; d-- > 0;) {
    for (const auto& [key, path] : files[d]) shown_names[key] = path.filename().string();
  }
  if (shown_names.empty()) {
    std::cout << "no menu files in either directory\n";
    return 0;
  }
  bool all_identical = true;
  for (const auto& [key, name] : shown_names) {
    auto first = files[0].find(key);
    auto second = files[1].find(key);
    if (first == files[0].end() || second == files[1].end()) {
      std::cout << name << ": only in " << (first == files[0].end() ? "DIR2" : "DIR1") << "\n";
      all_identical = false;
      continue;
    }
    std::string bytes[2];
    for (std::size_t d = 0; d < 2; ++d) {
      const fs::path& path = d == 0 ? first->second : second->second;
      if (!ReadFile(path, &bytes[d])) {
        std::cerr << "menucmp: cannot read " << path.string() << "\n";
        return 2;
      }
    }
    std::vector<std::string> differences = CompareFiles(bytes[0], bytes[1], ignore_unwritten);
    if (differences.empty()) {
      std::cout << name << ": identical\n";
      continue;
    }
    all_identical = false;
    std::cout << name << ": differs\n";
    for (const std::string& line : differences) std::cout << "  " << line << "\n";
  }
  return all_identical ? 0 : 1;
}

}  // namespace
}  // namespace zent

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as on POSIX: no line end turned into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  return zent::Run(argc, argv);
}
