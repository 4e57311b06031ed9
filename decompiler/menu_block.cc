#include "decompiler/menu_block.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/decimal_text.h"
#include "common/flag_set.h"
#include "common/text_utils.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

// The writers below put their lines straight into room made for the longest
// group they can write, so that a line costs its copies and nothing else.

template <std::size_t N>
char* Put(char* at, const char (&literal)[N]) {
  std::memcpy(at, literal, N - 1);
  return at + N - 1;
}

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* EndLine(char* at) {
  at[0] = '\r';
  at[1] = '\n';
  return at + 2;
}

// The decimal texts of 0 .. 999, four bytes each so that one is put by a
// single store of four bytes: the room of a group holds the spare ones,
// which the next piece overwrites.
struct SmallNumberTexts {
  char text[1000][4];
  std::uint8_t size[1000];
};
constexpr SmallNumberTexts kSmallNumberTexts = [] {
  SmallNumberTexts texts{};
  for (unsigned value = 0; value < 1000; ++value) {
    const char digits[3] = {static_cast<char>('0' + value / 100),
                            static_cast<char>('0' + value / 10 % 10),
                            static_cast<char>('0' + value % 10)};
    const unsigned skip = value >= 100 ? 0 : value >= 10 ? 1 : 2;
    for (unsigned k = skip; k < 3; ++k) texts.text[value][k - skip] = digits[k];
    texts.size[value] = static_cast<std::uint8_t>(3 - skip);
  }
  return texts;
}();

char* PutNumber(char* at, unsigned value) {
  std::memcpy(at, kSmallNumberTexts.text[value], 4);
  return at + kSmallNumberTexts.size[value];
}
char* PutNumber(char* at, std::uint8_t value) { return PutNumber(at, unsigned{value}); }
// A number outside 0 .. 999: rare, so kept out of the writers' way.
[[gnu::noinline]] char* PutLargeNumber(char* at, std::int16_t value) {
  return Put(at, DecimalText(value).view());
}
inline char* PutNumber(char* at, std::int16_t value) {
  if (value >= 0 && value < 1000) return PutNumber(at, static_cast<unsigned>(value));
  return PutLargeNumber(at, value);
}

// `field` with its first '@' doubled, no longer than `capacity`: rare, so
// kept out of the writers' way.
[[gnu::noinline]] char* PutWithEscape(char* at, std::string_view field, std::size_t capacity) {
  return Put(at, std::string_view(EscapeFirstAt(field, capacity)));
}

// A field of a record (`field` views its characters, whose whole `Capacity`
// lies at field.data()) as it is written: itself when it holds no '@' (or
// `escapes` says that none can be there), else its escaped form, which is
// no longer than the capacity. The field is put by a copy of the capacity's
// known length; the spare bytes lie in the room of the group, which the
// next piece overwrites.
template <std::size_t Capacity>
char* PutEscaped(char* at, std::string_view field, Escapes escapes) {
  if (escapes == Escapes::kSearch && std::memchr(field.data(), '@', field.size()) != nullptr) {
    return PutWithEscape(at, field, Capacity);
  }
  std::memcpy(at, field.data(), Capacity);
  return at + field.size();
}

// The longest texts of the fields: a signed 16-bit number, a byte.
constexpr std::size_t kMaxSecLength = 6;
constexpr std::size_t kMaxByteLength = 3;
constexpr std::size_t kLineEnd = 2;
constexpr std::size_t kFlagLineLength = 46;
constexpr std::size_t kMaxItemLength =
    (5 + kMaxByteLength + kLineEnd) + (5 + kMaxTextLength + kLineEnd) +
    (5 + kMaxDataLength + kLineEnd) + (5 + kMaxSecLength + kLineEnd) + (5 + 2 + kLineEnd) +
    2 * (5 + kMaxByteLength + kLineEnd) + (kFlagLineLength + kLineEnd) + kLineEnd;

}  // namespace

void BlockText::Grow(std::size_t length) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + length, std::size_t{1} << 16});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void AppendHeader(BlockText& block, std::string_view name, MenuRecordBytes header,
                  Escapes escapes) {
  const std::size_t most =
      2 * name.size() + 6 + 5 + kMaxTextLength + 4 * (5 + kMaxSecLength) + 20 + 4 + 8 * kLineEnd;
  char* at = block.Room(most);
  at = EndLine(Put(Put(at, "MENU: "), name));
  at = EndLine(PutEscaped<kMaxTextLength>(Put(at, "Text="), header.Text(), escapes));
  at = EndLine(PutNumber(Put(at, " HiF="), header.Type()));
  at = EndLine(PutNumber(Put(at, " HiB="), header.Sec()));
  at = EndLine(PutNumber(Put(at, "  Fg="), header.Fg()));
  at = EndLine(PutNumber(Put(at, "  Bg="), header.Bg()));
  at = EndLine(at);
  at = EndLine(Put(Put(Put(at, "; *** START OF MENU "), name), " ***"));
  block.Commit(at);
}

namespace {

// A line end and the label of the next line, seven bytes, put by one store
// of eight: the spare byte lies in the room of the group.
char* PutLineEndAnd(char* at, const char (&label)[8]) {
  std::memcpy(at, label, 8);
  return at + 7;
}

// The end of an item from its flag line on: the line with the four sets
// in place of the dashes, its line end and the blank line.
constexpr char kFlagLineTemplate[] = "\r\n   A=-------- B=-------- C=-------- D=--------\r\n\r\n";
constexpr std::size_t kFlagLineEnd = sizeof kFlagLineTemplate - 1;

// The group of `item` at `at`, which has room for kMaxItemLength bytes;
// returns its end. Made once for each kind of escapes, in the loop that
// calls it.
template <Escapes escapes>
[[gnu::always_inline]] inline char* PutItem(char* at, MenuRecordBytes item) {
  const std::uint8_t type = item.Type();
  const std::string_view text = item.Text();
  if (type == 0 && text.empty()) {
    std::memcpy(at, "TYPE=0\r\n\r\n", 10);
    return at + 10;
  }
  std::memcpy(at, "TYPE=\0\0", 8);
  at = PutNumber(at + 5, type);
  at = PutEscaped<kMaxTextLength>(PutLineEndAnd(at, "\r\nText="), text, escapes);
  if (type != 0) {
    at = PutEscaped<kMaxDataLength>(PutLineEndAnd(at, "\r\nData="), item.Data(), escapes);
  }
  at = PutNumber(PutLineEndAnd(at, "\r\n Sec="), item.Sec());
  if (type != 0) {
    const char key = item.Key();
    at = PutLineEndAnd(at, "\r\n Key=");
    *at++ = key;
    if (key == '@') *at++ = '@';
  }
  at = PutNumber(PutLineEndAnd(at, "\r\n  Fg="), item.Fg());
  at = PutNumber(PutLineEndAnd(at, "\r\n  Bg="), item.Bg());
  std::memcpy(at, kFlagLineTemplate, kFlagLineEnd);
  for (std::size_t set = 0; set < 4; ++set) {
    std::memcpy(at + 7 + 11 * set, FlagSetText(item.Flags(set)).data(), kFlagSetLength);
  }
  return at + kFlagLineEnd;
}

template <Escapes escapes>
char* PutItems(char* at, const char* records, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    at = PutItem<escapes>(at, MenuRecordBytes(records + i * kMenuRecordSize));
  }
  return at;
}

}  // namespace

void AppendItems(BlockText& block, const char* records, std::size_t count, Escapes escapes) {
  char* at = block.Room(count * kMaxItemLength);
  block.Commit(escapes == Escapes::kNone ? PutItems<Escapes::kNone>(at, records, count)
                                         : PutItems<Escapes::kSearch>(at, records, count));
}

void AppendClosing(BlockText& block, std::string_view name) {
  block.Line("; *** END OF MENU ", name, " ***");
  block.Line("ENDMENU");
  block.Line();
}

}  // namespace zent
