#include "decompiler/menu_block.h"

#include <cstdint>
#include <string>

#include "common/decimal_text.h"
#include "common/flag_set.h"
#include "common/text_utils.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

DecimalText Number(std::int16_t value) { return DecimalText(value); }
std::string_view Number(std::uint8_t value) { return ByteDecimalText(value); }

// `field` as it is written: itself when it holds no '@', else its escaped
// form, kept in `spare`.
std::string_view Escaped(std::string_view field, std::size_t capacity, std::string& spare) {
  if (!Contains(field, "@")) return field;
  spare = EscapeFirstAt(field, capacity);
  return spare;
}

}  // namespace

void BlockText::Grow(std::size_t length) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + length, std::size_t{1} << 16});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void AppendHeader(BlockText& block, std::string_view name, const MenuRecord& header) {
  std::string spare;
  block.Line("MENU: ", name);
  block.Line("Text=", Escaped(header.Text, kMaxTextLength, spare));
  block.Line(" HiF=", Number(header.Type));
  block.Line(" HiB=", Number(header.Sec));
  block.Line("  Fg=", Number(header.Fg));
  block.Line("  Bg=", Number(header.Bg));
  block.Line();
  block.Line("; *** START OF MENU ", name, " ***");
}

void AppendItem(BlockText& block, const MenuRecord& item) {
  if (item.Type == 0 && item.Text.empty()) {
    block.Line("TYPE=0");
    block.Line();
    return;
  }
  std::string spare;
  block.Line("TYPE=", Number(item.Type));
  block.Line("Text=", Escaped(item.Text, kMaxTextLength, spare));
  if (item.Type != 0) block.Line("Data=", Escaped(item.Data, kMaxDataLength, spare));
  block.Line(" Sec=", Number(item.Sec));
  if (item.Type != 0) {
    if (item.Key == '@') {
      block.Line(" Key=@@");
    } else {
      block.Line(" Key=", std::string_view(&item.Key, 1));
    }
  }
  block.Line("  Fg=", Number(item.Fg));
  block.Line("  Bg=", Number(item.Bg));
  block.Line("   A=", FlagSetText(item.Flags[0]), " B=", FlagSetText(item.Flags[1]),
             " C=", FlagSetText(item.Flags[2]), " D=", FlagSetText(item.Flags[3]));
  block.Line();
}

void AppendClosing(BlockText& block, std::string_view name) {
  block.Line("; *** END OF MENU ", name, " ***");
  block.Line("ENDMENU");
  block.Line();
}

}  // namespace zent
