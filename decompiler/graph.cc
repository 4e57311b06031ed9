#include "decompiler/graph.h"

#include <unordered_map>
#include <utility>

#include "common/dos_names.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/menu_record.h"
#include "common/text_utils.h"
#include "decompiler/driver.h"
#include "decompiler/menu_loader.h"
#include "platform/console.h"
#include "platform/host_error.h"
#include "platform/standard_streams.h"

namespace zent {
namespace {

// Reads the menu `name` unless it is known already; returns true when it
// is new and has items to follow.
bool ReachMenu(FileSession& files, const std::string& name, std::vector<GraphMenu>& menus,
               std::unordered_map<std::string, std::size_t>& known) {
  if (!known.emplace(name, menus.size()).second) return false;
  GraphMenu menu;
  menu.name = name;
  if (LeavesDirectory(name)) {
    menu.state = GraphMenuState::kBadName;
  } else if (!FileExists(files, MenuFileOf(files, name))) {
    menu.state = GraphMenuState::kMissing;
  } else {
    RecordReader file(files, MenuFileOf(files, name), kMenuRecordSize);
    bool header = true;
    menu.state = GraphMenuState::kEmpty;
    while (!file.AtEnd()) {
      const MenuRecord record = DecodeMenuRecord(file.Read());
      if (header) {
        menu.header = record.Text.str();
        menu.state = GraphMenuState::kRead;
        header = false;
      } else if (record.Type == 1 || record.Type == 2) {
        menu.items.push_back({record.Type, record.Key, record.Text.str(),
                              CleanText(EscapeFirstAt(record.Data, kMaxDataLength), kToUpper)});
      }
    }
    file.Close();
  }
  const bool follow = !menu.items.empty();
  menus.push_back(std::move(menu));
  return follow;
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

}  // namespace

std::vector<GraphMenu> WalkMenuTree(FileSession& files) {
  std::vector<GraphMenu> menus;
  std::unordered_map<std::string, std::size_t> known;
  // The levels of the descent: a menu and the next of its items to follow.
  std::vector<std::pair<std::size_t, std::size_t>> levels;
  if (ReachMenu(files, "TOP", menus, known)) levels.emplace_back(0, 0);
  while (!levels.empty()) {
    const auto [menu, item] = levels.back();
    if (item == menus[menu].items.size()) {
      levels.pop_back();
      continue;
    }
    ++levels.back().second;
    const std::string target = menus[menu].items[item].target;
    if (ReachMenu(files, target, menus, known)) levels.emplace_back(menus.size() - 1, 0);
  }
  return menus;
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
  std::string dot =
      "digraph menus {\n"
      "  node [shape=box];\n";
  for (const GraphMenu& menu : menus) {
    dot += "  " + DotQuoted(menu.name, DotText::kName) + " [label=";
    if (menu.state == GraphMenuState::kRead) {
      // "\n" is DOT's own line break inside a label.
      const std::string label = DotQuoted(menu.name, DotText::kLabel);
      dot += menu.header.empty() ? label
                                 : label.substr(0, label.size() - 1) + "\\n" +
                                       DotQuoted(menu.header, DotText::kLabel).substr(1);
      dot += "];\n";
    } else {
      const std::string label = DotQuoted(menu.name, DotText::kLabel);
      dot += label.substr(0, label.size() - 1) + "\\n(" + std::string(StateNote(menu.state)) +
             ")\", color=red, fontcolor=red];\n";
    }
  }
  for (const GraphMenu& menu : menus) {
    for (const GraphItem& item : menu.items) {
      dot += "  " + DotQuoted(menu.name, DotText::kName) + " -> " +
             DotQuoted(item.target, DotText::kName) +
             " [label=" + DotQuoted(std::string(1, item.key) + " " + item.text, DotText::kLabel) +
             (item.type == 2 ? ", style=dashed" : "") + "];\n";
    }
  }
  // Menu names are upper-cased, so the legend's lower-case names are its own.
  dot +=
      "  subgraph cluster_legend {\n"
      "    label=\"legend\";\n"
      "    node [shape=point];\n"
      "    \"type 1\" -> \"type 1 menu\" [label=\"item of Type 1\"];\n"
      "    \"type 2\" -> \"type 2 menu\" [label=\"item of Type 2\", style=dashed];\n"
      "  }\n"
      "}\n";
  return dot;
}

void RunGraph(FileSession& files) {
  Configuration = ReadBbsConfig(files);
  ResetMenuTable();
  const std::string dot = MenuTreeDot(WalkMenuTree(files));
  CheckBreak();
  if (const int error = WriteStandardOutput(dot); error != 0) {
    RuntimeFailure(DosErrorFromErrno(error));
  }
}

}  // namespace zent
