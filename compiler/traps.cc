#include "compiler/traps.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/menu_record.h"
#include "common/text_utils.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "compiler/line_keywords.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/source_checker.h"
#include "compiler/source_reader.h"

namespace zent {
namespace {

constexpr std::size_t kMenuNameLength = 8;
// Calls inside bodies are followed this deep; the expansion's own bound
// tells a deeper one.
constexpr int kBodyDepth = 16;
// The body lines looked at for one call, through the calls in the bodies:
// bodies that call each other several times over grow without end, and the
// expansion's own bound (kMaxChunkLines) tells those.
constexpr std::size_t kBodyLinesLookedAt = 4 * kMaxChunkLines;

// The keywords that a line's "=" may end, longest first where one ends
// another (DATA= before A=).
constexpr std::string_view kKeywordWords[] = {"DATA", "TEXT", "TYPE", "SEC", "HIF",
                                              "HIB",  "KEY",  "FG",   "BG",  "A"};

struct KeywordAt {
  std::string_view word;  // without its "="
  std::size_t column = 0;
};

// Every keyword of `line` that one of its "=" ends, in line order.
std::vector<KeywordAt> KeywordsOfLine(std::string_view line) {
  std::vector<KeywordAt> found;
  line = line.substr(0, kMaxText);
  for (std::size_t equals = line.find('='); equals != std::string_view::npos;
       equals = line.find('=', equals + 1)) {
    for (const std::string_view word : kKeywordWords) {
      if (equals < word.size()) continue;
      const std::string_view before = line.substr(equals - word.size(), word.size());
      if (EqualIgnoringCase(before, word)) {
        found.push_back({word, equals - word.size() + 1});
        break;
      }
    }
  }
  return found;
}

// The value of a line as every reader takes it: the text after its first "=".
std::string_view ValueOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return line.substr(equals + 1, kMaxText);
}

std::int32_t ValueColumn(std::string_view line) {
  return static_cast<std::int32_t>(line.find('=') + 2);
}

// Shown in a message: the value between quotes, a tab as "\t".
std::string Quoted(std::string_view text) {
  std::string shown = "'";
  for (const char c : text) {
    if (c == '\t') {
      shown += "\\t";
    } else {
      shown += c;
    }
  }
  return shown + "'";
}

enum class Field { kByte, kSigned16 };

// A text that TextToNumber reads as 0 because it is written so, not because
// it cannot be read: "0", " -0", "$00".
bool IsWrittenZero(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i < text.size() && text[i] == '$') ++i;
  if (i == text.size()) return false;
  return text.find_first_not_of('0', i) == std::string_view::npos;
}

bool IsReadAsWritten(std::string_view text) {
  return TextToNumber(text) != 0 || IsWrittenZero(text);
}

// Whether `text` is digits (or "$" and hexadecimal digits) after a sign,
// however large.
bool LooksLikeNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit =
        (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    if (!digit) return false;
  }
  return true;
}

struct Verdict {
  ProblemKind kind;
  std::string message;
};

// What becomes of the value `value` of `keyword` ("SEC") in a field of
// `field`; nothing when it is stored as written.
std::optional<Verdict> JudgeNumber(std::string_view keyword, std::string_view value, Field field) {
  const std::string name = std::string(keyword) + "= ";
  if (!IsReadAsWritten(value)) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      return Verdict{ProblemKind::kNumberNotRead,
                     std::string(keyword) + "= has no number after it and is read as 0"};
    }
    const std::string_view core = value.substr(first, value.find_last_not_of(" \t") - first + 1);
    const std::string head = name + Quoted(value) + " is read as 0: ";
    if (!LooksLikeNumber(core)) {
      return Verdict{ProblemKind::kNumberNotRead,
                     head + "it is not a number (digits, or '$' and hexadecimal digits)"};
    }
    if (!IsReadAsWritten(core)) {
      return Verdict{ProblemKind::kNumberOutOfRange,
                     head + "the number is past what can be read (2147483647, or $FFFFFFFF)"};
    }
    if (value.substr(0, first).find('\t') != std::string_view::npos) {
      return Verdict{ProblemKind::kNumberNotRead,
                     head + "a tab before the number is not skipped, as blanks are"};
    }
    const bool tab_after = value[value.find_last_not_of(" \t") + 1] == '\t';
    return Verdict{ProblemKind::kNumberNotRead,
                   head + (tab_after ? "the tab" : "the blank") + " after the number ends it"};
  }
  const std::int32_t number = TextToNumber(value);
  const bool hex = value.find('$') != std::string_view::npos;
  // Hexadecimal digits write a bit pattern: only a wider one is cut.
  const auto pattern = static_cast<std::uint32_t>(number);
  std::int32_t stored = 0;
  bool fits = true;
  std::string range;
  if (field == Field::kByte) {
    stored = static_cast<std::uint8_t>(number);
    fits = hex ? pattern <= 0xFF : stored == number;
    range = "0 to 255";
  } else {
    stored = static_cast<std::int16_t>(static_cast<std::uint16_t>(number));
    fits = hex ? pattern <= 0xFFFF : stored == number;
    range = "-32768 to 32767";
  }
  if (fits) return std::nullopt;
  return Verdict{ProblemKind::kNumberOutOfRange,
                 name + Quoted(value) + " does not fit the field (" + range +
                     ") and is stored as " + std::to_string(stored)};
}

// The names of `keywords` other than the one at `governing`, "A=" and the
// flag sets' own B= to D= never among them for a flag-set line.
std::string LostKeywords(const std::vector<KeywordAt>& keywords, std::string_view governing,
                         bool allow_flags) {
  std::string lost;
  for (const KeywordAt& keyword : keywords) {
    if (keyword.word == governing) continue;
    if (keyword.word == "A" && !allow_flags) continue;
    if (!lost.empty()) lost += ", ";
    lost += std::string(keyword.word) + "=";
  }
  return lost;
}

std::size_t FirstLostColumn(const std::vector<KeywordAt>& keywords, std::string_view governing,
                            bool allow_flags) {
  for (const KeywordAt& keyword : keywords) {
    if (keyword.word == governing || (keyword.word == "A" && !allow_flags)) continue;
    return keyword.column;
  }
  return 1;
}

// The keyword of a line that a reader acts on, as MenuBuilder::ApplyLine
// and ApplyDefaultsLine choose it; empty for none.
struct Governing {
  std::string_view word;
  Field field = Field::kByte;
  bool number = false;
};

Governing GoverningOf(std::string_view line, SourceFile file) {
  if (StartsWithKeyword(line, "TEXT=")) return {"TEXT"};
  if (StartsWithKeyword(line, "DATA=")) return {"DATA"};
  const unsigned keywords = KeywordsIn(line);
  if (file == SourceFile::kDefaults) {
    if (keywords & kKeywordSec) return {"SEC", Field::kSigned16, true};
    if (keywords & kKeywordFg) return {"FG", Field::kByte, true};
    if (keywords & kKeywordBg) return {"BG", Field::kByte, true};
    if (keywords & kKeywordA) return {"A"};
    if (keywords & kKeywordKey) return {"KEY"};
    return {};
  }
  if (keywords & kKeywordHif) return {"HIF", Field::kByte, true};
  if (keywords & kKeywordHib) return {"HIB", Field::kSigned16, true};
  if (keywords & kKeywordSec) return {"SEC", Field::kSigned16, true};
  if (keywords & kKeywordFg) return {"FG", Field::kByte, true};
  if (keywords & kKeywordBg) return {"BG", Field::kByte, true};
  if (keywords & kKeywordA) return {"A"};
  if (keywords & kKeywordKey) return {"KEY"};
  if (StartsWithKeyword(line, "TYPE=")) return {"TYPE", Field::kByte, true};
  return {};
}

// The keywords of each file, as a reader of it acts on them.
bool IsKeywordOf(std::string_view word, SourceFile file) {
  if (file != SourceFile::kDefaults) return true;
  return word != "TYPE" && word != "HIF" && word != "HIB";
}

struct LineTrap {
  ProblemKind kind;
  std::int32_t column;  // in the line
  std::string message;
};

// The traps of one line that a reader acts on by `governing`.
std::optional<LineTrap> JudgeLine(std::string_view line, SourceFile file) {
  // A lone line feed, told as such, makes the rest of the line look wrong.
  if (line.find('\n') != std::string_view::npos) return std::nullopt;
  const Governing governing = GoverningOf(line, file);
  if (governing.word.empty()) return std::nullopt;
  const std::string_view value = ValueOf(line);
  std::vector<KeywordAt> keywords;
  for (const KeywordAt& keyword : KeywordsOfLine(line)) {
    if (IsKeywordOf(keyword.word, file)) keywords.push_back(keyword);
  }
  const bool is_text = governing.word == "TEXT" || governing.word == "DATA";
  // A text may well hold "A=" as words; B= to D= belong to a flag-set line.
  const bool allow_flags = !is_text && governing.word != "A";
  const std::string lost = LostKeywords(keywords, governing.word, allow_flags);
  if (!lost.empty()) {
    std::string what;
    if (governing.word == "KEY") {
      what =
          "KEY= takes " + Quoted(value.substr(0, 1)) + ", the character after the line's first '='";
    } else if (governing.word == "A") {
      what = "the line is read as its flag sets";
    } else if (governing.number) {
      const std::int32_t number = TextToNumber(value);
      const std::int32_t stored = governing.field == Field::kByte
                                      ? static_cast<std::int32_t>(static_cast<std::uint8_t>(number))
                                      : static_cast<std::int32_t>(static_cast<std::int16_t>(
                                            static_cast<std::uint16_t>(number)));
      what = std::string(governing.word) + "= reads " + Quoted(value) +
             ", the text after the line's first '=', as " + std::to_string(stored);
    } else {
      what = std::string(governing.word) + "= keeps " + Quoted(value) + " as its text";
    }
    return LineTrap{
        ProblemKind::kValueHoldsKeyword,
        static_cast<std::int32_t>(FirstLostColumn(keywords, governing.word, allow_flags)),
        what + ": a line holds one keyword, and " + lost + " in it is lost"};
  }
  if (is_text) {
    const std::size_t field = governing.word == "TEXT" ? kMaxTextLength : kMaxDataLength;
    if (value.size() <= field) return std::nullopt;
    return LineTrap{ProblemKind::kTextCut, static_cast<std::int32_t>(line.find('=') + 2 + field),
                    std::string(governing.word) + "= of " + std::to_string(value.size()) +
                        " characters is cut to " + std::to_string(field) +
                        ": the menu file keeps " + Quoted(value.substr(0, field))};
  }
  if (!governing.number) return std::nullopt;
  if (auto verdict = JudgeNumber(governing.word, value, governing.field)) {
    return LineTrap{verdict->kind, ValueColumn(line), std::move(verdict->message)};
  }
  return std::nullopt;
}

// Every "$0" to "$9" of `text` that a substitution would fill: the first of
// each.
std::vector<std::size_t> ParametersIn(std::string_view text) {
  std::vector<std::size_t> found;
  for (std::size_t k = 0; k < kArgumentCount; ++k) {
    const char parameter[2] = {'$', static_cast<char>('0' + k)};
    if (text.find(std::string_view(parameter, 2)) != std::string_view::npos) found.push_back(k);
  }
  return found;
}

// The number of arguments a call line with "(" gives: one more than its
// commas (over the whole line), at most ten.
std::size_t ArgumentsGiven(std::string_view line) {
  const std::size_t commas = static_cast<std::size_t>(
      std::count(line.begin(), line.begin() + std::min(line.size(), kMaxText), ','));
  return std::min(commas + 1, kArgumentCount);
}

struct ParameterUse {
  std::size_t parameter = 0;
  std::size_t macro = 0;
  std::size_t index = 0;  // in the body
};

// The parameters that macro `macro` uses from the arguments in force at its
// call: those of its body lines, and of the calls in it that give no
// arguments of their own.
void UsesOf(const MacroLibrary& macros, const CompileRun& run, std::size_t macro, int depth,
            std::vector<ParameterUse>& uses, std::size_t& budget) {
  if (depth > kBodyDepth) return;
  const MacroBody body = BodyOf(macros, macro);
  for (std::size_t i = 0; i < body.count; ++i) {
    if (budget == 0) return;
    --budget;
    const std::string_view line = body.first[i].view();
    for (const std::size_t parameter : ParametersIn(line)) uses.push_back({parameter, macro, i});
    if (IsMacroCall(line) && line.find('(') == std::string_view::npos) {
      if (const std::size_t called = FindCalledMacro(run, line, kMacroNameLength)) {
        UsesOf(macros, run, called, depth + 1, uses, budget);
      }
    }
  }
}

// The body lines the call of `macro` gives, in the order the expansion
// gives them, through the calls in the body.
void FlattenBody(const CompileRun& run, std::size_t macro, int depth,
                 std::vector<std::pair<std::size_t, std::size_t>>& lines, std::size_t& budget) {
  const MacroBody body = BodyOf(run.macros, macro);
  for (std::size_t i = 0; i < body.count; ++i) {
    if (budget == 0) return;
    --budget;
    const std::string_view line = body.first[i].view();
    if (depth < kBodyDepth && IsMacroCall(line)) {
      if (const std::size_t called = FindCalledMacro(run, line, kMacroNameLength)) {
        FlattenBody(run, called, depth + 1, lines, budget);
        continue;
      }
    }
    lines.emplace_back(macro, i);
  }
}

std::int32_t BodyLineNumber(const MacroLibrary& macros, std::size_t macro, std::size_t index) {
  return macros.macro_table[macro - 1].header_line + 1 + static_cast<std::int32_t>(index);
}

std::string MacroName(const MacroLibrary& macros, std::size_t macro) {
  return std::string(macros.macro_table[macro - 1].name.view());
}

// Why a line that the menu builder drops holds nothing for it.
std::string DroppedBecause(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  const std::string_view rest = first == std::string_view::npos ? line : line.substr(first);
  for (const std::string_view keyword : {"TYPE=", "TEXT=", "DATA="}) {
    if (first > 0 && StartsWithKeyword(rest, keyword)) {
      return std::string(keyword) + " counts only at the very start of a line";
    }
  }
  return "it holds no keyword of MENUS.ZNT";
}

// A quiet sink: DEFAULTS.ZNT read again tells nothing twice.
class QuietSink final : public SourceErrorSink {
 public:
  void Take(const SourceError& /*error*/) override {}
};

}  // namespace

bool IsCutMenuFileName(std::string_view file_name) { return !file_name.ends_with(".MNU"); }

void TrapFinder::Add(CheckFinding finding) {
  finding.is_error = false;
  findings_.push_back(std::move(finding));
}

void TrapFinder::LookAtDefaults(FileSession& files, bool utf8) {
  QuietSink quiet;
  CompileRun run(files, quiet, utf8);
  SourceReader reader(run, SourceFile::kDefaults);
  std::string line;
  const std::string file(SourceFileName(SourceFile::kDefaults));
  while (reader.Next(line, kDefaultsLineLength)) {
    if (FirstNonBlankIs(line, ';')) continue;
    if (auto trap = JudgeLine(line, SourceFile::kDefaults)) {
      Add({false, file, run.line_number, trap->column, trap->kind, std::move(trap->message), line});
    }
  }
  reader.Close();
}

void TrapFinder::LookAtChunk(const CompileRun& run, const MacroExpander& expander) {
  for (ChunkLine& each : chunk_) each = ChunkLine{};
  // The arguments in force as the chunk begins are those the expansion set
  // last, maybe by a call a body made in a later pass of the chunk before.
  arguments_given_ = expander.arguments_given();
  const LineBuffer& lines = expander.chunk();
  for (std::size_t k = 1; k <= expander.chunk_count(); ++k) {
    const std::uint8_t tag = TagAt(lines, k) & kTagChunkLineMask;
    ChunkLine& line = chunk_[tag];
    line = ChunkLine{std::string(LineAt(lines, k)), expander.ChunkLineNumber(tag), 0, {}, 0, false};
    if (!IsMacroCall(line.text)) continue;
    const std::size_t macro = FindCalledMacro(run, line.text, kMacroNameLength);
    if (macro == 0) continue;
    line.call_column = static_cast<std::int32_t>(line.text.find('@') + 1);
    std::vector<std::pair<std::size_t, std::size_t>> flat;
    std::size_t budget = kBodyLinesLookedAt;
    FlattenBody(run, macro, 0, flat, budget);
    for (const auto& [entry, index] : flat) line.body.push_back({entry, index});

    const bool has_arguments = line.text.find('(') != std::string::npos;
    const std::size_t given = has_arguments ? ArgumentsGiven(line.text) : arguments_given_;
    if (has_arguments && line.text.find(')') != std::string::npos) arguments_given_ = given;
    std::vector<ParameterUse> uses;
    budget = kBodyLinesLookedAt;
    UsesOf(run.macros, run, macro, 0, uses, budget);
    const ParameterUse* missing = nullptr;
    for (const ParameterUse& use : uses) {
      if (use.parameter >= given && (missing == nullptr || use.parameter < missing->parameter)) {
        missing = &use;
      }
    }
    if (missing == nullptr) continue;
    line.missing_argument = true;
    const std::string gives = given == 0   ? std::string("no arguments")
                              : given == 1 ? std::string("1 argument ($0)")
                                           : std::to_string(given) + " arguments ($0 to $" +
                                                 std::to_string(given - 1) + ")";
    const std::string_view body_line =
        BodyOf(run.macros, missing->macro).first[missing->index].view();
    Add({false, std::string(SourceFileName(SourceFile::kMenus)), line.line, line.call_column,
         ProblemKind::kMissingArgument,
         "call of macro '" + MacroName(run.macros, macro) + "' gives " + gives + ", and $" +
             std::to_string(missing->parameter) + " in " + Quoted(body_line) +
             " (MACROS.ZNT line " +
             std::to_string(BodyLineNumber(run.macros, missing->macro, missing->index)) +
             ") becomes empty",
         line.text});
  }
}

void TrapFinder::LookAtLine(const CompileRun& run, const MenuBuilder& builder,
                            std::string_view line, std::uint8_t tag) {
  ChunkLine& from = chunk_[tag & kTagChunkLineMask];
  const bool in_menu = builder.building() && !builder.passing_over();
  if (!builder.building()) {
    if (StartsMenu(line)) {
      const std::size_t colon = line.find(':');
      const std::string name =
          CleanText(TextFrom(line, static_cast<std::int16_t>(colon + 2)), kRemoveBlanks);
      if (name.size() > kMenuNameLength) {
        const std::string file_name = MenuFileNameOf(line);
        const std::string upper = CleanText(name, kToUpper);
        pending_name_cut_ = CheckFinding{
            false,
            std::string(SourceFileName(SourceFile::kMenus)),
            run.line_number,
            from.call_column > 0 ? from.call_column : static_cast<std::int32_t>(colon + 2),
            ProblemKind::kMenuNameCut,
            "menu name " + upper + " is longer than 8 characters: the compile writes it as " +
                file_name + ", which an item with DATA=" + upper + " does not open",
            std::string(line)};
      }
      if (from.call_column > 0) ++from.given;
      return;
    }
  }
  if (in_menu && !FirstNonBlankIs(line, ';') && !EndsMenu(line)) {
    if (GoverningOf(line, SourceFile::kMenus).word.empty()) {
      if (!IsBlankText(line)) LookAtDroppedLine(run, line, from, true);
    } else {
      LookAtMenuLine(run, line, from);
    }
  } else if (!builder.building() && !IsBlankText(line) && !FirstNonBlankIs(line, ';') &&
             !GoverningOf(line, SourceFile::kMenus).word.empty()) {
    LookAtDroppedLine(run, line, from, false);
  }
  if (from.call_column > 0) ++from.given;
}

void TrapFinder::LineFed(const MenuBuilder& builder) {
  if (!pending_name_cut_) return;
  // A menu whose name is refused has its error, and no file to be cut.
  if (builder.building() && !builder.passing_over()) Add(std::move(*pending_name_cut_));
  pending_name_cut_.reset();
}

void TrapFinder::LookAtMenuLine(const CompileRun& run, std::string_view line,
                                const ChunkLine& from) {
  auto trap = JudgeLine(line, SourceFile::kMenus);
  if (!trap) return;
  const bool made = from.call_column > 0;
  std::string message = std::move(trap->message);
  if (made) message += " (in " + Quoted(line) + ", which the call made)";
  // An empty number of a call that lacks its argument is told as that.
  if (made && from.missing_argument && trap->kind == ProblemKind::kNumberNotRead &&
      IsBlankText(ValueOf(line))) {
    return;
  }
  Add({false, std::string(SourceFileName(SourceFile::kMenus)), run.line_number,
       made ? from.call_column : trap->column, trap->kind, std::move(message),
       made ? from.text : std::string(line)});
}

void TrapFinder::LookAtDroppedLine(const CompileRun& run, std::string_view line, ChunkLine& from,
                                   bool in_menu) {
  const std::string why = in_menu ? DroppedBecause(line) : "it stands outside every menu";
  if (from.call_column > 0 && from.given < from.body.size()) {
    const BodyLine& body = from.body[from.given];
    const std::int32_t body_line = BodyLineNumber(run.macros, body.macro, body.index);
    if (!dropped_body_lines_.insert(body_line).second) return;
    Add({false, std::string(SourceFileName(SourceFile::kMacros)), body_line, 1,
         ProblemKind::kIgnoredLine,
         "line of macro '" + MacroName(run.macros, body.macro) +
             "' is dropped by the menu builder: " + why + " (first brought by the call in " +
             "MENUS.ZNT line " + std::to_string(from.line) + ")",
         std::string(BodyOf(run.macros, body.macro).first[body.index].view())});
    return;
  }
  Add({false, std::string(SourceFileName(SourceFile::kMenus)), run.line_number,
       from.call_column > 0 ? from.call_column : 1, ProblemKind::kIgnoredLine,
       "line is dropped by the menu builder: " + why, std::string(line)});
}

void TrapFinder::LookAtEnd(const MenuBuilder& builder) {
  if (!builder.building() || builder.passing_over()) return;
  Add({false, std::string(SourceFileName(SourceFile::kMenus)), builder.menu_line(), 1,
       ProblemKind::kMenuNotEnded,
       "menu " + MenuNameOf(builder.menu_file_name()) +
           " is not ended with ENDMENU: the compile writes it with the items it has",
       std::nullopt});
}

}  // namespace zent
