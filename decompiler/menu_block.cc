#include "decompiler/menu_block.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/decimal_text.h"
#include "common/flag_set.h"
#include "decompiler/menu_loader.h"

namespace zent {
namespace {

void Line(std::string& block, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) block += piece;
  block += "\r\n";
}

// A Text or Data field as it is written: its first '@' doubled, no longer
// than `capacity`.
void Field(std::string& block, std::string_view label, std::string_view field,
           std::size_t capacity) {
  block += label;
  if (field.find('@') == std::string_view::npos) {
    block += field;
  } else {
    block += EscapeFirstAt(field, capacity);
  }
  block += "\r\n";
}

void Number(std::string& block, std::string_view label, int value) {
  Line(block, {label, DecimalText(value)});
}

}  // namespace

void AppendHeader(std::string& block, std::string_view name, MenuRecordBytes header) {
  Line(block, {"MENU: ", name});
  Field(block, "Text=", header.Text(), kMaxTextLength);
  Number(block, " HiF=", header.Type());
  Number(block, " HiB=", header.Sec());
  Number(block, "  Fg=", header.Fg());
  Number(block, "  Bg=", header.Bg());
  Line(block, {});
  Line(block, {"; *** START OF MENU ", name, " ***"});
}

void AppendItem(std::string& block, MenuRecordBytes item) {
  const std::uint8_t type = item.Type();
  if (type == 0 && item.Text().empty()) {
    Line(block, {"TYPE=0"});
    Line(block, {});
    return;
  }
  Number(block, "TYPE=", type);
  Field(block, "Text=", item.Text(), kMaxTextLength);
  if (type != 0) Field(block, "Data=", item.Data(), kMaxDataLength);
  Number(block, " Sec=", item.Sec());
  if (type != 0) {
    const char key = item.Key();
    Line(block, {" Key=", std::string_view(&key, 1), key == '@' ? "@" : ""});
  }
  Number(block, "  Fg=", item.Fg());
  Number(block, "  Bg=", item.Bg());
  Line(block, {"   A=", FlagSetText(item.Flags(0)), " B=", FlagSetText(item.Flags(1)),
               " C=", FlagSetText(item.Flags(2)), " D=", FlagSetText(item.Flags(3))});
  Line(block, {});
}

void AppendClosing(std::string& block, std::string_view name) {
  Line(block, {"; *** END OF MENU ", name, " ***"});
  Line(block, {"ENDMENU"});
  Line(block, {});
}

}  // namespace zent
