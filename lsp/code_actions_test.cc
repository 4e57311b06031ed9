// The quick fixes through the server, as an editor uses them: the action
// offered for a diagnostic, its edit applied to the open text, and the
// text checked again, without the finding.
#include "lsp/code_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "lsp/positions.h"
#include "lsp/server.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent::lsp {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using testing::DosLines;

// The order matters: the `at` and `edited` indices and the `texts` array of the cases below all
// count by it, 0 for the defaults, 1 for the macros and 2 for the menus.
const char* const kUris[] = {"file:///b/DEFAULTS.ZNT", "file:///b/MACROS.ZNT",
                             "file:///b/MENUS.ZNT"};

// The body uses $0 and $1, so a call with one argument leaves $1 empty and a call with two leaves
// nothing to add.
const std::string kGoto = DosLines({"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"});

// Runs a real server within the test, over a disk held in memory. Messages go in through Handle,
// and all that the server sends back is gathered in `received_`, which Call and Diagnostics
// search.
class CodeActionsTest : public ::testing::Test {
 protected:
  // The disk holds neither MACROS.ZNT nor MENUS.ZNT: their texts reach the server only through
  // didOpen.
  CodeActionsTest() {
    disk_.AddDirectory("/b");
    disk_.AddDirectory("/b/MENUS");
    disk_.AddFile("/b/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
    disk_.AddFile("/b/DEFAULTS.ZNT", "");
    Call("initialize", {{"capabilities", json::object()}});
  }

  // Sends a request and blocks until the answer with its id is in. After 10 seconds the test is
  // marked as failed and a null value is returned.
  json Call(const std::string& method, json params) {
    const int id = next_id_++;
    // Handled before the lock is taken: the server's callback locks the same mutex, so an answer
    // sent from within Handle would otherwise deadlock.
    server_.Handle(
        json({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}).dump());
    std::unique_lock<std::mutex> lock(mutex_);
    json response;
    // The condition is tested before the first wait, so an answer that came during Handle is found
    // as well.
    EXPECT_TRUE(arrived_.wait_for(lock, 10s, [&] {
      for (const json& message : received_) {
        // A notification has no id and yields null here, which equals no number.
        if (message.value("id", json()) == id) response = message;
      }
      return !response.is_null();
    })) << method;
    return response;
  }
  // A notification gets no answer to wait for, so its effects are seen only after a later Call,
  // such as the one in Diagnostics.
  void Notify(const std::string& method, json params) {
    server_.Handle(json({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}).dump());
  }
  // The latest diagnostics of `uri`, once the worker has done all asked.
  json Diagnostics(const std::string& uri) {
    // The content of this answer is ignored; waiting for it is what lets the checks asked for
    // earlier finish first.
    Call("textDocument/hover", {{"textDocument", {{"uri", "file:///none/X"}}},
                                {"position", {{"line", 0}, {"character", 0}}}});
    std::lock_guard<std::mutex> lock(mutex_);
    json found = json::array();
    // No break on a match: `received_` is never emptied, so older diagnostics of the same file
    // come first and the last ones must win.
    for (const json& message : received_) {
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["uri"] == uri) {
        found = message["params"]["diagnostics"];
      }
    }
    return found;
  }

  MemoryDisk disk_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<json> received_;
  // Never reused within a fixture, since old answers stay in `received_` and would match a
  // repeated id.
  int next_id_ = 1;
  // Declared last, so that it is built after the disk, mutex and list it uses and destroyed before
  // them.
  Server server_{[this](const std::string& body) {
                   std::lock_guard<std::mutex> lock(mutex_);
                   received_.push_back(json::parse(body));
                   arrived_.notify_all();
                 },
                 ServerOptions{}, disk_};
};

// `edits` (TextEdits as JSON) applied to `text`.
std::string Applied(std::string text, json edits) {
  std::vector<std::pair<std::size_t, json>> placed;
  // Positions in the edits refer to the text before any edit, so the line starts are taken once,
  // here.
  const std::vector<std::size_t> starts = ProtocolLineStarts(text);
  for (const json& edit : edits) {
    const auto at = [&](const json& position) {
      return OffsetOf(text, starts,
                      Position{position["line"].get<std::int64_t>(),
                               position["character"].get<std::int64_t>()});
    };
    placed.push_back({at(edit["range"]["start"]), edit});
  }
  // From the end, so that each edit's place is still where it was.
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [begin, edit] : placed) {
    // The line starts still hold for this edit, because only text behind it has changed so far.
    // For an insertion `end` equals `begin` and nothing is removed.
    const std::size_t end =
        OffsetOf(text, starts,
                 Position{edit["range"]["end"]["line"].get<std::int64_t>(),
                          edit["range"]["end"]["character"].get<std::int64_t>()});
    text.replace(begin, end - begin, edit["newText"].get<std::string>());
  }
  return text;
}

TEST_F(CodeActionsTest, EachFixMendsItsFinding) {
  const struct {
    const char* what;
    std::array<std::string, 3> texts;  // DEFAULTS.ZNT, MACROS.ZNT, MENUS.ZNT
    std::size_t at;                    // the file of the finding
    // Compared with the `code` of the published diagnostics.
    const char* kind;
    // Numbers in a title follow from the call: "(Hi)" gives one argument and the nested KEYED uses
    // $2, so three are needed, the title says $1 to $2, and two commas go in.
    const char* title;
    // Differs from `at` for an undefined macro: the finding is in the menus, the edit in the
    // macros.
    std::size_t edited;  // the file the fix edits
    std::string expected;
  } cases[] = {
      {"a menu that an item leads to",
       {"", kGoto, DosLines({"MENU:TOP", "@GOTO:(Files,FILES)", "ENDMENU"})},
       2,
       "missing-menu",
       "Define menu FILES at the end of MENUS.ZNT",
       2,
       DosLines({"MENU:TOP", "@GOTO:(Files,FILES)", "ENDMENU", "MENU:FILES", "ENDMENU"})},
      {"a menu, after a last menu left open, in a file of LF lines",
       {"", kGoto, "MENU:TOP\n@GOTO:(Files,FILES)"},
       2,
       "missing-menu",
       "Define menu FILES at the end of MENUS.ZNT",
       2,
       "MENU:TOP\n@GOTO:(Files,FILES)\nENDMENU\nMENU:FILES\nENDMENU\n"},
      {"an undefined macro, before the Ctrl-Z that ends the file",
       {"", kGoto + "\x1A", DosLines({"MENU:TOP", "TYPE=0", "@NEWONE:", "ENDMENU"})},
       2,
       "undefined-macro",
       "Define macro NEWONE in MACROS.ZNT",
       1,
       kGoto + DosLines({"MACRO:NEWONE", "ENDMAC"}) + "\x1A"},
      {"a blank after a number",
       {"", kGoto, DosLines({"MENU:TOP", "TYPE=0", "SEC=200 ", "ENDMENU"})},
       2,
       "number-not-read",
       "Take the blanks out of the number",
       2,
       DosLines({"MENU:TOP", "TYPE=0", "SEC=200", "ENDMENU"})},
      {"a tab before a default",
       {DosLines({"FG=\t7"}), kGoto, DosLines({"MENU:TOP", "TYPE=0", "ENDMENU"})},
       0,
       "number-not-read",
       "Take the blanks out of the number",
       0,
       DosLines({"FG=7"})},
      {"the last menu without ENDMENU",
       {"", kGoto, DosLines({"MENU:TOP", "TYPE=0"})},
       2,
       "menu-not-ended",
       "Add the missing ENDMENU",
       2,
       DosLines({"MENU:TOP", "TYPE=0", "ENDMENU"})},
      {"a call without its second argument",
       {"", kGoto, DosLines({"MENU:TOP", "@GOTO:(Files)", "ENDMENU"})},
       2,
       "missing-argument",
       "Add an empty argument for $1",
       2,
       DosLines({"MENU:TOP", "@GOTO:(Files,)", "ENDMENU"})},
      {"a call without two arguments, one used by a call in the body",
       {"",
        kGoto + DosLines({"MACRO:TRIO", "TYPE=0", "TEXT=$0", "@KEYED:", "ENDMAC", "MACRO:KEYED",
                          "KEY=$2", "ENDMAC"}),
        DosLines({"MENU:TOP", "@TRIO:(Hi)", "ENDMENU"})},
       2,
       "missing-argument",
       "Add empty arguments for $1 to $2",
       2,
       DosLines({"MENU:TOP", "@TRIO:(Hi,,)", "ENDMENU"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t file = 0; file < 3; ++file) {
      Notify("textDocument/didOpen", {{"textDocument",
                                       {{"uri", kUris[file]},
                                        {"languageId", "zent"},
                                        {"version", 1},
                                        {"text", c.texts[file]}}}});
    }
    json diagnostic;
    for (const json& each : Diagnostics(kUris[c.at])) {
      if (each.value("code", "") == c.kind) diagnostic = each;
    }
    // Ends the whole test, not just this case, since the steps below need a diagnostic to work on.
    ASSERT_FALSE(diagnostic.is_null()) << Diagnostics(kUris[c.at]).dump();
    const json actions =
        Call("textDocument/codeAction", {{"textDocument", {{"uri", kUris[c.at]}}},
                                         {"range", diagnostic["range"]},
                                         {"context", {{"diagnostics", {diagnostic}}}}})["result"];
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_EQ(actions[0]["title"], c.title);
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["diagnostics"][0]["code"], c.kind);
    const json changes = actions[0]["edit"]["changes"];
    ASSERT_EQ(changes.size(), 1u) << changes.dump();
    ASSERT_TRUE(changes.contains(kUris[c.edited])) << changes.dump();
    const std::string edited = Applied(c.texts[c.edited], changes[kUris[c.edited]]);
    EXPECT_EQ(edited, c.expected);

    // A change without a range replaces the whole text.
    Notify("textDocument/didChange", {{"textDocument", {{"uri", kUris[c.edited]}, {"version", 2}}},
                                      {"contentChanges", {{{"text", edited}}}}});
    // All three files are looked at, since a stub added to one could raise a finding in another.
    // Severity 1 is an error in the protocol; milder findings may remain.
    for (const char* uri : kUris) {
      for (const json& each : Diagnostics(uri)) {
        EXPECT_NE(each.value("code", ""), c.kind) << each.dump();
        EXPECT_NE(each["severity"], 1) << each.dump();
      }
    }
    // Lets the next case open the same files afresh at version 1.
    for (const char* uri : kUris)
      Notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  }
}

TEST_F(CodeActionsTest, NoFixWhereTheFindingIsNotInTheRange) {
  Notify("textDocument/didOpen",
         {{"textDocument",
           {{"uri", kUris[1]}, {"languageId", "zent"}, {"version", 1}, {"text", kGoto}}}});
  Notify("textDocument/didOpen",
         {{"textDocument",
           {{"uri", kUris[2]},
            {"languageId", "zent"},
            {"version", 1},
            {"text", DosLines({"MENU:TOP", "TEXT=x", "TYPE=0", "SEC=1 x", "SEC=2 "})}}}});
  // Makes sure there are findings, so that the empty lists expected below mean something.
  ASSERT_FALSE(Diagnostics(kUris[2]).empty());
  const auto titles = [&](int line) {
    // An empty range at the line's start is enough, as ranges are matched by line and not by
    // column.
    json range = {{"start", {{"line", line}, {"character", 0}}},
                  {"end", {{"line", line}, {"character", 0}}}};
    const json actions =
        Call("textDocument/codeAction", {{"textDocument", {{"uri", kUris[2]}}},
                                         {"range", range},
                                         {"context", {{"diagnostics", json::array()}}}})["result"];
    std::vector<std::string> found;
    for (const json& action : actions) {
      found.push_back(action["title"]);
    }
    return found;
  };
  EXPECT_EQ(titles(1), std::vector<std::string>{});
  // "1 x" is no number with blanks in it: nothing to take out.
  EXPECT_EQ(titles(3), std::vector<std::string>{});
  // "2 " shrinks to "2", which is shorter and still a number, so the fix is offered.
  EXPECT_EQ(titles(4), (std::vector<std::string>{"Take the blanks out of the number"}));
  // The menu-not-ended finding stands at the MENU: line.
  EXPECT_EQ(titles(0), (std::vector<std::string>{"Add the missing ENDMENU"}));
}

}  // namespace
}  // namespace zent::lsp
