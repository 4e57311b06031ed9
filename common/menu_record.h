// The records of the QuickBBS menu file NAME.MNU and of CONFIG.BBS, as far as
// the programs use them: their fields at their offsets, encoded and decoded
// byte by byte, never by copying a struct.
#ifndef ZENT_COMMON_MENU_RECORD_H_
#define ZENT_COMMON_MENU_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/file_session.h"
#include "common/short_string.h"

namespace zent {

inline constexpr std::size_t kMaxTextLength = 75;
inline constexpr std::size_t kMaxDataLength = 80;

inline constexpr std::size_t kTypeOffset = 0;
inline constexpr std::size_t kSecOffset = kTypeOffset + 1;
inline constexpr std::size_t kFlagsOffset = kSecOffset + 2;
inline constexpr std::size_t kTextOffset = kFlagsOffset + 4;
inline constexpr std::size_t kKeyOffset = kTextOffset + 1 + kMaxTextLength;
inline constexpr std::size_t kDataOffset = kKeyOffset + 1;
inline constexpr std::size_t kFgOffset = kDataOffset + 1 + kMaxDataLength;
inline constexpr std::size_t kBgOffset = kFgOffset + 1;
inline constexpr std::size_t kMenuRecordSize = kBgOffset + 1;
static_assert(kKeyOffset == 83 && kDataOffset == 84 && kFgOffset == 165);
static_assert(kMenuRecordSize == 167);

// CONFIG.BBS: records of 9711 bytes, of which only the first is read and of
// it only MenuPath: length byte at offset 355, characters from 356.
inline constexpr std::size_t kBbsConfigSize = 9711;
inline constexpr std::size_t kMenuPathOffset = 355;
static_assert(kMenuPathOffset + 1 + kMaxText <= kBbsConfigSize);

// MenuRecord, 167 bytes, no padding, little-endian:
//   offset   0  1  Type   unsigned; in the header: highlight foreground (HIF)
//   offset   1  2  Sec    signed 16-bit; in the header: highlight background
//   offset   3  4  Flags  sets A, B, C, D, one byte each
//   offset   7 76  Text   length byte (0..75), then 75 character bytes
//   offset  83  1  Key    one character
//   offset  84 81  Data   length byte (0..80), then 80 character bytes
//   offset 165  1  Fg     foreground colour
//   offset 166  1  Bg     background colour
// Record 1 of a menu file is the header, records 2 onward the items; the file
// is the records back to back and nothing else. Bytes beyond the length of
// Text and Data are written as zeros and ignored when read.
struct MenuRecord {
  std::uint8_t Type = 0;
  std::int16_t Sec = 0;
  std::array<std::uint8_t, 4> Flags = {0, 0, 0, 0};
  ShortString<kMaxTextLength> Text;
  char Key = ' ';
  ShortString<kMaxDataLength> Data;
  std::uint8_t Fg = 0;
  std::uint8_t Bg = 0;

  friend bool operator==(const MenuRecord&, const MenuRecord&) = default;
};

// A record where its 167 bytes lie, each field read at its offset when asked
// for: a writer of many records takes the fields it needs straight from the
// bytes read, with no record in between. The bytes must outlive the view.
class MenuRecordBytes {
 public:
  explicit MenuRecordBytes(const char* bytes) : bytes_(bytes) {}

  std::uint8_t Type() const { return Byte(kTypeOffset); }
  std::int16_t Sec() const {
    return static_cast<std::int16_t>(Byte(kSecOffset) | (Byte(kSecOffset + 1) << 8));
  }
  std::uint8_t Flags(std::size_t set) const { return Byte(kFlagsOffset + set); }
  // Text and Data, as long as their length bytes say, at most their capacity.
  std::string_view Text() const { return Field(kTextOffset, kMaxTextLength); }
  char Key() const { return bytes_[kKeyOffset]; }
  std::string_view Data() const { return Field(kDataOffset, kMaxDataLength); }
  std::uint8_t Fg() const { return Byte(kFgOffset); }
  std::uint8_t Bg() const { return Byte(kBgOffset); }

 private:
  std::uint8_t Byte(std::size_t offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }
  std::string_view Field(std::size_t offset, std::size_t capacity) const {
    const std::size_t length = Byte(offset);
    return std::string_view(bytes_ + offset + 1, length < capacity ? length : capacity);
  }

  const char* bytes_;
};

// The 167 bytes of a record.
std::string EncodeMenuRecord(const MenuRecord& record);

struct BbsConfig {
  ShortString<kMaxText> MenuPath;
};

BbsConfig DecodeBbsConfig(std::string_view record);

// Opens CONFIG.BBS in the current directory, reads its first record and
// closes it; a missing file is error 2, a short one error 100.
BbsConfig ReadBbsConfig(FileSession& files);

// The name of a menu's file: MenuPath, the name and the extension joined with
// nothing between them.
std::string MenuFilePath(std::string_view menu_path, std::string_view file_name);

}  // namespace zent

#endif  // ZENT_COMMON_MENU_RECORD_H_
