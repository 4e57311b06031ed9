#include "decompiler/decompiled_source.h"

#include <gtest/gtest.h>

#include <string>

#include "common/utf8_text.h"
#include "decompiler/menu_block.h"
#include "tests/support/in_process.h"

namespace zent {
namespace {

using testing::DosLines;
using testing::Header;
using testing::Item;

// A menu block as the writer makes it, of records with every kind of field.
std::string WrittenBlock(char door_key = 'P') {
  // An '@' inside a value passes only if "@@" stands in it, so these texts and the '@' key also
  // test the writer's doubling.
  MenuRecord header = Header("Main @ menu");
  // A sign and five digits, the longest number that " Sec=" may hold.
  header.Sec = -25536;
  MenuRecord go = Item(1, "SUB", "Go @ once");
  go.Key = '@';
  go.Flags = {0x01, 0x80, 0xFF, 0x00};
  MenuRecord door = Item(7, "C:\\DOORS\\GAME.BAT", "Play");
  door.Key = door_key;
  door.Bg = 255;
  BlockText block;
  AppendHeader(block, "TOP", MenuRecordBytes(EncodeMenuRecord(header).data()));
  for (const MenuRecord& item : {go, door, Item(0, "", ""), Item(0, "", "A line")}) {
    AppendItems(block, EncodeMenuRecord(item).data(), 1, Escapes::kSearch);
  }
  AppendClosing(block, "TOP");
  return std::string(block.view());
}

TEST(DecompiledSourceTest, WhatTheWriterWritesIsTheDecompilersAndAnythingElseIsNot) {
  const std::string written = WrittenBlock();
  EXPECT_TRUE(IsDecompiledSource(written));
  // Lines are judged one by one, so several blocks in a row pass as well.
  EXPECT_TRUE(IsDecompiledSource(written + written));
  // Any key byte, also as UTF-8 in a source kept so: a line feed, a byte
  // beyond ASCII, a control byte.
  for (const char key : {'\n', '\x82', '\x01', '\xDB'}) {
    // Shown as a number, since a control byte would not be readable; the inner cast makes 0x82
    // appear as 130 and not as a negative value.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(key)));
    EXPECT_TRUE(IsDecompiledSource(WrittenBlock(key)));
    EXPECT_TRUE(IsDecompiledSource(Cp437TextToUtf8(WrittenBlock(key))));
  }
  // A value whose doubled '@' was cut at the field's end.
  EXPECT_TRUE(IsDecompiledSource(DosLines({"Text=" + std::string(74, 'x') + "@"})));
  // One bad line or ending is enough, even beside a complete written block.
  const struct {
    const char* name;
    std::string bytes;
  } hand_written[] = {
      {"empty", ""},
      {"a macro call", written + DosLines({"@ITEM:(1,Go,SUB)"})},
      {"a macro call in a value", DosLines({"Text=Mail@home"})},
      {"a comment of its own", DosLines({"; my menus"}) + written},
      {"a keyword in another case", DosLines({"TEXT=Main"})},
      {"a blank before a keyword", DosLines({" TYPE=1"})},
      {"a key of a single @", DosLines({" Key=@"})},
      {"a key of two characters", DosLines({" Key=ab"})},
      {"a key of two characters beyond ASCII", DosLines({" Key=\xC3\xA9\xC3\xA9"})},
      {"a number too long", DosLines({" Sec=123456"})},
      {"a type that is no number", DosLines({"TYPE=x"})},
      {"a flag line of other characters",
       DosLines({"   A=-------- B=-------- C=-------- D=----o---"})},
      {"line feeds as line ends", "MENU: TOP\nENDMENU\n"},
      {"no line end at the end", written + "ENDMENU"},
      {"a Ctrl-Z at the end", written + "\x1a"},
  };
  for (const auto& c : hand_written) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(IsDecompiledSource(c.bytes));
  }
}

}  // namespace
}  // namespace zent
