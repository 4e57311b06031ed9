#include "decompiler/graph.h"

#include <unordered_map>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/menu_record.h"
#include "common/menu_walk.h"
#include "common/text_utils.h"
#include "decompiler/access.h"
#include "decompiler/menu_loader.h"
#include "platform/console.h"
#include "platform/host_error.h"
#include "platform/standard_streams.h"

namespace zent {
namespace {

// The node of the menu `name` as its file gives it.
GraphMenu ReadGraphMenu(DecompileRun& run, std::string_view name, bool keep_records) {
  GraphMenu menu;
  menu.name = name;
  if (LeavesDirectory(name)) {
    menu.state = GraphMenuState::kBadName;
  } else if (!ReadMenu(run, name)) {
    menu.state = GraphMenuState::kMissing;
  } else if (run.record_count == 0) {
    menu.state = GraphMenuState::kEmpty;
  } else {
    menu.header = run.MenuRecordAt(0).Text();
    if (keep_records) {
      menu.records =
          run.menu_table.substr(0, static_cast<std::size_t>(run.record_count) * kMenuRecordSize);
    }
    for (int i = 1; i < run.record_count; ++i) {
      const MenuRecordBytes record = run.MenuRecordAt(i);
      if (LeadsToMenu(record.Type())) {
        GraphItem& item = menu.items.emplace_back(
            GraphItem{record.Type(),
                      record.Key(),
                      std::string(record.Text()),
                      std::string(),
                      record.Sec(),
                      {record.Flags(0), record.Flags(1), record.Flags(2), record.Flags(3)},
                      i});
        MenuLinkName(record.Data(), item.target);
      }
    }
  }
  return menu;
}

std::string_view StateNote(GraphMenuState state) {
  switch (state) {
    case GraphMenuState::kMissing:
      return "no menu file";
    case GraphMenuState::kBadName:
      return "bad name, not opened";
    case GraphMenuState::kEmpty:
      return "no records";
    case GraphMenuState::kRead:
      break;
  }
  return {};
}

// The key once: the text alone when it shows the key as "[K]" already.
std::string ItemLabel(char key, std::string_view text) {
  const std::string shown = std::string("[") + key + "]";
  if (text.find(shown) != std::string_view::npos) return std::string(text);
  return text.empty() ? shown : shown + " " + std::string(text);
}

}  // namespace

std::vector<GraphMenu> WalkMenuTree(DecompileRun& run, bool keep_records) {
  std::vector<GraphMenu> menus;
  std::unordered_map<std::string, std::size_t> index;  // name -> place in menus
  WalkMenus("TOP", {.enter =
                        [&](std::string_view name) {
                          index.emplace(name, menus.size());
                          menus.push_back(ReadGraphMenu(run, name, keep_records));
                          return menus.back().state == GraphMenuState::kRead;
                        },
                    .links_of =
                        [&](std::string_view name, const MenuLinkSink& link) {
                          for (const GraphItem& item : menus[index.at(std::string(name))].items) {
                            link(item.target);
                          }
                        },
                    .refused_again = {}});
  return menus;
}

std::unordered_map<std::string, std::size_t> MenuIndex(const std::vector<GraphMenu>& menus) {
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(menus.size());
  for (std::size_t m = 0; m < menus.size(); ++m) index.emplace(menus[m].name, m);
  return index;
}

std::vector<std::vector<LinkKind>> LinkKinds(const std::vector<GraphMenu>& menus) {
  std::vector<std::vector<LinkKind>> kinds(menus.size());
  for (std::size_t m = 0; m < menus.size(); ++m) {
    kinds[m].assign(menus[m].items.size(), LinkKind::kAcross);
  }
  if (menus.empty()) return kinds;
  const auto index = MenuIndex(menus);
  // The walk again, over the menus read: a link to a menu still open on the
  // way down (on the stack) leads to an ancestor.
  enum class Mark : std::uint8_t { kNew, kOpen, kDone };
  std::vector<Mark> mark(menus.size(), Mark::kNew);
  struct Level {
    std::size_t menu;
    std::size_t next;  // the item followed next
  };
  std::vector<Level> stack = {{0, 0}};
  mark[0] = Mark::kOpen;
  while (!stack.empty()) {
    Level& level = stack.back();
    const std::vector<GraphItem>& items = menus[level.menu].items;
    if (level.next == items.size()) {
      mark[level.menu] = Mark::kDone;
      stack.pop_back();
      continue;
    }
    const std::size_t i = level.next++;
    const auto found = index.find(items[i].target);
    if (found == index.end()) continue;
    if (mark[found->second] == Mark::kOpen) {
      kinds[level.menu][i] = LinkKind::kBack;
    } else if (mark[found->second] == Mark::kNew) {
      kinds[level.menu][i] = LinkKind::kTree;
      mark[found->second] = Mark::kOpen;
      // `level` is not used past this point: the push may move it.
      stack.push_back({found->second, 0});
    }
  }
  return kinds;
}

std::string DotQuoted(std::string_view bytes, DotText kind) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '&' && kind == DotText::kLabel) {
      out += "&amp;";
    } else if (c == 0 && kind == DotText::kName) {
      // The console shows byte 0 as a blank, which a name may hold too.
      out += "\xE2\x90\x80";
    } else {
      out += Cp437ToUtf8(c);
    }
  }
  out += '"';
  return out;
}

std::string MenuTreeDot(const std::vector<GraphMenu>& menus) {
  const std::vector<MenuAccess> access = MenuAccessOf(menus);
  const std::vector<std::vector<LinkKind>> kinds = LinkKinds(menus);
  // Left to right: a menu's links stack up beside it, so that a wide menu
  // makes the picture taller, not a strip.
  std::string dot =
      "digraph menus {\n"
      "  rankdir=LR;\n"
      "  node [shape=box];\n";
  for (std::size_t m = 0; m < menus.size(); ++m) {
    const GraphMenu& menu = menus[m];
    // "\n" is DOT's own line break inside a label.
    std::string label = DotQuoted(menu.name, DotText::kLabel);
    label.pop_back();
    std::string attributes;
    if (menu.state == GraphMenuState::kRead) {
      if (!menu.header.empty()) {
        label += "\\n" + DotQuoted(menu.header, DotText::kLabel).substr(1);
        label.pop_back();
      }
    } else {
      label += "\\n(" + std::string(StateNote(menu.state)) + ")";
      attributes = ", color=red, fontcolor=red";
    }
    if (!access[m].top) {
      const std::string flags = AccessFlagsText(access[m]);
      label += "\\nlevel " + AccessLevelText(access[m]) + (flags.empty() ? "" : ", " + flags);
    }
    dot += "  " + DotQuoted(menu.name, DotText::kName) + " [label=" + label + "\"" + attributes +
           "];\n";
  }
  for (std::size_t m = 0; m < menus.size(); ++m) {
    const GraphMenu& menu = menus[m];
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
      const GraphItem& item = menu.items[i];
      dot += "  " + DotQuoted(menu.name, DotText::kName) + " -> " +
             DotQuoted(item.target, DotText::kName) + " [";
      // A way back up is not ranked: the ranks are the walk's tree.
      dot += kinds[m][i] == LinkKind::kBack
                 ? std::string("color=grey, constraint=false")
                 : "label=" + DotQuoted(ItemLabel(item.key, item.text), DotText::kLabel);
      dot += item.type == 2 ? ", style=dashed];\n" : "];\n";
    }
  }
  // Menu names are upper-cased, so the legend's lower-case name is its own.
  dot +=
      "  \"legend\" [shape=plaintext, fontsize=10, label=<"
      "<table border=\"1\" cellborder=\"0\" cellspacing=\"2\">"
      "<tr><td align=\"left\"><b>legend</b></td></tr>"
      "<tr><td align=\"left\">solid arrow: an item of Type 1, labelled with its key and "
      "text</td></tr>"
      "<tr><td align=\"left\">dashed arrow: an item of Type 2</td></tr>"
      "<tr><td align=\"left\"><font color=\"grey\">grey arrow: back to a menu above on the way "
      "from TOP</font></td></tr>"
      "<tr><td align=\"left\"><font color=\"red\">red box: a menu without a file, without "
      "records or with a bad name</font></td></tr>"
      "<tr><td align=\"left\">level N: the lowest security level that reaches the menu</td></tr>"
      "</table>>];\n"
      "}\n";
  return dot;
}

void WriteToStandardOutput(Console& console, std::string_view bytes) {
  if (const int error = WriteStandardOutput(bytes); error != 0) {
    // As for the screen of any run: a write fault, whatever the host error.
    RuntimeFailure(console, kWriteFault,
                   FailureContext{"standard output", "write error", error, ""},
                   FailurePlace{FileKind::kStandardOutput, FileOperation::kWrite});
  }
}

void RunBoardView(DecompileRun& run, bool keep_records,
                  const std::function<std::string(const std::vector<GraphMenu>&)>& render) {
  // Standard output is the view's alone: a failure is told on standard
  // error only, so that `unzent --graph | dot` shows it.
  EndAlreadyShown view_only(run.files.console);
  run.config = ReadBbsConfig(run.files);
  const std::vector<GraphMenu> menus = WalkMenuTree(run, keep_records);
  const std::string text = render(menus);
  CheckBreak(run.files.console);
  WriteToStandardOutput(run.files.console, text);
  // Without TOP to start from, the run fails as a decompile does, after the
  // view of what there is.
  if (menus.front().state != GraphMenuState::kRead) {
    const std::string_view menu_path = run.config.MenuPath.view();
    std::string missing =
        MissingMenuDirectory(run.files, menu_path, MenuPathPrefix(run.files, menu_path));
    if (missing.empty()) missing = "menu TOP: " + std::string(StateNote(menus.front().state));
    run.files.console.WriteErrorLine(
        DiagnosticLine(run.files.console, FailureContext{missing, "", 0, ""}));
    EndProgram(kFileNotFound);
  }
}

void RunGraph(DecompileRun& run) { RunBoardView(run, false, MenuTreeDot); }

}  // namespace zent
