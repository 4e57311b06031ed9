#include "tests/support/menu_tree.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

namespace zent::testing {

namespace {

constexpr std::size_t kTextAt = 7;
constexpr std::size_t kKeyAt = 83;
constexpr std::size_t kDataAt = 84;
constexpr std::size_t kFgAt = 165;
constexpr std::size_t kBgAt = 166;

std::uint8_t ByteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(bytes[offset]);
}

void PutText(std::string& record, std::size_t offset, std::string_view text, std::size_t room) {
  if (text.size() > room) throw std::invalid_argument("text longer than its field");
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

std::string GetText(std::string_view record, std::size_t offset, std::size_t room) {
  std::size_t length = std::min<std::size_t>(ByteAt(record, offset), room);
  return std::string(record.substr(offset + 1, length));
}

}  // namespace

std::string EncodeRecord(const FileRecord& record) {
  std::string bytes(kRecordBytes, '\0');
  bytes[0] = static_cast<char>(record.Type);
  auto sec = static_cast<std::uint16_t>(record.Sec);
  bytes[1] = static_cast<char>(sec & 0xFF);
  bytes[2] = static_cast<char>(sec >> 8);
  for (std::size_t i = 0; i < 4; ++i) bytes[3 + i] = static_cast<char>(record.Flags[i]);
  PutText(bytes, kTextAt, record.Text, kLongestText);
  bytes[kKeyAt] = record.Key;
  PutText(bytes, kDataAt, record.Data, kLongestData);
  bytes[kFgAt] = static_cast<char>(record.Fg);
  bytes[kBgAt] = static_cast<char>(record.Bg);
  return bytes;
}

FileRecord DecodeRecord(std::string_view bytes) {
  if (bytes.size() < kRecordBytes) throw std::invalid_argument("short record");
  FileRecord record;
  record.Type = ByteAt(bytes, 0);
  record.Sec = static_cast<std::int16_t>(ByteAt(bytes, 1) | (ByteAt(bytes, 2) << 8));
  for (std::size_t i = 0; i < 4; ++i) record.Flags[i] = ByteAt(bytes, 3 + i);
  record.Text = GetText(bytes, kTextAt, kLongestText);
  record.Key = bytes[kKeyAt];
  record.Data = GetText(bytes, kDataAt, kLongestData);
  record.Fg = ByteAt(bytes, kFgAt);
  record.Bg = ByteAt(bytes, kBgAt);
  return record;
}

std::string EncodeMenuFile(const std::vector<FileRecord>& records) {
  std::string bytes;
  for (const FileRecord& record : records) bytes += EncodeRecord(record);
  return bytes;
}

std::vector<FileRecord> DecodeMenuFile(std::string_view bytes) {
  std::vector<FileRecord> records;
  for (std::size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
    records.push_back(DecodeRecord(bytes.substr(at, kRecordBytes)));
  }
  return records;
}

std::string FlagSetText(std::uint8_t byte) {
  std::string text(8, '-');
  for (int bit = 0; bit < 8; ++bit) {
    if ((byte >> bit) & 1) text[static_cast<std::size_t>(bit)] = 'X';
  }
  return text;
}

std::string DefaultsSource(const TreeDefaults& defaults) {
  const TreeDefaults start;
  std::string text = "; defaults of this board\r\n";
  auto line = [&text](const std::string& content) { text += content + "\r\n"; };
  if (defaults.Sec != start.Sec) line("SEC=" + std::to_string(defaults.Sec));
  if (defaults.Flags != start.Flags) {
    line("A=" + FlagSetText(defaults.Flags[0]) + " B=" + FlagSetText(defaults.Flags[1]) +
         " C=" + FlagSetText(defaults.Flags[2]) + " D=" + FlagSetText(defaults.Flags[3]));
  }
  if (defaults.Text != start.Text) line("TEXT=" + defaults.Text);
  if (defaults.Key != start.Key) line(std::string("KEY=") + defaults.Key);
  if (defaults.Data != start.Data) line("DATA=" + defaults.Data);
  if (defaults.Fg != start.Fg) line("FG=" + std::to_string(defaults.Fg));
  if (defaults.Bg != start.Bg) line("BG=" + std::to_string(defaults.Bg));
  return text;
}

FileRecord AfterRoundTrip(const FileRecord& original, bool is_header,
                          const TreeDefaults& defaults) {
  FileRecord result = original;
  if (is_header) {
    result.Flags = defaults.Flags;
    result.Key = defaults.Key;
    result.Data = defaults.Data;
  } else if (original.Type == 0) {
    result.Key = defaults.Key;
    result.Data = defaults.Data;
    if (original.Text.empty()) {
      result = FileRecord{
          0,           defaults.Sec, defaults.Flags, defaults.Text, defaults.Key, defaults.Data,
          defaults.Fg, defaults.Bg};
    }
  }
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::vector<std::string> ReachableMenus(const MenuTree& tree) {
  std::map<std::string, const TreeMenu*> by_name;
  for (const TreeMenu& menu : tree.Menus) by_name.emplace(menu.Name, &menu);
  std::set<std::string> reached;
  std::vector<std::string> pending = {"TOP"};
  while (!pending.empty()) {
    std::string name = pending.back();
    pending.pop_back();
    auto found = by_name.find(name);
    if (found == by_name.end() || !reached.insert(name).second) continue;
    const std::vector<FileRecord>& records = found->second->Records;
    for (std::size_t i = 1; i < records.size(); ++i) {
      if (records[i].Type == 1 || records[i].Type == 2)
        pending.push_back(UpperCase(records[i].Data));
    }
  }
  return {reached.begin(), reached.end()};
}

std::string Literal(std::string_view bytes) {
  static const char kOctal[] = "01234567";
  std::string text = "\"";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte >= 32 && byte < 127) {
      text += c;
    } else {
      text += '\\';
      text += kOctal[byte >> 6];
      text += kOctal[(byte >> 3) & 7];
      text += kOctal[byte & 7];
    }
  }
  return text + "\"";
}

namespace {

std::string KeyLiteral(char key) {
  if (key == '\'') return "'\\''";
  std::string text = Literal(std::string_view(&key, 1));
  if (text == "\"\\\"\"") return "'\"'";
  return "'" + text.substr(1, text.size() - 2) + "'";
}

std::string FlagsText(const std::array<std::uint8_t, 4>& flags) {
  return FlagSetText(flags[0]) + " " + FlagSetText(flags[1]) + " " + FlagSetText(flags[2]) + " " +
         FlagSetText(flags[3]);
}

std::string FlagsCode(const std::array<std::uint8_t, 4>& flags) {
  return "{" + std::to_string(flags[0]) + ", " + std::to_string(flags[1]) + ", " +
         std::to_string(flags[2]) + ", " + std::to_string(flags[3]) + "}";
}

}  // namespace

std::vector<std::string> RecordDifferences(const FileRecord& expected, const FileRecord& actual) {
  std::vector<std::string> lines;
  auto differ = [&lines](const char* field, const std::string& want, const std::string& got) {
    if (want != got) lines.push_back(std::string(field) + ": " + want + " / " + got);
  };
  differ("Type", std::to_string(expected.Type), std::to_string(actual.Type));
  differ("Sec", std::to_string(expected.Sec), std::to_string(actual.Sec));
  differ("Flags", FlagsText(expected.Flags), FlagsText(actual.Flags));
  differ("Text", Literal(expected.Text), Literal(actual.Text));
  differ("Key", KeyLiteral(expected.Key), KeyLiteral(actual.Key));
  differ("Data", Literal(expected.Data), Literal(actual.Data));
  differ("Fg", std::to_string(expected.Fg), std::to_string(actual.Fg));
  differ("Bg", std::to_string(expected.Bg), std::to_string(actual.Bg));
  return lines;
}

std::string TreeAsCode(const MenuTree& tree) {
  auto record_code = [](const FileRecord& r) {
    return "{" + std::to_string(r.Type) + ", " + std::to_string(r.Sec) + ", " + FlagsCode(r.Flags) +
           ", " + Literal(r.Text) + "s, " + KeyLiteral(r.Key) + ", " + Literal(r.Data) + "s, " +
           std::to_string(r.Fg) + ", " + std::to_string(r.Bg) + "}";
  };
  const TreeDefaults& d = tree.Defaults;
  std::string code = "MenuTree tree;\n";
  code += "tree.MenuPath = " + Literal(tree.MenuPath) + ";\n";
  code += "tree.Defaults = {" + std::to_string(d.Sec) + ", " + FlagsCode(d.Flags) + ", " +
          Literal(d.Text) + "s, " + KeyLiteral(d.Key) + ", " + Literal(d.Data) + "s, " +
          std::to_string(d.Fg) + ", " + std::to_string(d.Bg) + "};\n";
  code += "tree.Menus = {\n";
  for (const TreeMenu& menu : tree.Menus) {
    code += "    {" + Literal(menu.Name) + ",\n     {\n";
    for (const FileRecord& record : menu.Records) code += "         " + record_code(record) + ",\n";
    code += "     }},\n";
  }
  return code + "};\n";
}

std::uint64_t Random::Next() {
  State += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = State;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t Random::Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

bool Random::Chance(std::uint32_t percent) { return Below(100) < percent; }

namespace {

// Menu names: 1 to 8 characters from A-Z, 0-9 and a few symbols that DOS
// allows in file names. Kept away from:
// - more than 8 characters: the compiler cuts NAME.MNU to 12 characters, so
//   a longer name loses the end of ".MNU" and its menu comes back in a file
//   of another name (and the decompiler's list of written menus need only
//   tell names apart by their first 8 characters);
// - blanks: the compiler removes them from the MENU: line's name;
// - "@": the decompiler looks a menu up under its escaped name, with the
//   first "@" doubled (a limit of its own, tested separately);
// - '/', '\', ':' and '.': path and drive separators or the extension dot on
//   one host or the other, so the name would not be one file in MenuPath;
// - control bytes: not a file name on either host, and CR and Ctrl-Z end a
//   line or the file;
// - lower case: the decompiler upper-cases the name it follows, and the
//   compiler upper-cases the file it writes, so every menu file has an
//   upper-case name; links use either case.
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$!#&";

std::string RandomName(Random& random) {
  std::string name;
  std::uint32_t length = 1 + random.Below(8);
  for (std::uint32_t i = 0; i < length; ++i) {
    name += kNameCharacters[random.Below(static_cast<std::uint32_t>(kNameCharacters.size()))];
  }
  return name;
}

std::string RandomCase(Random& random, std::string_view name) {
  std::string result(name);
  if (!random.Chance(30)) return result;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z' && random.Chance(50)) c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool LineCarries(char c) { return c != '\r' && c != '\x1A'; }

char AnyByte(Random& random) { return static_cast<char>(random.Below(256)); }

char LineByte(Random& random) {
  for (;;) {
    char c = AnyByte(random);
    if (LineCarries(c)) return c;
  }
}

std::string Repeat(Random& random, std::uint32_t most, char (*pick)(Random&)) {
  std::string text;
  std::uint32_t count = 1 + random.Below(most);
  for (std::uint32_t i = 0; i < count; ++i) text += pick(random);
  return text;
}

char PrintableByte(Random& random) { return static_cast<char>(32 + random.Below(95)); }
char HighByte(Random& random) { return static_cast<char>(128 + random.Below(128)); }
char BoxByte(Random& random) {
  static constexpr std::string_view kBox = "\xB0\xB1\xB2\xB3\xBA\xBB\xBC\xC4\xC8\xC9\xCD\xDB\xDF";
  return random.Chance(40) ? ' ' : kBox[random.Below(static_cast<std::uint32_t>(kBox.size()))];
}
char Blank(Random& random) { return random.Chance(70) ? ' ' : '\t'; }
char ControlByte(Random& random) {
  static constexpr std::string_view kControl("\0\t\n\x01\x0B\x0C\x1B\x7F\xFF", 9);
  return kControl[random.Below(static_cast<std::uint32_t>(kControl.size()))];
}

// One piece of a text value: the kinds of content that menus hold and that
// the source format treats specially.
std::string Fragment(Random& random) {
  static const char* const kKeywordTexts[] = {
      "SEC=5",
      "A=X",
      "TYPE=1",
      "type=2",
      "KEY=Q",
      "HIF=3",
      " HiB=4",
      "MENU:X",
      "ENDMENU",
      "END MENU",
      "Text=",
      "Data=x",
      "; no comment",
      "$0",
      "$1 ($0)",
      "(a,b)",
      "FG=7 BG=1",
      "A=XXXXXXXX B=-------- C=-------- D=--------",
      "@ITEM:(1,Go,NEXT)",
      "MACRO:M",
      "ENDMAC",
      "Fg=",
      "=",
      "==",
  };
  static const char* const kAtTexts[] = {"@", "@@", "@@@", "a@b", "@x@y@", "me@home", "@@@@"};
  switch (random.Below(8)) {
    case 0:
      return Repeat(random, 12, PrintableByte);
    case 1:
      return Repeat(random, 16, BoxByte);
    case 2:
      return Repeat(random, 4, Blank);
    case 3:
      return kAtTexts[random.Below(std::size(kAtTexts))];
    case 4:
      return kKeywordTexts[random.Below(std::size(kKeywordTexts))];
    case 5:
      return Repeat(random, 20, LineByte);
    case 6:
      return Repeat(random, 10, HighByte);
    default:
      return Repeat(random, 3, ControlByte);
  }
}

// A value for a field that the decompiler writes: any bytes a line carries,
// at most `room` of them, and at most `room` - 1 when it holds "@", so that
// the doubled first "@" still fits.
std::string WrittenText(Random& random, std::size_t room) {
  std::uint32_t style = random.Below(100);
  if (style < 10) return "";
  std::string text;
  if (style < 20) {
    while (text.size() < room) text += Fragment(random);
    std::replace(text.begin(), text.end(), '@', '#');
  } else {
    if (random.Chance(25)) text += Repeat(random, 3, Blank);
    std::uint32_t pieces = 1 + random.Below(4);
    for (std::uint32_t i = 0; i < pieces; ++i) text += Fragment(random);
    if (random.Chance(25)) text += Repeat(random, 3, Blank);
  }
  text.resize(std::min(text.size(), room));
  if (text.size() == room && text.find('@') != std::string::npos) text.resize(room - 1);
  return text;
}

// A value for a field that the decompiler does not write: anything at all.
std::string UnwrittenText(Random& random, std::size_t room) {
  if (random.Chance(30)) return "";
  if (random.Chance(30)) return WrittenText(random, room);
  std::string text;
  std::uint32_t length = random.Below(static_cast<std::uint32_t>(room) + 1);
  for (std::uint32_t i = 0; i < length; ++i) text += AnyByte(random);
  return text;
}

std::int16_t RandomSec(Random& random) {
  static constexpr std::int16_t kEdges[] = {-32768, -32767, -25536, -1, 0, 1, 10, 32767};
  if (random.Chance(35)) return kEdges[random.Below(std::size(kEdges))];
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(random.Below(65536)));
}

std::uint8_t RandomByte(Random& random) {
  static constexpr std::uint8_t kEdges[] = {0, 1, 2, 7, 15, 127, 128, 254, 255};
  if (random.Chance(30)) return kEdges[random.Below(std::size(kEdges))];
  return static_cast<std::uint8_t>(random.Below(256));
}

std::array<std::uint8_t, 4> RandomFlags(Random& random) {
  return {RandomByte(random), RandomByte(random), RandomByte(random), RandomByte(random)};
}

char WrittenKey(Random& random) {
  if (random.Chance(20)) return '@';
  if (random.Chance(10)) return ' ';
  return LineByte(random);
}

FileRecord RandomHeader(Random& random) {
  FileRecord header;
  header.Type = RandomByte(random);
  header.Sec = RandomSec(random);
  header.Flags = RandomFlags(random);
  header.Text = WrittenText(random, kLongestText);
  header.Key = AnyByte(random);
  header.Data = UnwrittenText(random, kLongestData);
  header.Fg = RandomByte(random);
  header.Bg = RandomByte(random);
  return header;
}

FileRecord RandomItem(Random& random, const std::vector<std::string>& names,
                      const std::vector<std::string>& missing) {
  FileRecord item;
  std::uint32_t kind = random.Below(100);
  item.Type = kind < 20 ? 1 : kind < 35 ? 2 : kind < 55 ? 0 : RandomByte(random);
  item.Sec = RandomSec(random);
  item.Flags = RandomFlags(random);
  item.Fg = RandomByte(random);
  item.Bg = RandomByte(random);
  if (item.Type == 1 || item.Type == 2) {
    const std::vector<std::string>& pool = random.Chance(25) || names.empty() ? missing : names;
    item.Data = RandomCase(random, pool[random.Below(static_cast<std::uint32_t>(pool.size()))]);
    item.Text = WrittenText(random, kLongestText);
    item.Key = WrittenKey(random);
  } else if (item.Type == 0) {
    item.Text = random.Chance(50) ? "" : WrittenText(random, kLongestText);
    item.Data = UnwrittenText(random, kLongestData);
    item.Key = AnyByte(random);
  } else {
    item.Text = WrittenText(random, kLongestText);
    item.Data = WrittenText(random, kLongestData);
    item.Key = WrittenKey(random);
  }
  return item;
}

TreeDefaults RandomDefaults(Random& random) {
  TreeDefaults defaults;
  if (random.Chance(30)) return defaults;
  // DEFAULTS.ZNT has no "@" escape, so its texts need only fit a line.
  if (random.Chance(50)) defaults.Sec = RandomSec(random);
  if (random.Chance(50)) defaults.Flags = RandomFlags(random);
  if (random.Chance(50)) defaults.Text = WrittenText(random, kLongestText);
  if (random.Chance(50)) defaults.Key = LineByte(random);
  if (random.Chance(50)) defaults.Data = WrittenText(random, kLongestData);
  if (random.Chance(50)) defaults.Fg = RandomByte(random);
  if (random.Chance(50)) defaults.Bg = RandomByte(random);
  return defaults;
}

}  // namespace

// A tree of 1 to 7 menus, TOP first, each with up to 8 items (now and then
// up to 99, the most that the compiler's table holds). Items of Type 1 and 2
// lead to menus of the tree (TOP and the menu itself included, so there are
// cycles and shared submenus) or to missing menus; some menus are reached
// by no item. Field values that the decompiler writes hold any byte but CR
// and Ctrl-Z, and a Text (Data) holding "@" has at most 74 (79) characters;
// fields it does not write hold anything. The menu path is "MENUS/",
// "MENUS\" or empty.
MenuTree GenerateTree(std::uint64_t seed) {
  Random random{seed};
  MenuTree tree;
  std::uint32_t path = random.Below(10);
  tree.MenuPath = path < 6 ? "MENUS/" : path < 8 ? "MENUS\\" : "";
  tree.Defaults = RandomDefaults(random);

  std::set<std::string> used = {"TOP"};
  auto fresh_name = [&random, &used] {
    for (;;) {
      std::string name = RandomName(random);
      if (used.insert(name).second) return name;
    }
  };
  std::vector<std::string> names = {"TOP"};
  std::uint32_t menu_count = 1 + random.Below(7);
  while (names.size() < menu_count) names.push_back(fresh_name());
  std::vector<std::string> missing;
  std::uint32_t missing_count = 1 + random.Below(3);
  while (missing.size() < missing_count) missing.push_back(fresh_name());

  for (const std::string& name : names) {
    TreeMenu menu{name, {RandomHeader(random)}};
    std::uint32_t items = random.Chance(3) ? 30 + random.Below(70) : random.Below(9);
    for (std::uint32_t i = 0; i < items; ++i)
      menu.Records.push_back(RandomItem(random, names, missing));
    tree.Menus.push_back(std::move(menu));
  }
  return tree;
}

std::vector<MenuTree> ShrinkCandidates(const MenuTree& tree) {
  std::vector<MenuTree> candidates;
  for (std::size_t m = tree.Menus.size(); m-- > 1;) {
    MenuTree smaller = tree;
    smaller.Menus.erase(smaller.Menus.begin() + static_cast<std::ptrdiff_t>(m));
    candidates.push_back(std::move(smaller));
  }
  for (std::size_t m = 0; m < tree.Menus.size(); ++m) {
    for (std::size_t r = tree.Menus[m].Records.size(); r-- > 1;) {
      MenuTree smaller = tree;
      auto& records = smaller.Menus[m].Records;
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(r));
      candidates.push_back(std::move(smaller));
    }
  }
  if (tree.Defaults != TreeDefaults{}) {
    MenuTree plain = tree;
    plain.Defaults = TreeDefaults{};
    candidates.push_back(std::move(plain));
  }
  if (tree.MenuPath != "MENUS/") {
    MenuTree plain = tree;
    plain.MenuPath = "MENUS/";
    candidates.push_back(std::move(plain));
  }
  // Field by field: texts emptied or halved, numbers and flags zero, keys a
  // plain letter. The Data of a link stays, so the links stay as they were.
  for (std::size_t m = 0; m < tree.Menus.size(); ++m) {
    for (std::size_t r = 0; r < tree.Menus[m].Records.size(); ++r) {
      const FileRecord& record = tree.Menus[m].Records[r];
      bool link = r > 0 && (record.Type == 1 || record.Type == 2);
      std::vector<FileRecord> variants;
      auto variant = [&variants, &record](auto change) {
        FileRecord changed = record;
        change(changed);
        if (!(changed == record)) variants.push_back(changed);
      };
      variant([](FileRecord& f) { f.Text.clear(); });
      variant([](FileRecord& f) { f.Text.resize(f.Text.size() / 2); });
      if (!link) {
        variant([](FileRecord& f) { f.Data.clear(); });
        variant([](FileRecord& f) { f.Data.resize(f.Data.size() / 2); });
      }
      variant([](FileRecord& f) { f.Sec = 0; });
      variant([](FileRecord& f) { f.Flags = {0, 0, 0, 0}; });
      variant([](FileRecord& f) { f.Key = 'K'; });
      variant([](FileRecord& f) { f.Fg = 0; });
      variant([](FileRecord& f) { f.Bg = 0; });
      if (r == 0) variant([](FileRecord& f) { f.Type = 0; });
      for (FileRecord& changed : variants) {
        MenuTree smaller = tree;
        smaller.Menus[m].Records[r] = std::move(changed);
        candidates.push_back(std::move(smaller));
      }
    }
  }
  return candidates;
}

}  // namespace zent::testing
