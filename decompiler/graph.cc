#include "decompiler/graph.h"

#include <unordered_map>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/host.h"
#include "common/menu_record.h"
#include "common/menu_walk.h"
#include "common/text_utils.h"
#include "decompiler/menu_loader.h"
#include "platform/console.h"
#include "platform/host_error.h"
#include "platform/standard_streams.h"

namespace zent {
namespace {

// The node of the menu `name` as its file gives it.
GraphMenu ReadGraphMenu(DecompileRun& run, std::string_view name) {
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
    for (int i = 1; i < run.record_count; ++i) {
      const MenuRecordBytes record = run.MenuRecordAt(i);
      if (LeadsToMenu(record.Type())) {
        GraphItem& item = menu.items.emplace_back(
            GraphItem{record.Type(), record.Key(), std::string(record.Text()), std::string()});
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

}  // namespace

std::vector<GraphMenu> WalkMenuTree(DecompileRun& run) {
  std::vector<GraphMenu> menus;
  std::unordered_map<std::string, std::size_t> index;  // name -> place in menus
  WalkMenus("TOP", {.enter =
                        [&](std::string_view name) {
                          index.emplace(name, menus.size());
                          menus.push_back(ReadGraphMenu(run, name));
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

void RunGraph(DecompileRun& run) {
  // Standard output is the graph's alone: a failure is told on standard
  // error only, so that `unzent --graph | dot` shows it.
  EndAlreadyShown graph_only;
  run.config = ReadBbsConfig(run.files);
  const std::vector<GraphMenu> menus = WalkMenuTree(run);
  const std::string dot = MenuTreeDot(menus);
  CheckBreak();
  if (const int error = WriteStandardOutput(dot); error != 0) {
    // As for the screen of any run: a write fault, whatever the host error.
    RuntimeFailure(kWriteFault, FailureContext{"standard output", "write error", error, ""},
                   FailurePlace{FileKind::kStandardOutput, FileOperation::kWrite});
  }
  // Without TOP to start from, the run fails as a decompile does, after the
  // graph of what there is.
  if (menus.front().state != GraphMenuState::kRead) {
    const std::string_view menu_path = run.config.MenuPath.view();
    std::string missing =
        MissingMenuDirectory(run.files, menu_path, MenuPathPrefix(run.files, menu_path));
    if (missing.empty()) missing = "menu TOP: " + std::string(StateNote(menus.front().state));
    TheConsole().WriteErrorLine(DiagnosticLine(FailureContext{missing, "", 0, ""}));
    EndProgram(kFileNotFound);
  }
}

}  // namespace zent
