#include "lsp/code_actions.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string_view>

#include "common/text_utils.h"
#include "common/utf8_text.h"
#include "compiler/macro_expander.h"
#include "compiler/macro_library.h"
#include "compiler/menu_builder.h"
#include "compiler/source_checker.h"

namespace zent::lsp {
namespace {

// Whether two ranges share a line: a fix is offered anywhere on the
// lines of its finding.
bool ShareALine(const Range& a, const Range& b) {
  return a.start.line <= b.end.line && b.start.line <= a.end.line;
}

// The line end the file already uses: a file without any CR has its lines
// ended by LF, and a CR in it would join them all; CR LF otherwise.
std::string_view LineEndOf(std::string_view text) {
  if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    return "\n";
  }
  if (text.find('\r') != std::string_view::npos && text.find("\r\n") == std::string_view::npos) {
    return "\r";
  }
  return "\r\n";
}

// `lines` added after the last line of `source`: before a Ctrl-Z, after
// which nothing is read, and on a line of their own.
TextEdit AppendLines(const SourceText& source, const std::vector<std::string>& lines) {
  const std::string_view text = *source.utf8;
  const std::size_t at = std::min(text.find('\x1A'), text.size());
  const std::string_view end = LineEndOf(text);
  std::string added;
  if (at > 0 && text[at - 1] != '\r' && text[at - 1] != '\n') added += end;
  for (const std::string& line : lines) added += line + std::string(end);
  return TextEdit{RangeOfBytes(source, at, at), std::move(added)};
}

bool HasFinding(const BoardView& view, std::string_view kind) {
  return std::any_of(view.findings.begin(), view.findings.end(),
                     [&](const Finding& finding) { return finding.kind == kind; });
}

// Digits after a sign, or "$" and hexadecimal digits.
bool IsNumberText(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
  });
}

void DefineMenus(const BoardView& view, const Finding& finding, std::vector<CodeAction>& actions) {
  const SourceText& menus = view.Source(SourceFile::kMenus);
  if (!menus.exists) return;
  std::set<std::string> defined;
  for (const MenuSeenView& menu : view.menus) defined.insert(menu.file_name);
  std::set<std::string> offered;
  for (const MenuSeenView& menu : view.menus) {
    for (const LinkSeen& link : menu.links) {
      if (link.line != finding.line || defined.count(link.target) != 0) continue;
      const std::string name = MenuNameOf(link.target);
      if (name.find_first_not_of(" \t") == std::string::npos || !offered.insert(name).second) {
        continue;
      }
      std::vector<std::string> lines;
      // After a last menu left open, the stub would start a menu within it.
      if (HasFinding(view, "menu-not-ended")) lines.emplace_back("ENDMENU");
      lines.push_back("MENU:" + name);
      lines.emplace_back("ENDMENU");
      actions.push_back(CodeAction{"Define menu " + name + " at the end of MENUS.ZNT",
                                   finding,
                                   {{menus.path, {AppendLines(menus, lines)}}}});
    }
  }
}

void DefineMacro(const BoardView& view, const Finding& finding, std::vector<CodeAction>& actions) {
  const SourceText& macros = view.Source(SourceFile::kMacros);
  if (!macros.exists) return;
  // The message names the macro as the call looks it up: 'NAME'.
  const std::size_t open = finding.message.find('\'');
  const std::size_t close = finding.message.rfind('\'');
  if (open == std::string::npos || close <= open + 1) return;
  const std::string name = finding.message.substr(open + 1, close - open - 1);
  if (Utf8ToCp437(name).text.size() > kMacroNameLength) return;
  std::vector<std::string> lines;
  if (HasFinding(view, "macro-not-ended")) lines.emplace_back("ENDMAC");
  lines.push_back("MACRO:" + name);
  lines.emplace_back("ENDMAC");
  actions.push_back(CodeAction{"Define macro " + name + " in MACROS.ZNT",
                               finding,
                               {{macros.path, {AppendLines(macros, lines)}}}});
}

void TakeOutBlanks(const BoardView& view, const Finding& finding,
                   std::vector<CodeAction>& actions) {
  const SourceText& source = view.Source(finding.file);
  if (finding.line < 1 || static_cast<std::size_t>(finding.line) > source.lines.size()) return;
  const SourceLine& line = source.lines[static_cast<std::size_t>(finding.line) - 1];
  const std::string_view text = *source.utf8;
  // The finding stands at the value, just after its "=" (at a call, for a
  // line the call made: nothing to mend there).
  const std::size_t at = ColumnOffset(text, line, finding.column);
  if (at <= line.begin || at > line.end || text[at - 1] != '=') return;
  const std::string_view value = text.substr(at, line.end - at);
  std::string number;
  for (const char c : value) {
    if (!IsBlank(c)) number += c;
  }
  if (number.size() == value.size() || !IsNumberText(number)) return;
  actions.push_back(
      CodeAction{"Take the blanks out of the number",
                 finding,
                 {{source.path, {TextEdit{RangeOfBytes(source, at, line.end), number}}}}});
}

void EndMenu(const BoardView& view, const Finding& finding, std::vector<CodeAction>& actions) {
  const SourceText& menus = view.Source(SourceFile::kMenus);
  actions.push_back(CodeAction{
      "Add the missing ENDMENU", finding, {{menus.path, {AppendLines(menus, {"ENDMENU"})}}}});
}

// The parameters (from 0) that a call of the macro of `call` uses: marks
// given as its arguments, expanded, tell; with `named` among them.
std::size_t ParametersUsed(const BoardView& view, std::string_view call, std::size_t named) {
  std::size_t used = named + 1;
  if (!view.expand) return used;
  std::string marked = "@" + std::string(CalledName(call)) + ":(";
  for (std::size_t k = 0; k < kArgumentCount; ++k) {
    marked += (k == 0 ? "\x01" : ",\x01") + std::string(1, static_cast<char>('A' + k));
  }
  marked += ")";
  for (const std::string& line : view.expand(marked)) {
    for (std::size_t k = used; k < kArgumentCount; ++k) {
      if (line.find(std::string("\x01") + static_cast<char>('A' + k)) != std::string::npos) {
        used = k + 1;
      }
    }
  }
  return used;
}

void AddArguments(const BoardView& view, const Finding& finding, std::vector<CodeAction>& actions) {
  const SourceText& source = view.Source(finding.file);
  if (finding.line < 1 || static_cast<std::size_t>(finding.line) > source.lines.size()) return;
  const std::string_view line = LineText(source, static_cast<std::size_t>(finding.line) - 1);
  const std::size_t open = line.find('(');
  if (!IsMacroCall(line) || open == std::string_view::npos) return;
  const std::size_t close = line.find(')', open);
  if (close == std::string_view::npos) return;
  // The message names the first parameter left empty: "$N".
  const std::size_t dollar = finding.message.find(", and $");
  if (dollar == std::string::npos) return;
  const char digit = finding.message[dollar + 7];
  if (digit < '0' || digit > '9') return;
  const std::size_t named = static_cast<std::size_t>(digit - '0');
  // Every comma of the line ends an argument.
  const auto given = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  const std::size_t needed = ParametersUsed(view, line, named);
  if (needed <= given) return;
  const std::size_t begin = source.lines[static_cast<std::size_t>(finding.line) - 1].begin + close;
  const std::string first = "$" + std::to_string(given);
  const std::string title = needed - given == 1 ? "Add an empty argument for " + first
                                                : "Add empty arguments for " + first + " to $" +
                                                      std::to_string(needed - 1);
  actions.push_back(CodeAction{
      title,
      finding,
      {{source.path,
        {TextEdit{RangeOfBytes(source, begin, begin), std::string(needed - given, ',')}}}}});
}

}  // namespace

std::vector<CodeAction> CodeActions(const BoardView& view, SourceFile kind, const Range& range) {
  std::vector<CodeAction> actions;
  for (const Finding& finding : view.findings) {
    if (finding.file != kind || finding.line < 1 ||
        !ShareALine(FindingRange(view, finding), range)) {
      continue;
    }
    if (finding.kind == "missing-menu") {
      DefineMenus(view, finding, actions);
    } else if (finding.kind == "undefined-macro") {
      DefineMacro(view, finding, actions);
    } else if (finding.kind == "number-not-read") {
      TakeOutBlanks(view, finding, actions);
    } else if (finding.kind == "menu-not-ended") {
      EndMenu(view, finding, actions);
    } else if (finding.kind == "missing-argument") {
      AddArguments(view, finding, actions);
    }
  }
  return actions;
}

}  // namespace zent::lsp
