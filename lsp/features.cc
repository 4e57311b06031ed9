/*
 * Answers what an editor asks about a byte offset in a board's sources: definition, references,
 * hover, completion, outline and rename, and turns a finding into a range to mark. The answers
 * come from a BoardView, which holds what a check saw of the macros, menus and links, together
 * with the text of the sources. Definition, References, Hover and both rename calls first ask
 * TargetAt whether the offset stands on a macro name, a menu name or neither, so they agree on
 * what a place means. Rename gathers its edits through References and, for a menu, also searches
 * the macros' bodies. Nothing is kept between calls.
 */
#include "lsp/features.h"

#include <algorithm>
#include <array>
#include <functional>

#include "common/flag_set.h"
#include "common/menu_access.h"
#include "common/menu_walk.h"
#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "compiler/menu_builder.h"
#include "compiler/source_checker.h"

namespace zent::lsp {
namespace {

// A '.' or a '-' is not among these, so "MAIN-2" is one word.
constexpr std::string_view kWordStops = " \t,()=:;@$\"'";

// FindWord and KeywordAt use places found in the upper-cased text as places in the line itself, so
// they depend on the length staying the same.
std::string Upper(std::string_view text) { return CleanText(text, kToUpper); }

// The macro name of a call line, as the compile looks it up: from the code
// page 437 bytes the readers make of the editor's UTF-8, given back as UTF-8
// as the view's names are.
std::string MacroCallName(std::string_view line) {
  const std::string bytes = Utf8ToCp437(line).text;
  return Cp437TextToUtf8(Upper(CalledName(bytes)));
}

// The file name the compile gives the menu of a MENU: line, the same way.
std::string MenuFileNameOfText(std::string_view line) {
  return Cp437TextToUtf8(MenuFileNameOf(Utf8ToCp437(line).text));
}

// Both loops test for empty first, so a line of blanks gives an empty string.
std::string Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Changes only A to Z. The bytes of a UTF-8 character beyond ASCII pass through as they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// ---- Places in a source.

// The index of the line that holds `offset` (its end included), or -1.
int LineIndexAt(const SourceText& source, std::size_t offset) {
  // Finds the first line that begins after the offset and steps back one. With lines at [0, 8) and
  // [10, 20), offset 8 gives 0, offset 10 gives 1, and offset 9, inside the line end, gives -1.
  const auto& lines = source.lines;
  auto it =
      std::upper_bound(lines.begin(), lines.end(), offset,
                       [](std::size_t at, const SourceLine& line) { return at < line.begin; });
  if (it == lines.begin()) return -1;
  --it;
  return offset <= it->end ? static_cast<int>(it - lines.begin()) : -1;
}

// A part [begin, end) of line `number` (from 1); the whole line when begin
// equals end.
Location LocationInLine(const SourceText& source, std::int32_t number, std::size_t begin = 0,
                        std::size_t end = 0) {
  // A number outside the source still gives a location, the default range of the file, so callers
  // need no check of their own.
  if (number < 1 || static_cast<std::size_t>(number) > source.lines.size()) {
    return Location{source.path, Range{}};
  }
  const SourceLine& line = source.lines[static_cast<std::size_t>(number) - 1];
  // A name of no length therefore marks its whole line, which keeps something visible to point at.
  // begin and end count from the start of the line, not of the file.
  if (begin == end) {
    begin = 0;
    end = line.end - line.begin;
  }
  return Location{source.path, RangeOfBytes(source, line.begin + begin, line.begin + end)};
}

// The macro name of a call line and where it stands: between the first "@"
// and the first ":".
struct CallName {
  // Upper-cased and passed through code page 437, so it can be compared directly with the names in
  // the view.
  std::string name;
  std::size_t begin = 0;  // in the line
  std::size_t end = 0;
};
// For "@GOTO:(MAIN)" the name is GOTO at [1, 5).
std::optional<CallName> CallNameOf(std::string_view line) {
  if (!IsMacroCall(line)) return std::nullopt;
  const std::size_t at = line.find('@');
  const std::size_t colon = line.find(':');
  // A call with no ":" after its "@" is still a call, with an empty name and a place of no length
  // just after the "@".
  if (colon == std::string_view::npos || colon < at) return CallName{"", at + 1, at + 1};
  return CallName{MacroCallName(line), at + 1, colon};
}

struct Word {
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};
// The word around `at` (a place in `line`), between the signs of the
// language.
std::optional<Word> WordAt(std::string_view line, std::size_t at) {
  // Reads line[k] unchecked, so both loops below test their bound before they call it.
  auto inside = [&](std::size_t k) { return kWordStops.find(line[k]) == std::string_view::npos; };
  // The place may be just past the word's last character, where a cursor often stands: in
  // "DATA=MAIN" places 5 to 9 all give MAIN at [5, 9), and place 4, before the "=", gives DATA.
  std::size_t begin = std::min(at, line.size());
  std::size_t end = begin;
  while (begin > 0 && inside(begin - 1)) --begin;
  while (end < line.size() && inside(end)) ++end;
  if (begin == end) return std::nullopt;
  return Word{std::string(line.substr(begin, end - begin)), begin, end};
}

// Where a name is written in a line as a whole word, ignoring case: the
// first place that `fits` accepts.
std::optional<Word> FindWord(std::string_view line, std::string_view name,
                             const std::function<bool(const Word&)>& fits = {}) {
  const std::string upper_line = Upper(line);
  const std::string upper_name = Upper(name);
  // The search moves on by one character after a refused place, so a name inside a longer word
  // does not hide a later whole one: MAIN is passed over in "MAINS" and found in "MAINS,MAIN".
  for (std::size_t at = upper_line.find(upper_name); at != std::string::npos;
       at = upper_line.find(upper_name, at + 1)) {
    const std::size_t end = at + upper_name.size();
    const bool starts = at == 0 || kWordStops.find(line[at - 1]) != std::string_view::npos;
    const bool ends = end == line.size() || kWordStops.find(line[end]) != std::string_view::npos;
    // The text is taken from the line itself and so keeps the case it is written in.
    const Word word{std::string(line.substr(at, name.size())), at, end};
    if (starts && ends && (!fits || fits(word))) return word;
  }
  return std::nullopt;
}

// Whether `word` of `line` stands where a menu's name becomes an item's
// Data: after "DATA=", or in a call's argument that its macro makes Data.
bool AtDataPlace(const BoardView& view, std::string_view line, const Word& word) {
  // All that stands right of the "=" counts, whatever the type of the item. MenuNamedBy checks
  // separately whether the line leads to a menu.
  if (StartsWithKeyword(line, "DATA=")) return word.begin > line.find('=');
  const std::size_t open = line.find('(');
  if (!IsMacroCall(line) || open == std::string_view::npos || open > word.begin) return false;
  // The number of an argument, from 0, is the number of commas between the "(" and the word: in
  // "@GOTO:(Go on,MAIN)" one comma precedes MAIN, so it is argument 1.
  const auto argument = static_cast<std::size_t>(
      std::count(line.begin() + static_cast<std::ptrdiff_t>(open),
                 line.begin() + static_cast<std::ptrdiff_t>(word.begin), ','));
  const auto it = view.menu_arguments.find(MacroCallName(line));
  // For a macro without an entry there is nothing to judge by, and each of its arguments is
  // accepted. Completions decides the other way and offers no menus there.
  return it == view.menu_arguments.end() || it->second.count(argument) != 0;
}

// Searches from the back, so that the last of several definitions with one name is found. The name
// must be in the form MacroCallName gives, as the comparison is exact. The result points into the
// view and lasts no longer than it does.
const MacroSeen* LatestMacro(const BoardView& view, std::string_view name) {
  for (auto it = view.macros.rbegin(); it != view.macros.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

// Takes the file name, such as "MAIN.MNU", not the bare menu name. A definition the check refused
// is found too, unlike in AccessText, which passes over those.
const MenuSeenView* LatestMenu(const BoardView& view, std::string_view file_name) {
  for (auto it = view.menus.rbegin(); it != view.menus.rend(); ++it) {
    if (it->file_name == file_name) return &*it;
  }
  return nullptr;
}

// The place of the name on a MENU: line or a macro header: after the ":".
Location NameAfterColon(const SourceText& source, std::int32_t number) {
  // Checked here because LineText below is given number - 1, which has to be the index of a line
  // that exists.
  if (number < 1 || static_cast<std::size_t>(number) > source.lines.size()) {
    return LocationInLine(source, number);
  }
  const std::string_view line = LineText(source, static_cast<std::size_t>(number) - 1);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return LocationInLine(source, number);
  std::size_t begin = colon + 1;
  std::size_t end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  // When only blanks follow the colon, begin equals end and LocationInLine gives the whole line.
  return LocationInLine(source, number, begin, end);
}

// ---- What the place is.

struct Target {
  // With kNothing the other fields mean nothing. Otherwise begin and end count from the start of
  // the line, and for a macro's header they run to the end of the line, blanks included.
  enum class What { kNothing, kMacro, kMenu } what = What::kNothing;
  std::string name;       // the macro's name, or the menu's file name
  std::size_t begin = 0;  // where it is written in the line
  std::size_t end = 0;
};

// The menu a word of line `index` of a source names, when the check saw the
// line lead an item there (MENUS.ZNT), or the word stands on a DATA= line or
// in a call's arguments and names a menu of MENUS.ZNT (a macro's body, whose
// lines lead nowhere by themselves).
std::optional<std::string> MenuNamedBy(const BoardView& view, SourceFile kind, std::size_t index,
                                       std::string_view line, const Word& word) {
  // The "MENU:" is put in front so that the word goes through the same naming as a menu's own
  // line, and the two file names can be compared.
  const std::string file_name = MenuFileNameOfText("MENU:" + word.text);
  // On a menu's own line the whole line gives the name, since the word at the cursor may be only a
  // part of it.
  if (kind == SourceFile::kMenus && StartsMenu(line) && word.begin > line.find(':')) {
    return MenuFileNameOfText(line);
  }
  if (!AtDataPlace(view, line, word)) return std::nullopt;
  if (kind == SourceFile::kMenus) {
    // Links carry line numbers from 1 while index counts from 0. A DATA= line counts only if a
    // link was recorded for it with this very target, so the data of an item that leads nowhere is
    // not taken for a menu.
    const auto number = static_cast<std::int32_t>(index + 1);
    for (const MenuSeenView& menu : view.menus) {
      for (const LinkSeen& link : menu.links) {
        if (link.line == number && link.target == file_name) return file_name;
      }
    }
    return std::nullopt;
  }
  // A macro's body leads nowhere by itself: a name there counts when such a
  // menu is defined.
  if (kind == SourceFile::kMacros && LatestMenu(view, file_name) != nullptr) return file_name;
  return std::nullopt;
}

// The order of the tests matters: a call's name is tried first, then a macro's header, and last
// the word at the place, which can only be a menu.
Target TargetAt(const BoardView& view, SourceFile kind, std::size_t offset) {
  Target target;
  // DEFAULTS.ZNT is left out here, so none of its places is ever a name to follow or rename.
  if (kind != SourceFile::kMenus && kind != SourceFile::kMacros) return target;
  const SourceText& source = view.Source(kind);
  const int index = LineIndexAt(source, offset);
  if (index < 0) return target;
  const std::string_view line = LineText(source, static_cast<std::size_t>(index));
  const std::size_t at = offset - source.lines[static_cast<std::size_t>(index)].begin;
  // The "@" itself and the place just before the ":" count as on the name: for "@GOTO:" these are
  // places 0 to 5.
  if (const auto call = CallNameOf(line); call && at + 1 >= call->begin && at <= call->end) {
    return Target{Target::What::kMacro, call->name, call->begin, call->end};
  }
  if (kind == SourceFile::kMacros) {
    for (const MacroSeen& macro : view.macros) {
      // On a header without a colon find gives npos, which no place exceeds, so the test fails and
      // the two lines below have a real colon to work with.
      if (macro.header_line == index + 1 && at > line.find(':')) {
        const std::size_t colon = line.find(':');
        return Target{Target::What::kMacro, macro.name, colon + 1, line.size()};
      }
    }
  }
  const auto word = WordAt(line, at);
  if (!word) return target;
  if (const auto menu = MenuNamedBy(view, kind, static_cast<std::size_t>(index), line, *word)) {
    return Target{Target::What::kMenu, *menu, word->begin, word->end};
  }
  return target;
}

// ---- Keywords.

struct KeywordInfo {
  // The keyword is in capitals and includes its "=" or ":", where it has one. KeywordAt searches
  // for it in an upper-cased line, and Hover looks up the default under the same spelling.
  std::string_view keyword;
  std::string_view what;
  // Empty when the keyword takes no value, and Hover then leaves out the line about values.
  std::string_view values;
};

// Completions offers the keywords in the order of this table.
constexpr std::array<KeywordInfo, 14> kKeywords = {{
    {"MENU:", "starts a menu; the name gives its file, NAME.MNU in the menu directory",
     "a name of up to 8 characters"},
    {"ENDMENU", "ends the menu", ""},
    {"TEXT=", "the item's text; before the first TYPE= line, the menu's own line",
     "up to 75 characters, as written"},
    {"DATA=", "the item's data; for Type 1 and 2 the name of the menu it leads to",
     "up to 80 characters, as written"},
    {"TYPE=", "starts the next item, of this type; Type 1 and 2 lead to the menu that DATA= names",
     "0 to 255"},
    {"SEC=", "the security level a caller needs for the item", "-32768 to 32767 (or $hex)"},
    {"HIF=", "on the menu's own lines: the highlight foreground colour; on an item: its Type",
     "0 to 255"},
    {"HIB=", "on the menu's own lines: the highlight background colour; on an item: its SEC",
     "-32768 to 32767"},
    {"FG=", "the foreground colour", "0 to 255 (0 to 15 on the screen)"},
    {"BG=", "the background colour", "0 to 255 (0 to 7 on the screen)"},
    {"KEY=", "the hot key of the item", "the one character after the ="},
    {"A=", "the flag sets A, B, C and D a caller needs, all four on the line",
     "eight characters each: X a flag that is needed, - one that is not"},
    {"MACRO:", "starts a macro; calls name it @NAME:(arguments), $0 to $9 stand for them",
     "a name of up to 10 characters"},
    {"ENDMAC", "ends the macro", ""},
}};

// The letter case the file mostly writes its keywords in, applied to one.
std::string InFileCase(const SourceText& source, std::string_view keyword) {
  // Counts how many keywords are written as "TEXT=", "Text=" or "text=". Other mixtures, such as
  // "tEXT=", count for none.
  int upper = 0;
  int capital = 0;
  int lower = 0;
  for (std::size_t i = 0; i < source.lines.size(); ++i) {
    const std::string_view line = LineText(source, i);
    std::size_t letters = 0;
    // The cast is needed because isalpha is undefined for a negative char, which a byte of UTF-8
    // can be.
    while (letters < line.size() && std::isalpha(static_cast<unsigned char>(line[letters]))) {
      ++letters;
    }
    // Only a run of two or more letters followed by "=" or ":" is taken for a keyword. A single
    // letter, as in "A=", would not tell capitals from a capital first letter.
    if (letters < 2 || letters >= line.size() || (line[letters] != '=' && line[letters] != ':')) {
      continue;
    }
    const std::string_view word = line.substr(0, letters);
    if (word == Upper(word)) {
      ++upper;
    } else if (word == Lower(word)) {
      ++lower;
    } else if (std::isupper(static_cast<unsigned char>(word[0])) &&
               word.substr(1) == Lower(word.substr(1))) {
      ++capital;
    }
  }
  // Capitals win a tie with either of the others, and lower case wins a tie with a capital first
  // letter: 2 lower, 2 capital and 0 upper give "text=". A file without keywords gives the
  // spelling of the table.
  if (lower > upper && lower >= capital) return Lower(keyword);
  if (capital > upper && capital > lower) {
    return std::string(keyword.substr(0, 1)) + Lower(keyword.substr(1));
  }
  return std::string(keyword);
}

// The views point at string literals in kKeywords, so they stay valid after the return.
std::vector<std::string_view> KeywordsOf(SourceFile kind) {
  std::vector<std::string_view> keywords;
  for (const KeywordInfo& info : kKeywords) {
    const bool menus_only = info.keyword == "MENU:" || info.keyword == "ENDMENU" ||
                            info.keyword == "TYPE=" || info.keyword == "HIF=" ||
                            info.keyword == "HIB=";
    const bool macros_only = info.keyword == "MACRO:" || info.keyword == "ENDMAC";
    // DEFAULTS.ZNT gets the seven keywords in neither group and MENUS.ZNT all but MACRO: and
    // ENDMAC. MACROS.ZNT gets the whole table, since a macro's body may hold the lines of a menu.
    if (kind == SourceFile::kDefaults && (menus_only || macros_only)) continue;
    if (kind == SourceFile::kMenus && macros_only) continue;
    keywords.push_back(info.keyword);
  }
  return keywords;
}

// Gives an entry of the static table, or null when the place is on no keyword.
const KeywordInfo* KeywordAt(std::string_view line, std::size_t at) {
  const std::string upper = Upper(line);
  for (const KeywordInfo& info : kKeywords) {
    const std::size_t found = upper.find(info.keyword);
    if (found == std::string::npos) continue;
    // "A=" is found inside "DATA=": only a whole keyword counts.
    if (found > 0 && std::isalpha(static_cast<unsigned char>(upper[found - 1]))) continue;
    // The sign belongs to the keyword and the value does not: on "TEXT=Hi" places 0 to 4 answer
    // and place 5 does not.
    if (at >= found && at < found + info.keyword.size()) return &info;
  }
  return nullptr;
}

// The flag sets of a line in words, when `at` stands on one of them.
std::optional<std::string> FlagSetHover(std::string_view line, std::size_t at) {
  // The text describes each set found on the line, whichever of them the place is on. on_one only
  // decides whether there is an answer at all.
  std::string text;
  bool on_one = false;
  for (const char set : std::string_view("ABCD")) {
    const std::size_t found = line.find(std::string(1, set) + "=");
    if (found == std::string_view::npos) continue;
    // substr gives fewer characters when the line ends early, and FlagSetValid then has the short
    // piece to judge.
    const std::string_view flags = line.substr(found + 2, kFlagSetLength);
    if (at >= found && at < found + 2 + flags.size()) on_one = true;
    text += "\n- set " + std::string(1, set) + ": ";
    if (!FlagSetValid(flags)) {
      text += "not a flag set (eight characters of X and -)";
      continue;
    }
    const std::uint8_t byte = FlagSetToByte(flags);
    std::string needed;
    // Bit 0 is flag 1, so for set A a byte of 5, with bits 0 and 2, reads "needs flag A1 A3".
    for (int bit = 0; bit < 8; ++bit) {
      if (byte & (1 << bit)) needed += " " + std::string(1, set) + std::to_string(bit + 1);
    }
    text += needed.empty() ? "no flag needed" : "needs flag" + needed;
  }
  if (!on_one) return std::nullopt;
  return "**flag sets**" + text;
}

// The items of the menu on lines [first, last] of MENUS.ZNT, each with the
// line that starts it: a TYPE= line, or a call whose expansion holds one.
std::vector<ItemSeen> ItemsOf(const BoardView& view, const SourceText& source, std::size_t first,
                              std::size_t last) {
  std::vector<ItemSeen> items;
  // Starts after the MENU: line. `last` is included, so it must be the index of a line that
  // exists.
  for (std::size_t i = first + 1; i <= last; ++i) {
    const std::string_view line = LineText(source, i);
    std::vector<std::string> lines;
    // Without an expand function a call stays as it is written and starts no item.
    if (IsMacroCall(line) && view.expand) {
      lines = view.expand(line);
    } else {
      lines.emplace_back(line);
    }
    for (const std::string& expanded : lines) {
      // Five is the length of "TYPE=", "TEXT=" and "DATA=" alike. The min keeps substr from
      // throwing on a shorter line.
      const std::string_view value =
          std::string_view(expanded).substr(std::min<std::size_t>(5, expanded.size()));
      if (StartsWithKeyword(expanded, "TYPE=")) {
        // The number is that of the line in MENUS.ZNT, so a call that expands to two TYPE= lines
        // gives two items with the same line. atoi makes 0 of a value that is no number.
        items.push_back(ItemSeen{static_cast<std::int32_t>(i + 1),
                                 std::atoi(std::string(value).c_str()), "", ""});
      } else if (!items.empty()) {
        // As the menu builder: a line sets the latest item, whichever line
        // (hand-written or a call's) started it.
        if (StartsWithKeyword(expanded, "TEXT=")) items.back().text = std::string(value);
        if (StartsWithKeyword(expanded, "DATA=")) items.back().data = std::string(value);
      }
    }
  }
  return items;
}

// Who can reach menu `file_name`, in words, worked out as unzent --access
// works it out from the menu files the sources would make: the walk from TOP
// through the latest definition of each name that the check did not refuse,
// the menus in the order of the walk.
std::string AccessText(const BoardView& view, std::string_view file_name) {
  // std::less<> lets the maps be searched with a string_view without making a string of it.
  std::map<std::string, const MenuSeenView*, std::less<>> latest;
  for (const MenuSeenView& menu : view.menus) {
    // Menus come in the order of the source, so a later good definition replaces an earlier one,
    // while a refused one leaves the earlier in force.
    if (!menu.bad) latest[menu.file_name] = &menu;
  }
  std::vector<const MenuSeenView*> walked;
  std::map<std::string, std::size_t, std::less<>> place;
  // Without a usable TOP nothing is walked, and each menu is answered as not reached.
  if (latest.count(kTopMenuFile) != 0) {
    WalkMenus(kTopMenuFile, {.enter =
                                 [&](std::string_view name) {
                                   const auto found = latest.find(name);
                                   if (found == latest.end()) return false;
                                   // The size before push_back is the index the menu is about to
                                   // get, so these two lines must stay in this order.
                                   place.emplace(name, walked.size());
                                   walked.push_back(found->second);
                                   return true;
                                 },
                             .links_of =
                                 [&](std::string_view name, const MenuLinkSink& link) {
                                   // The result of find is used unchecked: this relies on the walk
                                   // asking for links only of names that `enter` accepted.
                                   for (const LinkSeen& each : latest.find(name)->second->links) {
                                     link(each.target);
                                   }
                                 },
                             .refused_again = {}});
  }
  const auto here = place.find(file_name);
  if (here == place.end()) return "Not reached from TOP";
  std::vector<AccessMenu> graph(walked.size());
  for (std::size_t m = 0; m < walked.size(); ++m) {
    for (const LinkSeen& link : walked[m]->links) {
      const auto found = place.find(link.target);
      // A link to a menu that was not walked is kept, with kNoMenu, and not skipped. The links in
      // the graph thus have the same indexes as those of the menu, which step.item is used for
      // below.
      graph[m].links.push_back(
          AccessLink{found == place.end() ? kNoMenu : found->second, link.sec, link.flags});
    }
  }
  const MenuAccess access = MenuAccessOf(graph)[here->second];
  if (access.top) return "Every caller starts here";
  std::string way;
  for (const AccessStep& step : access.way) {
    const LinkSeen& link = walked[step.menu]->links[step.item];
    // The first step also writes the menu it starts from. Two steps with the keys M and F read
    // "TOP M> MAIN F> FILES".
    if (way.empty()) way = MenuNameOf(walked[step.menu]->file_name);
    way += " " + link.key + "> " + MenuNameOf(link.target);
  }
  const std::string flags = FlagSetsText(access.flags);
  return "Reached from security level " + std::to_string(access.level) +
         (flags.empty() ? std::string() : " with " + flags) + " by " + way;
}

}  // namespace

// Gives one place or none. A macro or menu defined more than once leads to its last definition.
std::vector<Location> Definition(const BoardView& view, SourceFile kind, std::size_t offset,
                                 const MenuFileLookup& menu_file) {
  const Target target = TargetAt(view, kind, offset);
  if (target.what == Target::What::kMacro) {
    if (const MacroSeen* macro = LatestMacro(view, target.name)) {
      return {NameAfterColon(view.Source(SourceFile::kMacros), macro->header_line)};
    }
  } else if (target.what == Target::What::kMenu) {
    if (const MenuSeenView* menu = LatestMenu(view, target.name)) {
      return {NameAfterColon(view.Source(SourceFile::kMenus), menu->line)};
    }
    // A menu may exist only as a file in the menu directory. The location then has the default
    // range, since no source line defines the menu. The lookup may be empty.
    if (menu_file) {
      if (const auto path = menu_file(target.name)) return {Location{*path, Range{}}};
    }
  }
  return {};
}

// Definitions come first, then the uses. For a macro the uses are the call lines of both sources.
// For a menu they are the links the check recorded, all in MENUS.ZNT, so a call whose macro names
// the menu in its body is found as well.
std::vector<Location> References(const BoardView& view, SourceFile kind, std::size_t offset,
                                 bool include_declaration) {
  const Target target = TargetAt(view, kind, offset);
  std::vector<Location> found;
  if (target.what == Target::What::kMacro) {
    if (include_declaration) {
      // Every definition of the name is listed, not only the last one, which lets a rename change
      // them together.
      for (const MacroSeen& macro : view.macros) {
        if (macro.name == target.name) {
          found.push_back(NameAfterColon(view.Source(SourceFile::kMacros), macro.header_line));
        }
      }
    }
    for (const SourceFile in : {SourceFile::kMenus, SourceFile::kMacros}) {
      const SourceText& source = view.Source(in);
      for (std::size_t i = 0; i < source.lines.size(); ++i) {
        const auto call = CallNameOf(LineText(source, i));
        if (call && call->name == target.name) {
          found.push_back(
              LocationInLine(source, static_cast<std::int32_t>(i + 1), call->begin, call->end));
        }
      }
    }
  } else if (target.what == Target::What::kMenu) {
    const SourceText& menus = view.Source(SourceFile::kMenus);
    const std::string name = MenuNameOf(target.name);
    if (include_declaration) {
      for (const MenuSeenView& menu : view.menus) {
        if (menu.file_name == target.name) found.push_back(NameAfterColon(menus, menu.line));
      }
    }
    for (const MenuSeenView& menu : view.menus) {
      for (const LinkSeen& link : menu.links) {
        // A link whose line is not in the source is passed over, because LineText is given its
        // index next.
        if (link.target != target.name || link.line < 1 ||
            static_cast<std::size_t>(link.line) > menus.lines.size()) {
          continue;
        }
        const std::string_view line = LineText(menus, static_cast<std::size_t>(link.line) - 1);
        // The name may also stand in the text of an item: in "@GOTO:(MAIN menu,MAIN)", when
        // argument 1 is the Data, the first MAIN is refused and the second one taken.
        const auto word =
            FindWord(line, name, [&](const Word& w) { return AtDataPlace(view, line, w); });
        // When the line leads to the menu without writing its name, the whole line is given.
        // RenameMenu has to tell such places from the name itself.
        found.push_back(word ? LocationInLine(menus, link.line, word->begin, word->end)
                             : LocationInLine(menus, link.line));
      }
    }
  }
  return found;
}

// A macro or menu name is answered before flag sets and keywords. Such a name always gets an
// answer, even when nothing of that name is defined. Elsewhere the result may be nothing.
std::optional<std::string> Hover(const BoardView& view, SourceFile kind, std::size_t offset) {
  const Target target = TargetAt(view, kind, offset);
  if (target.what == Target::What::kMacro) {
    const MacroSeen* macro = LatestMacro(view, target.name);
    if (macro == nullptr) return "**@" + target.name + "**: no such macro in MACROS.ZNT";
    std::string text = "**macro " + target.name + "** (MACROS.ZNT line " +
                       std::to_string(macro->header_line) + ")";
    const SourceText& source = view.Source(kind);
    const int index = LineIndexAt(source, offset);
    // Without an expand function the text ends after the line number of the macro.
    if (view.expand && index >= 0) {
      const std::string_view line = LineText(source, static_cast<std::size_t>(index));
      // A header line is no call: its body is what a call without arguments gives.
      const std::vector<std::string> lines =
          view.expand(IsMacroCall(line) ? std::string(line) : "@" + target.name + ":");
      text += "\n\nexpands to:\n\n```\n";
      for (const std::string& expanded : lines) text += expanded + "\n";
      text += "```";
    }
    return text;
  }
  if (target.what == Target::What::kMenu) {
    const MenuSeenView* menu = LatestMenu(view, target.name);
    const std::string name = MenuNameOf(target.name);
    if (menu == nullptr) return "**menu " + name + "**: not defined in MENUS.ZNT";
    return "**menu " + name + "** (MENUS.ZNT line " + std::to_string(menu->line) + ")\n\n" +
           (menu->text.empty() ? std::string("no text") : "\"" + menu->text + "\"") + ", " +
           std::to_string(menu->items) + (menu->items == 1 ? " item" : " items") + "\n\n" +
           AccessText(view, target.name);
  }
  const SourceText& source = view.Source(kind);
  const int index = LineIndexAt(source, offset);
  if (index < 0) return std::nullopt;
  const std::string_view line = LineText(source, static_cast<std::size_t>(index));
  const std::size_t at = offset - source.lines[static_cast<std::size_t>(index)].begin;
  // The flag sets go first, as they also cover the two characters of "A=", for which KeywordAt
  // would give the general text of the table.
  if (auto flags = FlagSetHover(line, at)) return flags;
  if (const KeywordInfo* info = KeywordAt(line, at)) {
    std::string text = "**" + std::string(info->keyword) + "** " + std::string(info->what);
    if (!info->values.empty()) text += "\n\nvalues: " + std::string(info->values);
    // The defaults are kept under the keyword with its sign, such as "SEC=", so the table's
    // spelling serves as the key.
    if (const auto it = view.defaults.find(std::string(info->keyword)); it != view.defaults.end()) {
      text += "\n\ndefault (DEFAULTS.ZNT): " + it->second;
    }
    return text;
  }
  return std::nullopt;
}

// Three cases are tried in turn: a macro name after "@", a menu name where Data is written, and a
// keyword at the start of a line. The first that applies gives the whole list. Names are not
// narrowed to what is already typed.
std::vector<Completion> Completions(const BoardView& view, SourceFile kind, std::size_t offset) {
  std::vector<Completion> items;
  const SourceText& source = view.Source(kind);
  const int index = LineIndexAt(source, offset);
  std::string_view before;
  // Only the text left of the offset decides. An offset on no line leaves it empty, which ends in
  // the list of keywords.
  if (index >= 0) {
    const SourceLine& line = source.lines[static_cast<std::size_t>(index)];
    before = std::string_view(*source.utf8).substr(line.begin, offset - line.begin);
  }
  const std::size_t at = before.rfind('@');
  // A macro name after "@".
  if (at != std::string_view::npos && before.find_first_of(":( ", at) == std::string_view::npos) {
    std::vector<std::string> seen;
    // From the back, so that a macro defined twice is offered once, with the line of its last
    // definition.
    for (auto it = view.macros.rbegin(); it != view.macros.rend(); ++it) {
      if (std::find(seen.begin(), seen.end(), it->name) != seen.end()) continue;
      seen.push_back(it->name);
      items.push_back({it->name, "macro, MACROS.ZNT line " + std::to_string(it->header_line),
                       Completion::Kind::kMacro});
    }
    return items;
  }
  // A menu name where the Data of an item of Type 1 or 2 is written.
  const bool data_value = StartsWithKeyword(before, "DATA=");
  bool data_argument = false;
  // The call is still being written: an open "(" without a ")" means the cursor is among the
  // arguments.
  if (kind != SourceFile::kDefaults && IsMacroCall(before) &&
      before.find('(') != std::string::npos && before.find(')') == std::string::npos) {
    const std::string macro = MacroCallName(before);
    // Commas up to the cursor give the number of the argument, counted as in AtDataPlace: after
    // "@GOTO:(Go on," it is 1.
    const auto argument = static_cast<std::size_t>(std::count(
        before.begin() + static_cast<std::ptrdiff_t>(before.find('(')), before.end(), ','));
    const auto it = view.menu_arguments.find(macro);
    data_argument = it != view.menu_arguments.end() && it->second.count(argument) != 0;
  }
  if ((data_value && kind != SourceFile::kDefaults) || data_argument) {
    std::vector<std::string> seen;
    // A menu defined more than once is offered once, with the text of its first definition.
    for (const MenuSeenView& menu : view.menus) {
      const std::string name = MenuNameOf(menu.file_name);
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      items.push_back({name, menu.text, Completion::Kind::kMenu});
    }
    return items;
  }
  // Keywords at the start of a line.
  if (before.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
      std::string_view::npos) {
    // Reached with only letters, or nothing at all, before the cursor.
    for (const std::string_view keyword : KeywordsOf(kind)) {
      std::string detail;
      for (const KeywordInfo& info : kKeywords) {
        if (info.keyword == keyword) detail = std::string(info.what);
      }
      std::string label = InFileCase(source, keyword);
      // All four sets belong on one line, so the label holds them all, with no flag needed yet.
      if (keyword == "A=") label += "-------- B=-------- C=-------- D=--------";
      items.push_back({label, detail, Completion::Kind::kKeyword});
    }
  }
  return items;
}

// Gives one symbol for each macro, or for each menu with its items as children. DEFAULTS.ZNT has
// no outline.
std::vector<Symbol> Outline(const BoardView& view, SourceFile kind) {
  std::vector<Symbol> symbols;
  if (kind != SourceFile::kMenus && kind != SourceFile::kMacros) return symbols;
  const SourceText& source = view.Source(kind);
  // Takes indexes from 0 and includes both lines, so the two must exist.
  auto whole_lines = [&](std::size_t first, std::size_t last) {
    return RangeOfBytes(source, source.lines[first].begin, source.lines[last].end);
  };
  if (kind == SourceFile::kMacros) {
    for (std::size_t m = 0; m < view.macros.size(); ++m) {
      const MacroSeen& macro = view.macros[m];
      if (macro.header_line < 1 ||
          static_cast<std::size_t>(macro.header_line) > source.lines.size()) {
        continue;
      }
      const std::size_t first = static_cast<std::size_t>(macro.header_line) - 1;
      std::size_t last = first;
      const std::size_t limit = m + 1 < view.macros.size() && view.macros[m + 1].header_line > 0
                                    ? static_cast<std::size_t>(view.macros[m + 1].header_line) - 1
                                    : source.lines.size();
      // Stops on the ENDMAC line, which is thus part of the macro. Without one the macro runs up
      // to the next header.
      while (last + 1 < limit && !IsWordIgnoringBlanksAndCase(LineText(source, last), "ENDMAC")) {
        ++last;
      }
      symbols.push_back(Symbol{macro.name,
                               "macro",
                               Symbol::Kind::kMacro,
                               whole_lines(first, last),
                               NameAfterColon(source, macro.header_line).range,
                               {}});
    }
    return symbols;
  }
  // The menus as the check built them, each up to the line that ends it.
  for (std::size_t m = 0; m < view.menus.size(); ++m) {
    const MenuSeenView& menu = view.menus[m];
    if (menu.line < 1 || static_cast<std::size_t>(menu.line) > source.lines.size()) continue;
    const std::size_t first = static_cast<std::size_t>(menu.line) - 1;
    // The next menu bounds this one only if it starts on a later line. Otherwise the search for
    // the end may run to the end of the source.
    const std::size_t limit = m + 1 < view.menus.size() && view.menus[m + 1].line > menu.line
                                  ? static_cast<std::size_t>(view.menus[m + 1].line) - 1
                                  : source.lines.size();
    std::size_t last = first;
    while (last + 1 < limit && !EndsMenu(LineText(source, last))) ++last;
    Symbol symbol{MenuNameOf(menu.file_name),
                  menu.text,
                  Symbol::Kind::kMenu,
                  whole_lines(first, last),
                  NameAfterColon(source, menu.line).range,
                  {}};
    for (const ItemSeen& item : ItemsOf(view, source, first, last)) {
      const std::size_t line = static_cast<std::size_t>(item.line) - 1;
      // An item without text is shown as the line that starts it, the TYPE= line or the call, and
      // as "item" if even that is blank.
      std::string name = item.text.empty() ? Trim(LineText(source, line)) : item.text;
      if (name.empty()) name = "item";
      std::string detail = "type " + std::to_string(item.type);
      if (!item.data.empty()) detail += ": " + item.data;
      // An item covers only the line that starts it, not the TEXT= or DATA= lines that follow.
      symbol.children.push_back(Symbol{
          name, detail, Symbol::Kind::kItem, whole_lines(line, line), whole_lines(line, line), {}});
    }
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

namespace {

// Rename of the macro `target`, at `offset` of a source of `kind`, to `upper`
// (`new_name` upper-cased).
RenameResult RenameMacro(const BoardView& view, SourceFile kind, std::size_t offset,
                         const Target& target, std::string_view new_name,
                         const std::string& upper) {
  RenameResult result;
  // A call names the macro between "@" and ":", blanks and all, and a
  // name of more than 10 characters is never found.
  if (upper.empty() || upper.size() > 10 ||
      upper.find_first_of(" \t:@(),;$") != std::string::npos ||
      std::any_of(upper.begin(), upper.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
    result.refusal = "\"" + std::string(new_name) +
                     "\" cannot name a macro: 1 to 10 characters without blanks or : @ ( ) , ; $";
    return result;
  }
  // A new name that differs only in letter case is let through, as the macro found would be the
  // one being renamed.
  if (upper != target.name && LatestMacro(view, upper) != nullptr) {
    result.refusal = "a macro " + upper + " is already defined in MACROS.ZNT";
    return result;
  }
  // A call can name a macro that does not exist, and changing the calls alone would define
  // nothing.
  if (LatestMacro(view, target.name) == nullptr) {
    result.refusal = "no macro " + target.name + " is defined in MACROS.ZNT";
    return result;
  }
  // The edits write the name as the user typed it. Its upper-cased form serves only for the
  // checks.
  for (const Location& place : References(view, kind, offset, /*include_declaration=*/true)) {
    result.changes[place.path].push_back(TextEdit{place.range, std::string(new_name)});
  }
  return result;
}

// Rename of the menu `target`, at `offset` of a source of `kind`, to `upper`
// (`new_name` upper-cased).
RenameResult RenameMenu(const BoardView& view, SourceFile kind, std::size_t offset,
                        const Target& target, std::string_view new_name, const std::string& upper,
                        const MenuFileLookup& menu_file) {
  RenameResult result;
  auto add = [&](const Location& place) {
    result.changes[place.path].push_back(TextEdit{place.range, std::string(new_name)});
  };
  // The name is a DOS file name of its own, NAME.MNU: up to 8 characters
  // that such a name may hold.
  const bool valid = !upper.empty() && upper.size() <= 8 &&
                     upper.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-!#%&{}~^") ==
                         std::string::npos;
  if (!valid) {
    result.refusal = "\"" + std::string(new_name) +
                     "\" cannot name a menu: 1 to 8 letters, digits or _ - ! # % & { } ~ ^";
    return result;
  }
  const std::string file_name = upper + ".MNU";
  // A change of letter case alone keeps the file name, and both checks below would then find the
  // menu itself and refuse.
  if (file_name != target.name) {
    if (LatestMenu(view, file_name) != nullptr) {
      result.refusal = "a menu " + upper + " is already defined in MENUS.ZNT";
      return result;
    }
    // A menu file with no source in MENUS.ZNT would share its name with the renamed menu, so it
    // blocks the name too.
    if (menu_file && menu_file(file_name)) {
      result.refusal = "the menu directory already holds " + file_name;
      return result;
    }
  }
  if (LatestMenu(view, target.name) == nullptr) {
    result.refusal = "menu " + MenuNameOf(target.name) + " is not defined in MENUS.ZNT";
    return result;
  }
  const SourceText& menus = view.Source(SourceFile::kMenus);
  const std::string old_name = MenuNameOf(target.name);
  for (const Location& place : References(view, kind, offset, /*include_declaration=*/true)) {
    // A line that leads to the menu without naming it (a macro's body
    // names it) is changed where the body names it, below.
    if (place.range.start == place.range.end) continue;
    // All places References gives for a menu lie in MENUS.ZNT, so its text and line starts serve
    // to turn each one back into bytes.
    const std::size_t begin = OffsetOf(*menus.utf8, menus.line_starts, place.range.start);
    const std::size_t end = OffsetOf(*menus.utf8, menus.line_starts, place.range.end);
    // Only a place that holds exactly the old name is edited. A whole-line place, given where a
    // macro's body names the menu, would otherwise be replaced entirely by the new name.
    if (EqualIgnoringCase(std::string_view(*menus.utf8).substr(begin, end - begin), old_name)) {
      add(place);
    }
  }
  // The macros' bodies: a DATA= line or a call's argument that writes the
  // name.
  const SourceText& macros = view.Source(SourceFile::kMacros);
  // References gives no places in MACROS.ZNT for a menu, so this adds no edit twice. At most one
  // place is changed on each line, the first that FindWord accepts.
  for (std::size_t i = 0; i < macros.lines.size(); ++i) {
    const std::string_view line = LineText(macros, i);
    const auto word =
        FindWord(line, old_name, [&](const Word& w) { return AtDataPlace(view, line, w); });
    if (word) add(LocationInLine(macros, static_cast<std::int32_t>(i + 1), word->begin, word->end));
  }
  return result;
}

}  // namespace

// The result holds either a refusal or the edits by path, never both, because the checks all come
// before the first edit is added.
RenameResult Rename(const BoardView& view, SourceFile kind, std::size_t offset,
                    std::string_view new_name, const MenuFileLookup& menu_file) {
  const Target target = TargetAt(view, kind, offset);
  const std::string upper = Upper(new_name);
  if (target.what == Target::What::kMacro) {
    return RenameMacro(view, kind, offset, target, new_name, upper);
  }
  if (target.what == Target::What::kMenu) {
    return RenameMenu(view, kind, offset, target, new_name, upper, menu_file);
  }
  RenameResult result;
  result.refusal = "there is no macro or menu name here to rename";
  return result;
}

// Gives the name to be edited and its range before a new name is known. It does not check that the
// name is defined, so Rename can still refuse afterwards.
std::optional<RenamePlace> PrepareRename(const BoardView& view, SourceFile kind,
                                         std::size_t offset) {
  const Target target = TargetAt(view, kind, offset);
  if (target.what == Target::What::kNothing) return std::nullopt;
  const SourceText& source = view.Source(kind);
  // The index cannot be -1 here: TargetAt found its target on this same line of the same source.
  const SourceLine& line = source.lines[static_cast<std::size_t>(LineIndexAt(source, offset))];
  std::size_t begin = line.begin + target.begin;
  std::size_t end = line.begin + target.end;
  const std::string_view text = *source.utf8;
  // A macro's header names it up to the end of the line, blanks and all.
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // A name of no length, as in "@:", leaves nothing to rename.
  if (begin == end) return std::nullopt;
  return RenamePlace{RangeOfBytes(source, begin, end),
                     std::string(text.substr(begin, end - begin))};
}

// Gives a range for any finding, whether or not it has a line or a column that fits the source.
Range FindingRange(const BoardView& view, const Finding& finding) {
  const SourceText& source = view.Source(finding.file);
  if (finding.line < 1 || source.lines.empty()) return Range{};
  const std::size_t index =
      std::min(static_cast<std::size_t>(finding.line), source.lines.size()) - 1;
  const SourceLine& line = source.lines[index];
  // A column of 1 or less marks the whole line.
  if (finding.column <= 1) return RangeOfBytes(source, line.begin, line.end);
  const std::string_view text = *source.utf8;
  const std::size_t begin = ColumnOffset(text, line, finding.column);
  std::size_t end = begin;
  while (end < line.end && !IsBlank(text[end])) ++end;
  // At a blank or the end of the line the range would be empty and show nothing, so the whole line
  // is marked.
  if (end == begin) return RangeOfBytes(source, line.begin, line.end);
  return RangeOfBytes(source, begin, end);
}

}  // namespace zent::lsp
