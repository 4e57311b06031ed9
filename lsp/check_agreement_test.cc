// The server against zent --check: random boards driven through random
// edits, saves, closes, reopens and changes on the disk; after each step the
// diagnostics the server has published equal the findings that the check
// shows for the same texts saved, place, severity, kind and message.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "common/program.h"
#include "common/utf8_text.h"
#include "compiler/check.h"
#include "lsp/board_disk.h"
#include "lsp/documents.h"
#include "lsp/server.h"
#include "platform/console.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent::lsp {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Lines of code page 437 text, good and bad: tabs, control bytes, bytes
// above 127, macro calls, lines without a keyword.
const char* const kMenuLines[] = {
    "MENU:TOP",
    "MENU:FILES",
    "TEXT=Main",
    "ENDMENU",
    "TYPE=1",
    "DATA=FILES",
    "DATA=NOWHERE",
    "@GOTO:(F,FILES)",
    "@GOTO:(T,TOP)",
    "@NONE:",
    "NO KEYWORD HERE",
    "TEXT=\tcaf\x82\ty",
    "KEY=\x01",
    "SEC=abc",
    "x\tTYPE=9",
    "TEXT=\x9b\xe1\xfe",
    " ",
    "TYPE=0",
    "FG=99",
    "ENDMAC",
};
// Lines are drawn one by one, so a macro may lack its header or its end. When the first five do
// come in order, "@GOTO:(F,FILES)" gives F for $0 and FILES for $1, while $9 asks for an argument
// that the call does not have.
const char* const kMacroLines[] = {"MACRO:GOTO", "TYPE=1", "KEY=$0", "DATA=$1", "ENDMAC",
                                   "MACRO:",     "JUNK",   "\x82",   "TEXT=$9"};
const char* const kDefaultLines[] = {"SEC=10", "FG=7", "SEC=x\ty", "BAD\x01", "A=X------- B=--"};

struct Board {
  bool utf8 = false;
  std::string names[3];  // the file names of DEFAULTS.ZNT, MACROS.ZNT, MENUS.ZNT
};

// Runs a live server on disk_ and compares two multisets of strings in one form: Published, from
// the messages the server sent, and Checked, from the console of a separate check. Drive makes the
// random steps and keeps its own record of what both should be looking at. Multisets are used so
// that a finding reported twice on one side and once on the other is a difference.
class CheckAgreementTest : public ::testing::Test {
 protected:
  void Start(bool utf8) {
    utf8_ = utf8;
    // The callback may run on a thread of the server's, so received_ is touched only under mutex_;
    // the notice wakes a Request that waits for its reply.
    server_ = std::make_unique<Server>(
        [this](const std::string& body) {
          std::lock_guard<std::mutex> lock(mutex_);
          received_.push_back(json::parse(body));
          arrived_.notify_all();
        },
        ServerOptions{utf8}, disk_);
    Request("initialize", {{"capabilities", json::object()}});
  }
  // The server goes before the members that its callback and its disk reference use.
  ~CheckAgreementTest() override { server_.reset(); }

  void Send(json message) {
    message["jsonrpc"] = "2.0";
    server_->Handle(message.dump());
  }
  void Request(const std::string& method, json params) {
    const int id = next_id_++;
    Send({{"id", id}, {"method", method}, {"params", std::move(params)}});
    std::unique_lock<std::mutex> lock(mutex_);
    // Other messages, such as diagnostics, may arrive before the reply, so the whole list is
    // searched for the id on each wake. The id is new for each request, so an older reply cannot
    // match.
    ASSERT_TRUE(arrived_.wait_for(lock, 20s, [&] {
      for (const json& message : received_) {
        if (message.contains("id") && message["id"] == id) return true;
      }
      return false;
    }));
  }
  // A hover on a document that was never opened, sent for its reply alone. The comparison relies
  // on that reply coming after the diagnostics of the messages sent before it.
  void Settle() {
    Request("textDocument/hover", {{"textDocument", {{"uri", "file:///none/X"}}},
                                   {"position", {{"line", 0}, {"character", 0}}}});
  }

  // The editor's form of code page 437 text (or of UTF-8 with --utf8).
  std::string EditorText(const std::string& bytes) const {
    return utf8_ ? bytes : Cp437TextToUtf8(bytes);
  }

  // "FILE|LINE|CHARACTER|SEVERITY|KIND|MESSAGE" of every diagnostic last
  // published, FILE the source's name in upper case.
  std::multiset<std::string> Published() {
    // A publication replaces the earlier one for its URI, so only the latest counts; an empty list
    // clears what was there.
    std::map<std::string, json> last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const json& message : received_) {
        if (message.value("method", "") == "textDocument/publishDiagnostics") {
          last[message["params"]["uri"]] = message["params"]["diagnostics"];
        }
      }
    }
    std::multiset<std::string> found;
    for (const auto& [uri, diagnostics] : last) {
      // Upper case lets "Menus.znt" compare equal to the MENUS.ZNT that Checked writes.
      std::string name = uri.substr(uri.rfind('/') + 1);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const json& d : diagnostics) {
        found.insert(name + "|" + std::to_string(d["range"]["start"]["line"].get<int>()) + "|" +
                     std::to_string(d["range"]["start"]["character"].get<int>()) + "|" +
                     (d["severity"] == 1 ? "error" : "warning") + "|" + d.value("code", "") + "|" +
                     d["message"].get<std::string>());
      }
    }
    return found;
  }

  // What zent --check shows for the texts saved, in the same form: a
  // finding about another file is on each source, at its start.
  std::multiset<std::string> Checked(const std::map<std::string, std::string>& texts) {
    // A new disk for each call, so nothing of an earlier step can reach the expected result.
    MemoryDisk saved;
    saved.AddDirectory("/b");
    saved.AddDirectory("/b/MENUS");
    saved.AddFile("/b/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
    for (const auto& [path, bytes] : texts) saved.AddFile(path, bytes);
    // The board directory as the check's current one; it writes nothing.
    BoardDisk board("/b", {}, saved);
    Console console(Console::Mode::kModelOnly);
    RunInstalled(console, board, [&](FileSession& files) { RunCheck(files, utf8_); });
    std::multiset<std::string> found;
    // The screen holds code page 437; the editor is shown it as UTF-8.
    std::istringstream screen(Cp437TextToUtf8(console.ScreenText()));
    std::string line;
    while (std::getline(screen, line)) {
      // The kind is looked for from the end of the line, so a " [" within the message stays part
      // of the message.
      const std::size_t kind_at = line.rfind(" [");
      const std::size_t what_at = line.find(" error: ") != std::string::npos
                                      ? line.find(" error: ")
                                      : line.find(" warning: ");
      // Only lines with a severity and a closing "[kind]" are findings; indented lines and other
      // output are passed over.
      if (line.starts_with(" ") || what_at == std::string::npos || kind_at == std::string::npos ||
          !line.ends_with("]")) {
        continue;
      }
      const bool error = line.compare(what_at, 8, " error: ") == 0;
      // The marks " error: " and " warning: " are 8 and 10 characters long. "MENUS.ZNT:3:1: error:
      // Bad [k]" gives the message "Bad", the kind "k" and the place "MENUS.ZNT:3:1".
      const std::string message =
          line.substr(what_at + (error ? 8 : 10), kind_at - what_at - (error ? 8 : 10));
      const std::string kind = line.substr(kind_at + 2, line.size() - kind_at - 3);
      std::string place = line.substr(0, what_at - 1);  // without the ':'
      std::string file = place;
      int number = 0, column = 1;
      if (const std::size_t colon = place.find(':'); colon != std::string::npos) {
        file = place.substr(0, colon);
        const std::size_t second = place.find(':', colon + 1);
        number = std::stoi(place.substr(colon + 1, second - colon - 1));
        column = std::stoi(place.substr(second + 1));
      }
      std::string upper = file;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::string tail = std::string("|") + (error ? "error" : "warning") + "|" + kind + "|";
      if (upper != "DEFAULTS.ZNT" && upper != "MACROS.ZNT" && upper != "MENUS.ZNT") {
        for (const char* source : {"DEFAULTS.ZNT", "MACROS.ZNT", "MENUS.ZNT"}) {
          found.insert(std::string(source) + "|0|0" + tail + file + ": " + message);
        }
        continue;
      }
      int character = 0;
      if (number > 0) {
        // The editor's text of that line: the character at the column, or
        // the line's start where the finding is the whole line.
        std::string text;
        for (const auto& [path, bytes] : texts) {
          // Drops the leading "/b/".
          std::string name = path.substr(3);
          for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          if (name == upper) text = bytes;
        }
        const std::vector<std::string> lines = testing::DosLinesOf(text);
        // A source that is missing, or a line past its end, gives an empty row and so the
        // character 0.
        const std::string row = number <= static_cast<int>(lines.size()) ? lines[number - 1] : "";
        // The byte-order mark is three bytes in the row but one character to the editor, and the
        // check's column does not count it. Column 5 on such a line is byte 7 of the row and
        // character 5; without a mark it is byte 4 and character 4.
        const bool mark = utf8_ && number == 1 && row.starts_with("\xEF\xBB\xBF");
        const std::size_t at = (mark ? 3 : 0) + static_cast<std::size_t>(column - 1);
        // A column counts as a place only when it is past the first and falls on something other
        // than a blank; otherwise the finding is expected at the line's start, after any mark.
        const bool token = column > 1 && at < row.size() && row[at] != ' ' && row[at] != '\t';
        character = (mark ? 1 : 0) + (token ? column - 1 : 0);
        // The check counts lines from 1, the protocol from 0.
        number -= 1;
      }
      found.insert(upper + "|" + std::to_string(number) + "|" + std::to_string(character) + tail +
                   message);
    }
    return found;
  }

  void Drive(unsigned seed, bool utf8, const char* menus_name, int steps) {
    Start(utf8);
    // The engine's sequence is fixed by the standard and pick takes a plain remainder, so a seed
    // repeats the same run and a failing step can be reached again.
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string paths[3] = {"/b/DEFAULTS.ZNT", "/b/MACROS.ZNT",
                                  std::string("/b/") + menus_name};
    auto random_text = [&](std::size_t source) {
      std::vector<std::string> lines;
      // From 1 to 7 lines, so a source is never empty.
      const std::size_t count = 1 + pick(7);
      for (std::size_t i = 0; i < count; ++i) {
        if (source == 0) lines.push_back(kDefaultLines[pick(std::size(kDefaultLines))]);
        if (source == 1) lines.push_back(kMacroLines[pick(std::size(kMacroLines))]);
        if (source == 2) lines.push_back(kMenuLines[pick(std::size(kMenuLines))]);
      }
      std::string text = testing::DosLines(lines);
      if (utf8) {
        // The same characters as UTF-8, some sources with a byte-order mark.
        text = Cp437TextToUtf8(text);
        if (pick(2) == 0) text = "\xEF\xBB\xBF" + text;
      }
      return text;
    };
    disk_.AddDirectory("/b");
    disk_.AddDirectory("/b/MENUS");
    disk_.AddFile("/b/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
    // on_disk mirrors the sources on disk_ and open holds the texts in the editor, both in the
    // sources' own encoding; EditorText converts only what is sent.
    std::map<std::string, std::string> on_disk, open;
    for (std::size_t s = 0; s < 3; ++s) {
      on_disk[paths[s]] = random_text(s);
      disk_.AddFile(paths[s], on_disk[paths[s]]);
    }
    int version = 1;
    for (int step = 0; step < steps; ++step) {
      const std::size_t s = pick(3);
      const std::string& path = paths[s];
      const std::string uri = UriOfPath(path);
      const bool is_open = open.count(path) > 0;
      // Opening or editing takes two chances of six; saving, closing, a change on the disk and
      // doing nothing take one each. Saving or closing a document that is not open does nothing.
      switch (pick(6)) {
        case 0:
        case 1:  // open, or an edit of the whole text
          if (!is_open) {
            open[path] = random_text(s);
            Send({{"method", "textDocument/didOpen"},
                  {"params",
                   {{"textDocument",
                     {{"uri", uri},
                      {"languageId", "zent"},
                      {"version", ++version},
                      {"text", EditorText(open[path])}}}}}});
          } else {
            open[path] = random_text(s);
            Send({{"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                    {"contentChanges", {{{"text", EditorText(open[path])}}}}}}});
          }
          break;
        case 2:  // saved
          if (!is_open) break;
          // The file is written before the notice goes out, so a check started by the notice finds
          // the saved bytes.
          on_disk[path] = open[path];
          disk_.AddFile(path, on_disk[path]);
          Send(
              {{"method", "textDocument/didSave"}, {"params", {{"textDocument", {{"uri", uri}}}}}});
          break;
        case 3:  // closed
          if (!is_open) break;
          // From here the disk's text counts again, and the unsaved edits are lost.
          open.erase(path);
          Send({{"method", "textDocument/didClose"},
                {"params", {{"textDocument", {{"uri", uri}}}}}});
          break;
        case 4:  // changed on the disk, or gone from it
          // One time in three the file goes away. The event says "changed" (type 2) even then, and
          // also when a missing file comes back, so the server must find out from the disk which
          // it was.
          if (pick(3) == 0) {
            on_disk.erase(path);
            disk_.Remove(path);
          } else {
            on_disk[path] = random_text(s);
            disk_.AddFile(path, on_disk[path]);
          }
          Send({{"method", "workspace/didChangeWatchedFiles"},
                {"params", {{"changes", {{{"uri", uri}, {"type", 2}}}}}}});
          break;
        default:  // nothing new
          break;
      }
      if (open.empty()) continue;  // the server says nothing of a board none of whose files is open
      Settle();
      std::map<std::string, std::string> texts = on_disk;
      // An open text wins over the file, and stands even when the file has been removed; a change
      // on the disk under an open document thus leaves the expected findings as they were.
      for (const auto& [p, bytes] : open) texts[p] = bytes;
      // Stops the run at the first difference, since later steps build on the same server state.
      ASSERT_EQ(Published(), Checked(texts)) << "seed " << seed << ", step " << step;
    }
  }

  bool utf8_ = false;
  MemoryDisk disk_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  // Never emptied: Published goes through all messages since the start and lets later ones win.
  std::vector<json> received_;
  int next_id_ = 1;
  // Declared last, as it is built on the disk and reports into the members above.
  std::unique_ptr<Server> server_;
};

TEST_F(CheckAgreementTest, CodePage437Sources) { Drive(1, false, "MENUS.ZNT", 150); }

TEST_F(CheckAgreementTest, Utf8SourcesWithByteOrderMarks) { Drive(2, true, "MENUS.ZNT", 150); }

// Here the menus source is "Menus.znt" on the disk and in its URI, so the server and the check
// must both find it whatever the case of its letters.
TEST_F(CheckAgreementTest, ASourceNamedInOtherLetters) { Drive(3, false, "Menus.znt", 100); }

}  // namespace
}  // namespace zent::lsp
