// The block of MENUS.ZNT lines that one menu is written back as: a header
// group, a group per item, a closing group, each line ended by CR LF.
//
// Text and Data are written as the records hold them with their first '@'
// doubled (EscapeFirstAt), so that the compile gives back the single '@'.
// Numbers are decimal, flag sets eight characters of '-' and 'X' (bit 0
// first), a Key of '@' is written "@@".
#ifndef ZENT_DECOMPILER_MENU_BLOCK_H_
#define ZENT_DECOMPILER_MENU_BLOCK_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/menu_record.h"

namespace zent {

// Lines back to back in one buffer that grows as needed and is used again
// for the next block. A line is copied in at once, its pieces and the CR LF,
// so a block costs a few copies of known length per line and no string
// operations.
class BlockText {
 public:
  void Clear() { size_ = 0; }
  // Takes away the first `count` bytes, moving the rest to the front.
  void Drop(std::size_t count) {
    if (count != 0 && count < size_) std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ -= count;
  }
  void Append(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  std::string_view view() const { return std::string_view(data_.get(), size_); }

  // Room for `length` more bytes: where they go. Commit(end) then keeps
  // what was written up to `end`.
  char* Room(std::size_t length) {
    if (capacity_ - size_ < length) Grow(length);
    return data_.get() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  // Appends one line made of `pieces` (texts) and its CR LF.
  template <typename... Pieces>
  void Line(const Pieces&... pieces) {
    const std::size_t length = (std::string_view(pieces).size() + ... + 2);
    if (capacity_ - size_ < length) Grow(length);
    char* at = data_.get() + size_;
    ((at = Put(at, std::string_view(pieces))), ...);
    at[0] = '\r';
    at[1] = '\n';
    size_ = static_cast<std::size_t>(at + 2 - data_.get());
  }

 private:
  static char* Put(char* at, std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
  }
  void Grow(std::size_t length);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Whether the Text and Data of a record are searched for the '@' to double:
// kNone when the caller knows that none is there (an '@' is rare in menu
// files, and one search of a whole menu's bytes costs less than one per
// field).
enum class Escapes { kSearch, kNone };

// "MENU: " + name, Text, HiF, HiB, Fg, Bg, a blank line and the START comment.
// `name` is the upper-cased menu name.
void AppendHeader(BlockText& block, std::string_view name, MenuRecordBytes header,
                  Escapes escapes = Escapes::kSearch);
// Each of the `count` item records back to back at `records`: TYPE, Text,
// Data (not for Type 0), Sec, Key (not for Type 0), Fg, Bg, the flag line
// ("   A=" and the four sets, 46 characters) and a blank line; an item of
// Type 0 with an empty Text is "TYPE=0" and a blank line only.
void AppendItems(BlockText& block, const char* records, std::size_t count, Escapes escapes);
// The END comment, ENDMENU and a blank line.
void AppendClosing(BlockText& block, std::string_view name);

}  // namespace zent

#endif  // ZENT_DECOMPILER_MENU_BLOCK_H_
