/*
 * Builds a menu record's bytes from its fields, and takes the menu path out of the configuration
 * record. Both go through one pair of helpers for length-prefixed strings at fixed offsets.
 * Reading the configuration goes from file to raw record to decoded field.
 */
#include "common/menu_record.h"

#include <algorithm>

#include "common/files.h"

namespace zent {
namespace {

// Writes no padding, so the zeros after a short text come from the caller's zero-filled buffer.
void PutString(std::string& bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<long>(offset) + 1);
}

// Caps a length byte beyond the field: 200 with capacity 75 yields 75 characters.
std::string_view GetString(std::string_view bytes, std::size_t offset, std::size_t capacity) {
  std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(bytes[offset]), capacity);
  return bytes.substr(offset + 1, length);
}

}  // namespace

std::string EncodeMenuRecord(const MenuRecord& record) {
  std::string bytes(kMenuRecordSize, '\0');
  // Unsigned, so a negative level splits into plain bytes: -2 is 0xFFFE, stored FE FF.
  auto sec = static_cast<std::uint16_t>(record.Sec);
  bytes[kTypeOffset] = static_cast<char>(record.Type);
  bytes[kSecOffset] = static_cast<char>(sec & 0xFF);
  bytes[kSecOffset + 1] = static_cast<char>(sec >> 8);
  for (std::size_t i = 0; i < record.Flags.size(); ++i) {
    bytes[kFlagsOffset + i] = static_cast<char>(record.Flags[i]);
  }
  PutString(bytes, kTextOffset, record.Text);
  bytes[kKeyOffset] = record.Key;
  PutString(bytes, kDataOffset, record.Data);
  bytes[kFgOffset] = static_cast<char>(record.Fg);
  bytes[kBgOffset] = static_cast<char>(record.Bg);
  return bytes;
}

BbsConfig DecodeBbsConfig(std::string_view record) {
  BbsConfig config;
  config.MenuPath = GetString(record, kMenuPathOffset, kMaxText);
  return config;
}

BbsConfig ReadBbsConfig(FileSession& files) {
  RecordReader file(files, "CONFIG.BBS", kBbsConfigSize);
  std::string record = file.Read();
  file.Close();
  return DecodeBbsConfig(record);
}

// The path must bring its own trailing separator: "C:\BBS" and "TOP.MNU" give "C:\BBSTOP.MNU".
std::string MenuFilePath(std::string_view menu_path, std::string_view file_name) {
  return std::string(menu_path) + std::string(file_name);
}

}  // namespace zent
