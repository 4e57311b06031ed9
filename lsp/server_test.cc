// The server in this process, on an in-memory board: the messages as an
// editor sends them, the answers and notifications as it receives them.
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "common/host_paths.h"
#include "lsp/documents.h"
#include "lsp/framing.h"
#include "tests/support/in_process.h"
#include "tests/support/memory_disk.h"

namespace zent::lsp {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Publications compares URIs letter by letter, so a test that opens a file under another spelling
// has to look for its findings under that spelling.
const char* const kMenusUri = "file:///b/MENUS.ZNT";
const char* const kMacrosUri = "file:///b/MACROS.ZNT";

// A disk whose reads of one file wait until they are let go, so that a test
// can act while a check is under way.
class HeldDisk : public MemoryDisk {
 public:
  // Sets the path and nothing else: begun_ and let_go_ run on, so a second Hold in one test would
  // count from where the first left off. Reads that began earlier are not stopped, so Hold has to
  // come before the message that starts the check.
  void Hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = path;
  }
  // Waits until `count` reads of the held file have begun since Hold.
  bool WaitForHeldRead(int count = 1) {
    // The predicate is looked at before the first wait, so a read that began earlier is not
    // missed. After ten seconds the answer is false, which callers assert on rather than hang.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return begun_ >= count; });
  }
  // The first read not yet let go goes on (now or when it begins); later
  // ones still wait.
  void LetOneReadGo() {
    // A permit may be given before its read begins. With three calls made early, reads 0, 1 and 2
    // pass at once and read 3 waits, since let_go_ is 3 and a read needs it greater than its own
    // number.
    std::lock_guard<std::mutex> lock(mutex_);
    ++let_go_;
    changed_.notify_all();
  }
  // An empty held_ ends the wait of every read already stopped, whatever its number, and lets
  // later ones pass without being counted in begun_.
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }
  // How many reads of `path` have begun, held or not.
  int ReadsOf(const std::string& path) {
    // A path not read yet gets an entry of zero here, so the first call for it gives 0.
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_[path];
  }
  // Runs on the thread that reads the board, which the test means to stop. The mutex is given up
  // while the read waits, so the test can still call LetOneReadGo, Release or ReadsOf meanwhile.
  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++reads_[path];
      if (!held_.empty() && path == held_) {
        // The count before this read is its number, from 0. It is raised before the notification,
        // so WaitForHeldRead(1) comes back once read 0 is here, and read 0 goes on when let_go_
        // reaches 1.
        const int read = begun_++;
        changed_.notify_all();
        changed_.wait(lock, [&] { return held_.empty() || let_go_ > read; });
      }
    }
    // The file is opened after the wait and outside the lock, so a held read gets the file as it
    // is when let go, not as it was when the read began.
    return MemoryDisk::OpenRead(path, out);
  }

 private:
  // Guards the four fields below. One condition variable serves both directions, the test waiting
  // for a read to begin and the read waiting to be let go, which is why each change wakes all
  // waiters.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string held_;
  // Counts reads of the held path while it is held; reads_ counts those of every path at all
  // times.
  int begun_ = 0;
  int let_go_ = 0;
  std::map<std::string, int> reads_;
};

// A test plays the editor: it sends messages on its own thread, and the server's go through sink_
// into received_, in order of arrival. Since the worker takes its tasks in order, waiting for the
// answer to a late request shows that earlier ones are done. The tests look at received_ after
// such a wait instead of sleeping.
class ServerTest : public ::testing::Test {
 protected:
  // The members are made before this body runs, so server_ already refers to disk_ while the board
  // is laid out. That works because no message has been sent yet. The backslash in "MENUS\\" is a
  // single one in the record, and the directory it names is /b/MENUS.
  ServerTest() {
    disk_.AddDirectory("/b");
    disk_.AddDirectory("/b/MENUS");
    disk_.AddFile("/b/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
    disk_.AddFile("/b/DEFAULTS.ZNT", testing::DosLines({"SEC=10"}));
    disk_.AddFile("/b/MACROS.ZNT",
                  testing::DosLines({"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"}));
    disk_.AddFile("/b/MENUS.ZNT",
                  testing::DosLines({"MENU:TOP", "TEXT=Main", "@GOTO:(Files,FILES)", "ENDMENU",
                                     "MENU:FILES", "TEXT=Files", "@GOTO:(Back,TOP)", "ENDMENU"}));
  }
  // Runs before the members are destroyed. If a test fails between Hold and Release, the worker is
  // still waiting in OpenRead, and destroying server_ could then wait for a thread that nobody
  // wakes.
  ~ServerTest() override { disk_.Release(); }

  // Takes the message by value so that it can add the version member every JSON-RPC message must
  // have. Handle's result is dropped; tests of the exit notification call Handle themselves.
  void Send(json message) {
    message["jsonrpc"] = "2.0";
    server_->Handle(message.dump());
  }
  // No id is given, which is what makes the message a notification: the protocol allows no answer,
  // so a test learns of its effect through Settle or WaitFor.
  void Notify(const std::string& method, json params) {
    Send({{"method", method}, {"params", std::move(params)}});
  }
  // The response to a request, waited for.
  json Request(const std::string& method, json params) {
    // These ids count up from 1. Tests that choose their own ids take ones well above, such as 77
    // or 100, so that the two do not meet.
    const int id = next_id_++;
    Send({{"id", id}, {"method", method}, {"params", std::move(params)}});
    json response;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. When the ten
    // seconds run out the test is marked failed and a null json is returned, so the caller's next
    // checks fail too.
    EXPECT_TRUE(WaitFor([&] {
      for (const json& message : received_) {
        if (message.contains("id") && message["id"] == id) {
          response = message;
          return true;
        }
      }
      return false;
    })) << method
        << " was not answered";
    return response;
  }
  // Calls `done` with mutex_ held. A predicate may therefore read received_ directly, but must not
  // call Publications, AnswersTo or Shown, which lock the same mutex and would deadlock.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, 10s, done);
  }
  // The diagnostics published for `uri` so far, in order.
  std::vector<json> Publications(const std::string& uri) {
    // Copies are returned, so the caller can go on reading them without the lock while the worker
    // adds further messages.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<json> found;
    for (const json& message : received_) {
      // Answers have no method; value() gives "" for them, so they are passed over before their
      // params are looked at.
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["uri"] == uri) {
        found.push_back(message["params"]);
      }
    }
    return found;
  }
  // Waits until the worker has done everything asked so far.
  void Settle() {
    // A barrier: the hover is queued behind all that was sent before, so its answer comes after
    // the checks of those changes have run and published. What the answer says does not matter,
    // and the file is one no test opens.
    Request("textDocument/hover", {{"textDocument", {{"uri", "file:///none/X"}}},
                                   {"position", {{"line", 0}, {"character", 0}}}});
  }
  // No capabilities are declared. A test that needs one, such as registration of watched files,
  // sends its own initialize request instead.
  void Initialize() { Request("initialize", {{"capabilities", json::object()}}); }
  // The version comes back in the published diagnostics, and tests use it to tell which text a
  // check saw. Opening a URI that is already open replaces its text.
  void Open(const std::string& uri, const std::vector<std::string>& lines, int version = 1) {
    Notify("textDocument/didOpen", {{"textDocument",
                                     {{"uri", uri},
                                      {"languageId", "zent"},
                                      {"version", version},
                                      {"text", testing::DosLines(lines)}}}});
  }
  // A content change without a range stands for the whole document in the protocol, so this works
  // whatever text the server held before, even none.
  void Replace(const std::string& uri, const std::vector<std::string>& lines, int version) {
    Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                      {"contentChanges", {{{"text", testing::DosLines(lines)}}}}});
  }

  // The messages received that answer `id`.
  std::vector<json> AnswersTo(const json& id) {
    // Gives all answers rather than the first, so that a test can see a request answered twice. A
    // null id finds the errors for messages whose id could not be told.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<json> found;
    for (const json& message : received_) {
      // The server's own requests, such as client/registerCapability, carry an id as well; having
      // a method tells them from answers.
      if (message.contains("id") && message["id"] == id && !message.contains("method")) {
        found.push_back(message);
      }
    }
    return found;
  }

  // The order of these members matters: server_ comes last, so it is made after the disk, the lock
  // and the sink it uses, and is destroyed before them, while its worker may still send or read.
  HeldDisk disk_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<json> received_;
  int next_id_ = 1;
  // Called on the worker's thread, and on the test's own thread from inside Handle for protocol
  // errors. So a test must not hold mutex_ while it sends, or the sink would wait for it forever.
  // A body that is not JSON makes parse throw.
  std::function<void(const std::string&)> sink_ = [this](const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(json::parse(body));
    arrived_.notify_all();
  };
  std::unique_ptr<Server> server_ = std::make_unique<Server>(sink_, ServerOptions{}, disk_);
};

TEST_F(ServerTest, UnsavedTextOfEverySourceIsCheckedAndTheBoardNeverWritten) {
  const auto files_before = disk_.FilePaths();
  const std::string menus_before = disk_.Bytes("/b/MENUS.ZNT");
  Initialize();
  // A call of a macro that only the unsaved MACROS.ZNT will define.
  const std::vector<std::string> menus = {"MENU:TOP",   "TEXT=Main",        "@GOTO:(Files,FILES)",
                                          "@NEWONE:",   "ENDMENU",          "MENU:FILES",
                                          "TEXT=Files", "@GOTO:(Back,TOP)", "ENDMENU"};
  Open(kMenusUri, menus);
  // Without this the test might look before the worker has published anything, or see the result
  // of an earlier check.
  Settle();
  auto published = Publications(kMenusUri);
  ASSERT_FALSE(published.empty());
  const json& diagnostics = published.back()["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  // In the protocol severity 1 is an error and 2 a warning.
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  EXPECT_EQ(diagnostics[0]["source"], "zent");
  EXPECT_NE(diagnostics[0]["message"].get<std::string>().find("undefined macro 'NEWONE'"),
            std::string::npos);
  // The whole of line 4 ("@NEWONE:", 8 characters).
  EXPECT_EQ(diagnostics[0]["range"],
            json::parse(R"({"start":{"line":3,"character":0},"end":{"line":3,"character":8}})"));
  EXPECT_EQ(published.back()["version"], 1);

  // The other file's unsaved text mends it, where the error was written.
  Open(kMacrosUri, {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC", "MACRO:NEWONE",
                    "TYPE=0", "ENDMAC"});
  // The change is in MACROS.ZNT, but the publication looked at is that of MENUS.ZNT: a check
  // covers the whole board, so opening one source has to renew the findings of the others.
  Settle();
  published = Publications(kMenusUri);
  // A publication replaces the one before it for the same URI, so the last one is what the editor
  // shows. An empty list is how findings are taken away.
  EXPECT_TRUE(published.back()["diagnostics"].empty()) << published.back().dump();

  // Closed, MACROS.ZNT is read from the disk again, which lacks the macro.
  Notify("textDocument/didClose", {{"textDocument", {{"uri", kMacrosUri}}}});
  Settle();
  EXPECT_EQ(Publications(kMenusUri).back()["diagnostics"].size(), 1u);

  // Equal path lists show that no file was added or removed, such as a compiled menu or a
  // temporary file; the bytes show that the unsaved text did not reach the source.
  EXPECT_EQ(disk_.FilePaths(), files_before);
  EXPECT_EQ(disk_.Bytes("/b/MENUS.ZNT"), menus_before);
}

TEST_F(ServerTest, WarningsAndIncrementalChanges) {
  Initialize();
  Open(kMenusUri, {"MENU:TOP", "TEXT=Main", "@GOTO:(Files,FILES)", "ENDMENU", "MENU:FILES",
                   "TEXT=Files", "@GOTO:(Back,TOP)", "ENDMENU"});
  Settle();
  EXPECT_TRUE(Publications(kMenusUri).back()["diagnostics"].empty());
  // "FILES" on line 3 becomes "NOWHERE": the item leads to a menu no one has.
  Notify("textDocument/didChange", json::parse(R"({
    "textDocument": {"uri": "file:///b/MENUS.ZNT", "version": 2},
    "contentChanges": [{"range": {"start": {"line": 2, "character": 13},
                                  "end": {"line": 2, "character": 18}},
                        "text": "NOWHERE"}]})"));
  // Characters count from 0 and the end is not included. In "@GOTO:(Files,FILES)" the second name
  // fills characters 13 to 17, so the range 13 to 18 turns the line into "@GOTO:(Files,NOWHERE)"
  // and keeps the closing bracket.
  Settle();
  const json last = Publications(kMenusUri).back();
  EXPECT_EQ(last["version"], 2);
  // Other warnings may stand beside the one looked for, since TOP no longer leads to FILES. Each
  // has to be a warning, and one has to name NOWHERE on the changed line.
  bool missing = false;
  for (const json& diagnostic : last["diagnostics"]) {
    EXPECT_EQ(diagnostic["severity"], 2) << diagnostic.dump();
    if (diagnostic["range"]["start"]["line"] == 2 &&
        diagnostic["message"].get<std::string>().find("NOWHERE") != std::string::npos) {
      missing = true;
    }
  }
  EXPECT_TRUE(missing) << last.dump();
}

// The warnings of what the compile gets silently wrong reach the editor,
// each under its own file and at the text at fault.
TEST_F(ServerTest, TrapsOfTheCompileArePublishedWhereTheyAreWritten) {
  Initialize();
  Open(kMacrosUri, {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "TXET=$0", "ENDMAC"});
  Open(kMenusUri, {"MENU:TOP", "TEXT=Main", "@GOTO:(Files,FILES)", "SEC=200 ", "ENDMENU",
                   "MENU:FILES", "TEXT=Files", "@GOTO:(Back,TOP)", "ENDMENU"});
  Settle();
  // The line "SEC=200 " ends in a blank. The finding starts at character 4, just after "SEC=", so
  // the editor underlines the value and not the keyword.
  const json menus = Publications(kMenusUri).back()["diagnostics"];
  ASSERT_EQ(menus.size(), 1u) << menus.dump();
  EXPECT_EQ(menus[0]["code"], "number-not-read");
  EXPECT_EQ(menus[0]["severity"], 2);
  EXPECT_EQ(menus[0]["range"]["start"], json::parse(R"({"line":3,"character":4})"));
  const json macros = Publications(kMacrosUri).back()["diagnostics"];
  ASSERT_EQ(macros.size(), 1u) << macros.dump();
  EXPECT_EQ(macros[0]["code"], "ignored-line");
  EXPECT_EQ(macros[0]["range"]["start"]["line"], 4);
}

TEST_F(ServerTest, ACheckOvertakenByAChangeIsNeverPublished) {
  Initialize();
  // MACROS.ZNT is not open, so the check has to read it from the disk, and can be stopped there.
  // The hold is set before the document is opened, or the check might be past that read.
  disk_.Hold("/b/MACROS.ZNT");
  Open(kMenusUri, {"MENU:TOP", "FIRST BAD LINE", "ENDMENU"}, 1);
  // Makes sure the first check has really begun. Without it version 2 could arrive before any
  // check ran, and the test would pass without an overtaken check.
  ASSERT_TRUE(disk_.WaitForHeldRead());
  // The check of version 1 is under way; version 2 comes.
  Replace(kMenusUri, {"MENU:TOP", "TEXT=ok", "SECOND BAD LINE", "ENDMENU"}, 2);
  disk_.Release();
  Settle();
  const auto published = Publications(kMenusUri);
  ASSERT_FALSE(published.empty());
  // Every publication is looked at, not just the last: findings of version 1 shown for a moment
  // and then replaced would be wrong too.
  for (const json& publication : published) {
    EXPECT_EQ(publication["version"], 2) << publication.dump();
  }
  const json& diagnostics = published.back()["diagnostics"];
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 2);
}

TEST_F(ServerTest, BoardsOfSeveralDirectoriesAtOnce) {
  disk_.AddDirectory("/c");
  disk_.AddDirectory("/c/MENUS");
  disk_.AddFile("/c/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
  disk_.AddFile("/c/DEFAULTS.ZNT", "");
  disk_.AddFile("/c/MACROS.ZNT", testing::DosLines({"MACRO:ONLYC", "TYPE=0", "ENDMAC"}));
  Initialize();
  // The same lines in both boards: only /c has the macro.
  const std::vector<std::string> lines = {"MENU:TOP", "@ONLYC:", "ENDMENU"};
  Open(kMenusUri, lines);
  Open("file:///c/MENUS.ZNT", lines);
  Settle();
  // Board /b has GOTO alone on the disk, so the call is an error there, while the same text is
  // clean in /c. Macros kept for one board must not be seen by the check of the other, though one
  // worker checks both.
  const json in_b = Publications(kMenusUri).back()["diagnostics"];
  ASSERT_FALSE(in_b.empty());
  EXPECT_EQ(in_b[0]["code"], "undefined-macro") << in_b.dump();
  EXPECT_TRUE(Publications("file:///c/MENUS.ZNT").back()["diagnostics"].empty())
      << Publications("file:///c/MENUS.ZNT").back().dump();
}

TEST_F(ServerTest, ABoardIsLetGoWhenItsLastSourceClosesAndSpelledOnlyOneWay) {
  Initialize();
  // Three spellings of one file.
  Open("file:///b/./MENUS.ZNT", {"MENU:TOP", "BAD LINE", "ENDMENU"});
  // Going into MENUS and back out leads to /b/MENUS.ZNT again, so this opens the document that is
  // already open, under a new spelling. Findings are then looked for under this later spelling.
  Open("file:///b/MENUS/../MENUS.ZNT", {"MENU:TOP", "BAD LINE", "ENDMENU"});
  Open("file:///b//MACROS.ZNT", {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"});
  Settle();
  // Counted after Settle, since a board waiting for a check is held as well. A count of 2 or more
  // would mean that a path was used as a key before its "." and ".." or doubled slash were
  // resolved.
  EXPECT_EQ(server_->BoardsHeld(), 1u);
  EXPECT_FALSE(Publications("file:///b/MENUS/../MENUS.ZNT").back()["diagnostics"].empty());
  Notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///b/MENUS.ZNT"}}}});
  Settle();
  EXPECT_EQ(server_->BoardsHeld(), 1u);  // MACROS.ZNT is still open
  Notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///b/MACROS.ZNT"}}}});
  Settle();
  // The documents were closed under other spellings than those they were opened with, so a count
  // of 0 shows that closing resolves paths the same way as opening.
  EXPECT_EQ(server_->BoardsHeld(), 0u);
  // What it published is cleared: the editor keeps no findings of it.
  for (const char* uri : {kMenusUri, kMacrosUri, "file:///b/DEFAULTS.ZNT"}) {
    const auto published = Publications(uri);
    // A file may have had no publication under this spelling, which is fine. The check after the
    // loop makes sure that at least MENUS.ZNT had one, so the loop has something to look at.
    if (!published.empty()) {
      EXPECT_TRUE(published.back()["diagnostics"].empty()) << uri;
    }
  }
  EXPECT_FALSE(Publications(kMenusUri).empty());
  // A change on the disk brings nothing back.
  Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", kMenusUri}, {"type", 2}}}}});
  Settle();
  // Type 2 means changed in the protocol. A file of a board with no open source gives no reason to
  // check that board, or it would be held again with nothing left to close.
  EXPECT_EQ(server_->BoardsHeld(), 0u);
}

// Each URI the client sent is answered as it spelt it; a URI the server
// makes itself spells ':' (the colon of a Windows drive letter) as the
// client's first URI did, whatever another URI spelt.
TEST_F(ServerTest, UrisTheServerMakesSpellTheColonAsTheClientDid) {
  // The first board spells the colon plainly and the second as %3A. The expected URI of MACROS.ZNT
  // has a plain colon for both, because the first URI sent decides for those the server makes.
  const struct {
    std::string board;   // as the client spells it, the first one first
    std::string macros;  // MACROS.ZNT, never opened: a URI of the server's
  } boards[] = {{"file:///Z:/b/", "file:///Z:/b/MACROS.ZNT"},
                {"file:///Y%3A/b/", "file:///Y:/b/MACROS.ZNT"}};
  for (const auto& b : boards) {
    // The path comes from the server's own PathOfUri, which turns %3A back into a colon, so the
    // files are laid where the server will look for them. The URIs of the table are valid, so the
    // result can be dereferenced unchecked.
    const std::string directory = DirectoryOf(*PathOfUri(b.board + "MENUS.ZNT"));
    disk_.AddDirectory(directory + "/MENUS");
    disk_.AddFile(directory + "/CONFIG.BBS", testing::ConfigRecord("MENUS\\"));
    disk_.AddFile(directory + "/DEFAULTS.ZNT", "");
    // A line the compile ignores: a finding in MACROS.ZNT.
    disk_.AddFile(directory + "/MACROS.ZNT",
                  testing::DosLines({"MACRO:GOTO", "TYPE=1", "TEXT=$0", "TXET=$0", "ENDMAC"}));
  }
  Initialize();
  for (const auto& b : boards) {
    Open(b.board + "MENUS.ZNT", {"MENU:TOP", "TEXT=Main", "@GOTO:(Top)", "ENDMENU"});
  }
  Settle();
  // A set, because a file may be published more than once; what matters here is which spellings
  // occur. A second spelling of one file would show up as an extra entry.
  std::set<std::string> published;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const json& message : received_) {
      if (message.value("method", "") == "textDocument/publishDiagnostics") {
        published.insert(message["params"]["uri"].get<std::string>());
      }
    }
  }
  // Within board Y the two spellings stand side by side: MENUS.ZNT as the client sent it, the
  // files it did not open with the server's colon. DEFAULTS.ZNT is there although it is empty and
  // has no findings.
  EXPECT_EQ(published,
            (std::set<std::string>{"file:///Z:/b/MENUS.ZNT", "file:///Z:/b/MACROS.ZNT",
                                   "file:///Z:/b/DEFAULTS.ZNT", "file:///Y%3A/b/MENUS.ZNT",
                                   "file:///Y:/b/MACROS.ZNT", "file:///Y:/b/DEFAULTS.ZNT"}));
  // Definitions build their URIs apart from any publication, so they are checked too. Character 2
  // of "@GOTO:(Top)" is within the macro name, which leads to MACROS.ZNT.
  for (const auto& b : boards) {
    const json found =
        Request("textDocument/definition", {{"textDocument", {{"uri", b.board + "MENUS.ZNT"}}},
                                            {"position", {{"line", 2}, {"character", 2}}}});
    ASSERT_TRUE(found["result"].is_array()) << found.dump();
    EXPECT_EQ(found["result"][0]["uri"], b.macros) << b.board;
  }
}

TEST_F(ServerTest, ExitCodesAndRequestsAroundShutdown) {
  // Before initialize: an error for a request, nothing for a notification.
  const json early = Request("textDocument/hover", json::object());
  // The codes used here are the protocol's: -32002 for a server not yet initialized, -32602 for
  // invalid parameters and -32600 for an invalid request.
  EXPECT_EQ(early["error"]["code"], -32002);
  // Refused parameters leave it uninitialized.
  const json refused =
      Request("initialize", json::parse(R"({"capabilities":{"workspace":{"didChangeWatchedFiles":
                   {"dynamicRegistration":"yes"}}}})"));
  // dynamicRegistration has to be a boolean, and "yes" is a string. The hover after it shows that
  // the refusal did not count as initialization, so the client can try again.
  EXPECT_EQ(refused["error"]["code"], -32602) << refused.dump();
  EXPECT_EQ(Request("textDocument/hover", json::object())["error"]["code"], -32002);
  Initialize();
  // A second initialize is refused even though its parameters are acceptable.
  EXPECT_EQ(Request("initialize", json::object())["error"]["code"], -32600);
  // A request that names a notification is answered.
  EXPECT_EQ(
      Request("textDocument/didSave", {{"textDocument", {{"uri", kMenusUri}}}})["error"]["code"],
      -32600);
  const json shutdown = Request("shutdown", nullptr);
  // The answer has to hold a result that is null, not lack one. contains comes first because
  // reading a missing key of a const json with [] is undefined.
  EXPECT_TRUE(shutdown.contains("result") && shutdown["result"].is_null()) << shutdown.dump();
  EXPECT_EQ(Request("textDocument/hover", json::object())["error"]["code"], -32600);
  // Handle gives false at exit, which tells the reading loop to stop. Finish then gives 0, since
  // shutdown came before.
  EXPECT_FALSE(server_->Handle(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(server_->Finish(), 0);

  // A server of its own, as the fixture's has already ended. Its answers are thrown away, so the
  // test sends on without waiting for that to initialize.
  Server without_shutdown([](const std::string&) {}, ServerOptions{}, disk_);
  without_shutdown.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  EXPECT_FALSE(without_shutdown.Handle(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(without_shutdown.Finish(), 1);
}

TEST_F(ServerTest, DeeplyNestedMessagesAreAnsweredWithAnError) {
  // 200000 levels are enough to overflow the stack of a parser that calls itself for each level,
  // so the nesting has to be found before the message is parsed that way.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // Before initialize and after it, in the parameters and in the id.
  for (const bool initialized : {false, true}) {
    if (initialized) Initialize();
    // Here the id stands before the deep part and can be told in the answer. In the next message
    // the id is itself the deep part, so that answer carries a null id.
    server_->Handle(R"({"jsonrpc":"2.0","id":"deep","method":"textDocument/hover","params":)" +
                    deep + "}");
    server_->Handle(R"({"jsonrpc":"2.0","method":"textDocument/hover","id":)" + deep + "}");
    ASSERT_TRUE(WaitFor([&] {
      int answered = 0;
      for (const json& message : received_) {
        if (message.contains("error") && message["error"]["code"] == -32600 &&
            (message["id"] == "deep" || message["id"].is_null())) {
          ++answered;
        }
      }
      // received_ keeps the answers of the first round, so the second waits for 4 in all. Both
      // rounds expect -32600, although a plain hover before initialize gets -32002: the nesting is
      // judged first.
      return answered == (initialized ? 4 : 2);
    }));
  }
  // Nesting within the limit is taken.
  json nested = json::array();
  // Forty wrappings around an empty array make 41 levels, far more than the messages of these
  // tests need. It goes into a member the request does not use, so the hover is answered as usual.
  for (int i = 0; i < 40; ++i) nested = json::array({nested});
  const json answer = Request("textDocument/hover", {{"textDocument", {{"uri", "file:///none/X"}}},
                                                     {"position", {{"line", 0}, {"character", 0}}},
                                                     {"extra", nested}});
  EXPECT_TRUE(answer.contains("result")) << answer.dump();
}

// A limit lower than the server's own, with each message framed and read as
// standard input is.
class MessageLimitTest : public ServerTest {
 protected:
  // Given both to the reader and to the server: the reader decides by it what is too large, and
  // the server names it in its messages.
  static constexpr std::size_t kLimit = 4000;
  MessageLimitTest() {
    // The base class has already made a server with the default limit. It is replaced before any
    // message is sent, so nothing is lost. The `false` is the utf8 option.
    server_ = std::make_unique<Server>(sink_, ServerOptions{false, kLimit}, disk_);
  }
  // Takes the way of the real process: the message is framed, read back by a MessageReader, and
  // passed to Handle or TooLarge by the outcome. A message over the limit reaches the server as a
  // summary, not as a body. The other helpers call Handle directly and so pass by the limit.
  void Deliver(json message) {
    message["jsonrpc"] = "2.0";
    const std::string bytes = FramedMessage(message.dump());
    std::size_t position = 0;
    MessageReader reader(
        [&](char* buffer, std::size_t size) {
          // Gives as much as the buffer takes and remembers where it stopped, so the reader may
          // ask in pieces of any size. At the end n is 0, which stands for the end of input.
          const std::size_t n = std::min(size, bytes.size() - position);
          bytes.copy(buffer, n, position);
          position += n;
          return n;
        },
        kLimit);
    std::string body;
    const MessageReader::Status status = reader.Next(&body);
    if (status == MessageReader::Status::kTooLarge) {
      server_->TooLarge(reader.TooLarge());
    } else {
      // A failed ASSERT leaves Deliver, not the test that called it; the test goes on, already
      // marked as failed.
      ASSERT_EQ(status, MessageReader::Status::kMessage);
      server_->Handle(body);
    }
  }
  // Gives what the user was told in message windows, from which the tests see that a document was
  // refused and how often it was said.
  std::vector<json> Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<json> found;
    for (const json& message : received_) {
      if (message.value("method", "") == "window/showMessage") found.push_back(message["params"]);
    }
    return found;
  }
  // As long as the limit by itself, so any message that holds it is over the limit once its JSON
  // is added.
  const std::string large_ = std::string(kLimit, 'x');
};

TEST_F(MessageLimitTest, ADocumentOverTheLimitIsToldClearedAndTakenUpAgain) {
  Initialize();
  // MACROS.ZNT open keeps the board checked while MENUS.ZNT's text is unknown.
  Open(kMacrosUri, {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"});
  Open(kMenusUri, {"MENU:TOP", "@GOTO:(Back,TOP)", "BAD ONE", "ENDMENU"});
  Settle();
  ASSERT_EQ(Publications(kMenusUri).back()["diagnostics"].size(), 1u);
  // The file on the disk has a finding too, which is not the editor's text.
  disk_.AddFile("/b/MENUS.ZNT",
                testing::DosLines({"MENU:TOP", "@GOTO:(Back,TOP)", "ON THE DISK", "ENDMENU"}));
  Deliver({{"method", "textDocument/didChange"},
           {"params",
            {{"textDocument", {{"uri", kMenusUri}, {"version", 2}}},
             {"contentChanges", {{{"text", large_}}}}}}});
  Settle();
  const auto shown = Shown();
  // Exactly one message: the checks that follow must not tell the user again and again about the
  // same document. Type 1 is an error.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["type"], 1);
  const std::string told = shown[0]["message"];
  EXPECT_NE(told.find("MENUS.ZNT (/b/MENUS.ZNT)"), std::string::npos) << told;
  EXPECT_NE(told.find("4000 bytes"), std::string::npos) << told;
  // Empty although the file on the disk now has a bad line. Reading the disk in place of the
  // unknown text would show a finding the editor's text may not have.
  EXPECT_TRUE(Publications(kMenusUri).back()["diagnostics"].empty());
  // A change of part of a text not known is not taken; the board's next
  // check still shows nothing for it.
  Notify("textDocument/didChange", json::parse(R"({
    "textDocument": {"uri": "file:///b/MENUS.ZNT", "version": 3},
    "contentChanges": [{"range": {"start": {"line": 0, "character": 0},
                                  "end": {"line": 0, "character": 0}}, "text": "X"}]})"));
  Open(kMacrosUri, {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC", "BAD"}, 2);
  Settle();
  // The finding in MACROS.ZNT proves that the board was checked again, so the empty list for
  // MENUS.ZNT is the outcome of that check and not of a check left out.
  EXPECT_FALSE(Publications(kMacrosUri).back()["diagnostics"].empty());
  EXPECT_TRUE(Publications(kMenusUri).back()["diagnostics"].empty());

  // Its whole text within the limit is taken.
  Replace(kMenusUri, {"MENU:TOP", "@GOTO:(Back,TOP)", "BAD TWO", "ENDMENU"}, 4);
  Settle();
  json last = Publications(kMenusUri).back();
  EXPECT_EQ(last["version"], 4);
  ASSERT_EQ(last["diagnostics"].size(), 1u) << last.dump();
  EXPECT_EQ(last["diagnostics"][0]["range"]["start"]["line"], 2);

  // Opened over the limit, then saved within it: the file saved is its
  // text, to which later changes apply.
  Deliver({{"method", "textDocument/didOpen"},
           {"params",
            {{"textDocument",
              {{"uri", kMenusUri}, {"languageId", "zent"}, {"version", 5}, {"text", large_}}}}}});
  Settle();
  // The document was known in between, so being over the limit again is told again, which makes
  // two in all.
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_TRUE(Publications(kMenusUri).back()["diagnostics"].empty());
  // Saved still over the limit: its text stays unknown, and so do its
  // findings.
  disk_.AddFile("/b/MENUS.ZNT", testing::DosLines({"MENU:TOP", "@GOTO:(Back,TOP)", "BAD BIG",
                                                   "; " + large_, "ENDMENU"}));
  // The file holds "BAD BIG", which would be a finding, and a comment line longer than the limit.
  // The save is therefore not taken, and the list has to stay empty.
  Notify("textDocument/didSave", {{"textDocument", {{"uri", kMenusUri}}}});
  Settle();
  EXPECT_TRUE(Publications(kMenusUri).back()["diagnostics"].empty())
      << Publications(kMenusUri).back().dump();
  disk_.AddFile("/b/MENUS.ZNT", testing::DosLines({"MENU:TOP", "TEXT=ok", "@GOTO:(Back,TOP)",
                                                   "BAD THREE", "ENDMENU"}));
  Notify("textDocument/didSave", {{"textDocument", {{"uri", kMenusUri}}}});
  Settle();
  last = Publications(kMenusUri).back();
  // didSave carries no version, so the findings of the saved text bear version 5, the last one the
  // editor gave.
  EXPECT_EQ(last["version"], 5);
  ASSERT_EQ(last["diagnostics"].size(), 1u) << last.dump();
  EXPECT_EQ(last["diagnostics"][0]["range"]["start"]["line"], 3);
  Notify("textDocument/didChange", json::parse(R"({
    "textDocument": {"uri": "file:///b/MENUS.ZNT", "version": 6},
    "contentChanges": [{"range": {"start": {"line": 3, "character": 0},
                                  "end": {"line": 4, "character": 0}}, "text": ""}]})"));
  Settle();
  last = Publications(kMenusUri).back();
  EXPECT_EQ(last["version"], 6);
  EXPECT_TRUE(last["diagnostics"].empty()) << last.dump();
}

TEST_F(MessageLimitTest, ARequestOverTheLimitIsAnsweredUnderItsId) {
  Initialize();
  Deliver({{"id", 77}, {"method", "textDocument/hover"}, {"params", {{"pad", large_}}}});
  // Neither an id nor a method can be found in this one, so its refusal comes under a null id, as
  // JSON-RPC asks when the id cannot be told.
  Deliver({{"pad", large_}});
  // Three messages: the answer to initialize and one refusal for each large message. The predicate
  // runs under the lock, so it may read the size directly.
  ASSERT_TRUE(WaitFor([&] { return received_.size() >= 3; }));
  const auto answers = AnswersTo(77);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["error"]["code"], -32600);
  EXPECT_NE(answers[0]["error"]["message"].get<std::string>().find("limit of 4000 bytes"),
            std::string::npos)
      << answers[0].dump();
  const auto unnamed = AnswersTo(nullptr);
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_EQ(unnamed[0]["error"]["code"], -32600);
}

TEST_F(ServerTest, CancelledRequestsAreAnsweredSoAndTheirWorkStopped) {
  Initialize();
  const int reads_before = disk_.ReadsOf("/b/MACROS.ZNT");
  Open(kMenusUri, {"MENU:TOP", "TEXT=Main", "@GOTO:(Back,TOP)", "ENDMENU"}, 1);
  Settle();
  // How often one check opens MACROS.ZNT is measured, not written down, so the steps below still
  // fit if a check comes to read the file more or fewer times.
  const int reads_of_a_check = disk_.ReadsOf("/b/MACROS.ZNT") - reads_before;
  ASSERT_GT(reads_of_a_check, 0);
  // Set after Settle, when no check is running, so begun_ starts at 0 with the first read of
  // version 2's check.
  disk_.Hold("/b/MACROS.ZNT");
  Replace(kMenusUri, {"MENU:TOP", "@GOTO:(Back,TOP)", "BAD TWO", "ENDMENU"}, 2);
  ASSERT_TRUE(disk_.WaitForHeldRead(1));
  // While the check of version 2 is under way: ten outlines asked and
  // cancelled, one more asked, and a change.
  auto outline = [&](int id) {
    // Sent without waiting. Request would wait here for an answer that cannot come while the
    // worker is held, and fail after ten seconds.
    Send({{"id", id},
          {"method", "textDocument/documentSymbol"},
          {"params", {{"textDocument", {{"uri", kMenusUri}}}}}});
  };
  for (int id = 100; id < 110; ++id) {
    // The worker is still stopped in the check, so each of these is cancelled while it waits in
    // the queue, before any of its work has begun.
    outline(id);
    Notify("$/cancelRequest", {{"id", id}});
  }
  outline(110);
  Replace(kMenusUri, {"MENU:TOP", "TEXT=ok", "@GOTO:(Back,TOP)", "BAD THREE", "ENDMENU"}, 3);
  // Version 2's check ends, overtaken; the last outline's own check of
  // version 3 begins, and the outline is cancelled while it runs.
  for (int read = 0; read < reads_of_a_check; ++read) disk_.LetOneReadGo();
  // With two reads to a check, two permits let reads 0 and 1 of version 2 pass, and the third read
  // begun, number 2, belongs to the next check and waits. The cancel that follows thus falls
  // within that check.
  ASSERT_TRUE(disk_.WaitForHeldRead(reads_of_a_check + 1));
  Notify("$/cancelRequest", {{"id", 110}});
  disk_.Release();
  Settle();
  for (int id = 100; id <= 110; ++id) {
    const auto answers = AnswersTo(id);
    // Exactly one answer each: the protocol wants a cancelled request answered, but answering at
    // the cancel and again in turn would be one too many.
    ASSERT_EQ(answers.size(), 1u) << id;
    ASSERT_TRUE(answers[0].contains("error")) << id << " was answered with a result";
    // The protocol's code for a cancelled request. It holds both for those cancelled in the queue
    // and for 110, cancelled while its check ran.
    EXPECT_EQ(answers[0]["error"]["code"], -32800) << answers[0].dump();
  }
  // Cancelling the outline stops the check it was waiting for, but version 3 still needs its
  // findings published, so they must come from a check all the same.
  const json last = Publications(kMenusUri).back();
  EXPECT_EQ(last["version"], 3);
  ASSERT_EQ(last["diagnostics"].size(), 1u) << last.dump();
  EXPECT_EQ(last["diagnostics"][0]["range"]["start"]["line"], 3);
  // A cancel after the answer, or of an id never used, is nothing; an
  // outline not cancelled is answered.
  Notify("$/cancelRequest", {{"id", 100}});
  Notify("$/cancelRequest", {{"id", "never"}});
  // This request follows both late cancels and is waited for before the answers to their ids are
  // counted again.
  EXPECT_TRUE(
      Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kMenusUri}}}})["result"]
          .is_array());
  EXPECT_EQ(AnswersTo(100).size(), 1u);
  EXPECT_TRUE(AnswersTo("never").empty());
}

TEST_F(ServerTest, FilesChangedOnTheDiskAreReadAgainWhenTheClientSaysSo) {
  Request("initialize", json::parse(R"({"capabilities":{"workspace":
      {"didChangeWatchedFiles":{"dynamicRegistration":true}}}})"));
  // The server may ask for registrations after this notification. Its request is awaited but not
  // answered, and the server has to go on working without the response.
  Notify("initialized", json::object());
  ASSERT_TRUE(WaitFor([&] {
    for (const json& message : received_) {
      if (message.value("method", "") == "client/registerCapability") return true;
    }
    return false;
  }));
  Open(kMenusUri, {"MENU:TOP", "TEXT=Main", "@GOTO:(Files,FILES)", "ENDMENU", "MENU:FILES",
                   "TEXT=Files", "@GOTO:(Back,TOP)", "ENDMENU"});
  Settle();
  EXPECT_TRUE(Publications(kMenusUri).back()["diagnostics"].empty());
  // GOTO goes from MACROS.ZNT on the disk; the client tells.
  disk_.AddFile("/b/MACROS.ZNT", testing::DosLines({"MACRO:OTHER", "TYPE=0", "ENDMAC"}));
  // Changing the file on the disk tells the server nothing by itself; this notification is what
  // makes it read MACROS.ZNT again and check the board, though no open document changed.
  Notify("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", kMacrosUri}, {"type", 2}}}}});
  Settle();
  int undefined = 0;
  const json last = Publications(kMenusUri).back();
  for (const json& diagnostic : last["diagnostics"]) {
    if (diagnostic.value("code", "") == "undefined-macro") ++undefined;
  }
  // GOTO is called once in each of the two menus, so its loss gives two errors. Findings with
  // other codes are left out of the count.
  EXPECT_EQ(undefined, 2) << last.dump();
}

// ---- What the check saw: definitions, references, hover, completion, the
// outline and renames, on the board of the fixture:
//   MACROS.ZNT  0 MACRO:GOTO  1 TYPE=1  2 TEXT=$0  3 DATA=$1  4 ENDMAC
//   MENUS.ZNT   0 MENU:TOP  1 TEXT=Main  2 @GOTO:(Files,FILES)  3 ENDMENU
//               4 MENU:FILES  5 TEXT=Files  6 @GOTO:(Back,TOP)  7 ENDMENU
class FeaturesTest : public ServerTest {
 protected:
  // OLDMENU exists as a compiled menu in the menu directory and in no source. It is added before
  // the document is opened, so that the first check finds it.
  void SetUp() override {
    disk_.AddFile("/b/MENUS/OLDMENU.MNU", testing::MenuFile({testing::Header("Old")}));
    Initialize();
    Open(kMenusUri, {"MENU:TOP", "TEXT=Main", "@GOTO:(Files,FILES)", "@GOTO:(Old,OLDMENU)",
                     "ENDMENU", "MENU:FILES", "TEXT=Files", "@GOTO:(Back,TOP)", "ENDMENU"});
  }
  json At(const std::string& method, const char* uri, int line, int character, json extra = {}) {
    json params = {{"textDocument", {{"uri", uri}}},
                   {"position", {{"line", line}, {"character", character}}}};
    // The default for `extra` is a null json, for which update would throw, so it is merged when
    // it is an object.
    if (extra.is_object()) params.update(extra);
    return Request(method, params);
  }
};

// "uri:line" of each location, in order.
std::vector<std::string> Places(const json& locations) {
  std::vector<std::string> places;
  for (const json& location : locations) {
    places.push_back(location["uri"].get<std::string>() + ":" +
                     std::to_string(location["range"]["start"]["line"].get<int>()));
  }
  return places;
}

TEST_F(FeaturesTest, DefinitionOfMacrosAndMenus) {
  const std::string menus = kMenusUri;
  const std::string macros = kMacrosUri;
  const struct {
    const char* what;
    int line;
    int character;
    std::vector<std::string> expected;
  } cases[] = {
      {"a call's macro name", 2, 2, {macros + ":0"}},
      {"a menu name in a call's arguments", 2, 15, {menus + ":5"}},
      {"the menu TOP, from the other menu", 7, 13, {menus + ":0"}},
      {"a menu that only the menu directory holds", 3, 13, {"file:///b/MENUS/OLDMENU.MNU:0"}},
      {"a MENU: line's own name", 5, 7, {menus + ":5"}},
      {"a text", 1, 6, {}},
      {"a call's text argument", 2, 9, {}},
  };
  for (const auto& c : cases) {
    const json response = At("textDocument/definition", kMenusUri, c.line, c.character);
    // Having no definition may be answered with null or an empty list; both count as no places.
    EXPECT_EQ(Places(response["result"].is_null() ? json::array() : response["result"]), c.expected)
        << c.what;
  }
  // The range is the name after "MENU:".
  const json files = At("textDocument/definition", kMenusUri, 2, 15)["result"][0]["range"];
  EXPECT_EQ(files,
            json::parse(R"({"start":{"line":5,"character":5},"end":{"line":5,"character":10}})"));
}

TEST_F(FeaturesTest, ReferencesOfAMacroAndOfAMenu) {
  const std::string menus = kMenusUri;
  // Asked from one of the calls, with the declaration wanted: the macro's header comes first, from
  // a file that is not open, then the three calls in the order of their lines.
  EXPECT_EQ(Places(At("textDocument/references", kMenusUri, 7, 2,
                      {{"context", {{"includeDeclaration", true}}}})["result"]),
            (std::vector<std::string>{std::string(kMacrosUri) + ":0", menus + ":2", menus + ":3",
                                      menus + ":7"}));
  // Asked on the MENU: line of TOP without the declaration, so that line is left out, although the
  // cursor is on it, and the one call that names TOP remains.
  EXPECT_EQ(Places(At("textDocument/references", kMenusUri, 0, 6,
                      {{"context", {{"includeDeclaration", false}}}})["result"]),
            (std::vector<std::string>{menus + ":7"}));
  // The range of the reference is the name where it is written.
  EXPECT_EQ(At("textDocument/references", kMenusUri, 0, 6,
               {{"context", {{"includeDeclaration", false}}}})["result"][0]["range"],
            json::parse(R"({"start":{"line":7,"character":12},"end":{"line":7,"character":15}})"));
}

TEST_F(FeaturesTest, HoverSaysWhatAThingIs) {
  // The hover on a call shows the item the macro makes: with the arguments Files and FILES, $0
  // gives TEXT=Files and $1 gives DATA=FILES.
  const struct {
    const char* what;
    int line;
    int character;
    std::vector<std::string> parts;  // each found in the text
  } cases[] = {
      {"a menu name", 2, 15, {"menu FILES", "\"Files\"", "1 item"}},
      {"a call", 2, 3, {"macro GOTO", "TYPE=1", "TEXT=Files", "DATA=FILES"}},
      {"a keyword", 1, 1, {"TEXT=", "75 characters"}},
  };
  for (const auto& c : cases) {
    const json result = At("textDocument/hover", kMenusUri, c.line, c.character)["result"];
    ASSERT_TRUE(result.is_object()) << c.what;
    const std::string text = result["contents"]["value"];
    for (const std::string& part : c.parts) {
      EXPECT_NE(text.find(part), std::string::npos) << c.what << ": " << part << " in " << text;
    }
  }
  Open("file:///b/DEFAULTS.ZNT", {"A=X---X--- B=-------- C=-------- D=--------", "Sec=25"});
  // In A=X---X--- the marks stand in the first and fifth places, counted from 1, which the hover
  // names as A1 and A5.
  const json flags = At("textDocument/hover", "file:///b/DEFAULTS.ZNT", 0, 4)["result"];
  ASSERT_TRUE(flags.is_object());
  EXPECT_NE(flags["contents"]["value"].get<std::string>().find("needs flag A1 A5"),
            std::string::npos)
      << flags.dump();
  // The default is the one the unsaved DEFAULTS.ZNT gives.
  const json sec = At("textDocument/hover", "file:///b/DEFAULTS.ZNT", 1, 1)["result"];
  // The file on the disk says SEC=10, so a 25 can come from nowhere but the open text.
  ASSERT_TRUE(sec.is_object());
  EXPECT_NE(sec["contents"]["value"].get<std::string>().find("default (DEFAULTS.ZNT): 25"),
            std::string::npos)
      << sec.dump();
}

// Two ways to SYSOP: straight from TOP from level 200, and through MESSAGES
// from level 60 (the larger Sec of its two items), which need flags; LOST is
// reached by nothing. The MENU: lines are 0, 12 and 26; TOP's DATA=SYSOP is
// line 5.
TEST_F(ServerTest, HoverOnAMenuSaysWhoCanReachIt) {
  Initialize();
  Open(kMenusUri, {"MENU:TOP",      "TEXT=Main",
                   "TYPE=1",        "KEY=S",
                   "SEC=200",       "DATA=SYSOP",
                   "TYPE=1",        "KEY=M",
                   "SEC=60",        "A=-------- B=-------- C=--X----- D=--------",
                   "DATA=MESSAGES", "ENDMENU",
                   "MENU:MESSAGES", "TEXT=Messages",
                   "TYPE=1",        "KEY=S",
                   "SEC=50",        "A=X------- B=-------- C=-------- D=--------",
                   "DATA=SYSOP",    "ENDMENU",
                   "MENU:SYSOP",    "TEXT=Sysop",
                   "TYPE=1",        "KEY=T",
                   "DATA=TOP",      "ENDMENU",
                   "MENU:LOST",     "TEXT=Lost",
                   "TYPE=1",        "DATA=TOP",
                   "ENDMENU"});
  // A path needs the highest level among its items and the flags of all of them. Through MESSAGES
  // that is the larger of 60 and 50, so 60, with C from the first item and A from the second. The
  // direct way needs 200, so the lower one is told, with the key pressed in each menu.
  const struct {
    const char* what;
    int line;
    int character;
    std::string access;
  } cases[] = {
      {"TOP's MENU: line", 0, 6, "Every caller starts here"},
      {"a MENU: line", 12, 7, "Reached from security level 60 with C=--X----- by TOP M> MESSAGES"},
      {"a DATA= line", 5, 7,
       "Reached from security level 60 with A=X------- C=--X----- by TOP M> MESSAGES S> SYSOP"},
      {"a menu nothing leads to", 26, 6, "Not reached from TOP"},
  };
  for (const auto& c : cases) {
    const json result =
        Request("textDocument/hover",
                {{"textDocument", {{"uri", kMenusUri}}},
                 {"position", {{"line", c.line}, {"character", c.character}}}})["result"];
    ASSERT_TRUE(result.is_object()) << c.what;
    const std::string text = result["contents"]["value"];
    // ends_with makes the access line the last paragraph, so further text after it, such as a
    // second path, would fail the test.
    EXPECT_TRUE(text.ends_with("\n\n" + c.access)) << c.what << ": " << text;
  }
}

TEST_F(FeaturesTest, CompletionOfMacroAndMenuNames) {
  // Sorted, as the order of the items is not part of what is tested.
  auto labels = [](const json& items) {
    std::vector<std::string> found;
    for (const json& item : items) found.push_back(item["label"]);
    std::sort(found.begin(), found.end());
    return found;
  };
  // "@GOTO:(Files," : the second argument becomes the Data of a Type 1 item.
  EXPECT_EQ(labels(At("textDocument/completion", kMenusUri, 2, 13)["result"]),
            (std::vector<std::string>{"FILES", "TOP"}));
  EXPECT_EQ(labels(At("textDocument/completion", kMenusUri, 2, 1)["result"]),
            (std::vector<std::string>{"GOTO"}));
  // The position is inside a menu, so the keyword that ends a menu is offered and the one that
  // ends a macro is not.
  const auto keywords = labels(At("textDocument/completion", kMenusUri, 1, 0)["result"]);
  EXPECT_NE(std::find(keywords.begin(), keywords.end(), "ENDMENU"), keywords.end());
  EXPECT_EQ(std::find(keywords.begin(), keywords.end(), "ENDMAC"), keywords.end());
  // A file that writes its keywords capitalised gets them so; DEFAULTS.ZNT
  // has no menu keywords.
  Open("file:///b/DEFAULTS.ZNT", {"Sec=10", "Fg=7", "KEY=?", "Bg=0", ""});
  // Asked on the empty last line. Sec, Fg and Bg are capitalised and KEY is not, so one line
  // written otherwise does not change the form offered.
  const auto in_case =
      labels(At("textDocument/completion", "file:///b/DEFAULTS.ZNT", 4, 0)["result"]);
  EXPECT_NE(std::find(in_case.begin(), in_case.end(), "Text="), in_case.end());
  EXPECT_EQ(std::find(in_case.begin(), in_case.end(), "TEXT="), in_case.end());
  EXPECT_EQ(std::find(in_case.begin(), in_case.end(), "Menu:"), in_case.end());
}

TEST_F(FeaturesTest, OutlineOfMenusWithTheirItemsAndOfMacros) {
  const json menus =
      Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kMenusUri}}}})["result"];
  // Two menus, with TEXT=Main taken as the title of TOP and not as an item. The names of the
  // children are the texts the calls produce, so the outline follows the macros rather than
  // showing the lines as written.
  ASSERT_EQ(menus.size(), 2u) << menus.dump();
  EXPECT_EQ(menus[0]["name"], "TOP");
  EXPECT_EQ(menus[0]["range"]["start"]["line"], 0);
  EXPECT_EQ(menus[0]["range"]["end"]["line"], 4);
  ASSERT_EQ(menus[0]["children"].size(), 2u);
  EXPECT_EQ(menus[0]["children"][0]["name"], "Files");
  EXPECT_EQ(menus[0]["children"][1]["name"], "Old");
  EXPECT_EQ(menus[1]["name"], "FILES");
  Open(kMacrosUri, {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"});
  const json macros =
      Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kMacrosUri}}}})["result"];
  ASSERT_EQ(macros.size(), 1u) << macros.dump();
  EXPECT_EQ(macros[0]["name"], "GOTO");
  EXPECT_EQ(macros[0]["range"]["end"]["line"], 4);

  // A hand-written item is named by the TEXT= after its TYPE= line.
  Replace(kMenusUri,
          {"MENU:TOP", "TEXT=Main", "TYPE=20", "TEXT=Hand made", "DATA=x", "@GOTO:(Files,FILES)",
           "ENDMENU", "MENU:FILES", "TYPE=0", "ENDMENU"},
          2);
  // Index 0 is TOP. Its hand-written item starts at its TYPE= line, as that is where an item
  // begins, and the detail puts the type and the DATA= value together.
  const json items = Request("textDocument/documentSymbol",
                             {{"textDocument", {{"uri", kMenusUri}}}})["result"][0]["children"];
  ASSERT_EQ(items.size(), 2u) << items.dump();
  EXPECT_EQ(items[0]["name"], "Hand made");
  EXPECT_EQ(items[0]["detail"], "type 20: x");
  EXPECT_EQ(items[0]["range"]["start"]["line"], 2);
  EXPECT_EQ(items[1]["name"], "Files");
}

// Names beyond ASCII (here MÜNU and GRÜN, code page 437 0x9A on the disk)
// are found as the compile spells them, and shown as the editor's text.
TEST_F(ServerTest, NamesBeyondAsciiAreTheOnesTheCheckSaw) {
  Initialize();
  Open(kMacrosUri, {"MACRO:GR\xC3\x9CN", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"});
  //               0123456789012345
  Open(kMenusUri, {"MENU:TOP", "TEXT=Main", "@GR\xC3\x9CN:(Go,M\xC3\x9CNU)", "ENDMENU",
                   "MENU:M\xC3\x9CNU", "TEXT=M\xC3\x9Cnu", "@GR\xC3\x9CN:(Back,TOP)", "ENDMENU"});
  Settle();
  ASSERT_FALSE(Publications(kMenusUri).empty());
  // No findings at all: both calls found their macro and both menu names their menu, so the names
  // compare equal after the change of encoding.
  EXPECT_EQ(Publications(kMenusUri).back()["diagnostics"], json::array())
      << Publications(kMenusUri).back().dump();
  auto at = [&](int line, int character) {
    return json{{"textDocument", {{"uri", kMenusUri}}},
                {"position", {{"line", line}, {"character", character}}}};
  };
  EXPECT_EQ(Places(Request("textDocument/definition", at(2, 2))["result"]),
            std::vector<std::string>{std::string(kMacrosUri) + ":0"});
  // Each Ü is two bytes in UTF-8 but one character in a position. Counted so, the menu name starts
  // at 10 and character 11 is its Ü.
  EXPECT_EQ(Places(Request("textDocument/definition", at(2, 11))["result"]),
            std::vector<std::string>{std::string(kMenusUri) + ":4"});
  const json hover = Request("textDocument/hover", at(4, 6))["result"];
  ASSERT_TRUE(hover.is_object());
  const std::string text = hover["contents"]["value"];
  EXPECT_NE(text.find("menu M\xC3\x9CNU"), std::string::npos) << text;
  EXPECT_NE(text.find("\"M\xC3\x9Cnu\""), std::string::npos) << text;
  // The way from TOP is found through the name in DATA=, so this shows that the name matches there
  // too.
  EXPECT_NE(text.find("Reached from"), std::string::npos) << text;
  const json symbols =
      Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kMenusUri}}}})["result"];
  ASSERT_EQ(symbols.size(), 2u) << symbols.dump();
  EXPECT_EQ(symbols[1]["name"], "M\xC3\x9CNU");
}

TEST_F(FeaturesTest, PrepareRenameGivesTheNameUnderTheCursor) {
  // The range covers the bare name, without the "@" or "MENU:" before it, so the editor replaces
  // no more than the name. Null tells it that nothing here can be renamed, and it need not ask for
  // a new name.
  const struct {
    const char* what;
    const char* uri;
    int line;
    int character;
    json expected;
  } cases[] = {
      {"a call's macro name", kMenusUri, 2, 3,
       json::parse(R"({"range":{"start":{"line":2,"character":1},"end":{"line":2,"character":5}},
                       "placeholder":"GOTO"})")},
      {"a MENU: line's own name", kMenusUri, 5, 7,
       json::parse(R"({"range":{"start":{"line":5,"character":5},"end":{"line":5,"character":10}},
                       "placeholder":"FILES"})")},
      {"a menu name in a call's arguments", kMenusUri, 2, 15,
       json::parse(R"({"range":{"start":{"line":2,"character":13},"end":{"line":2,"character":18}},
                       "placeholder":"FILES"})")},
      {"a macro's header", kMacrosUri, 0, 8,
       json::parse(R"({"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":10}},
                       "placeholder":"GOTO"})")},
      {"a text", kMenusUri, 1, 6, nullptr},
      {"a keyword", kMenusUri, 0, 1, nullptr},
  };
  Open(kMacrosUri, {"MACRO:GOTO", "TYPE=1", "TEXT=$0", "DATA=$1", "ENDMAC"});
  for (const auto& c : cases) {
    EXPECT_EQ(At("textDocument/prepareRename", c.uri, c.line, c.character)["result"], c.expected)
        << c.what;
  }
}

TEST_F(ServerTest, InitializeAdvertisesQuickFixesAndPrepareRename) {
  const json capabilities =
      Request("initialize", {{"capabilities", json::object()}})["result"]["capabilities"];
  // Compared as a whole list, so another kind added to it has to be added here as well.
  EXPECT_EQ(capabilities["codeActionProvider"]["codeActionKinds"], json::array({"quickfix"}));
  EXPECT_EQ(capabilities["renameProvider"]["prepareProvider"], true);
}

TEST_F(FeaturesTest, RenameEverywhereOrRefusedWithAReason) {
  const json menu = At("textDocument/rename", kMenusUri, 5, 7, {{"newName", "AREAS"}})["result"];
  ASSERT_TRUE(menu.is_object());
  std::vector<std::string> edited;
  for (const json& edit : menu["changes"][kMenusUri]) {
    EXPECT_EQ(edit["newText"], "AREAS");
    edited.push_back(std::to_string(edit["range"]["start"]["line"].get<int>()) + ":" +
                     std::to_string(edit["range"]["start"]["character"].get<int>()));
  }
  // The order of the edits is not fixed by the protocol, so they are sorted before they are
  // compared. They are the MENU: line and the call that leads to it.
  std::sort(edited.begin(), edited.end());
  EXPECT_EQ(edited, (std::vector<std::string>{"2:13", "5:5"}));

  const json macro = At("textDocument/rename", kMenusUri, 2, 2, {{"newName", "LINK"}})["result"];
  ASSERT_TRUE(macro.is_object());
  EXPECT_EQ(macro["changes"][kMacrosUri].size(), 1u);
  EXPECT_EQ(macro["changes"][kMenusUri].size(), 3u);

  // Names of nine and eleven characters are too long, for a menu and a macro. TOP is taken by the
  // source and OLDMENU by a file in the menu directory. A blank or a colon cannot stand in the
  // name, and the last position is in a text, where there is nothing to rename.
  const struct {
    int line;
    int character;
    const char* name;
  } refused[] = {
      {5, 7, "NINECHARS"},   {5, 7, "TWO WORDS"}, {5, 7, "TOP"},      {5, 7, "OLDMENU"},
      {2, 2, "ELEVENCHARS"}, {2, 2, "A:B"},       {1, 6, "ANYTHING"},
  };
  for (const auto& r : refused) {
    const json response =
        At("textDocument/rename", kMenusUri, r.line, r.character, {{"newName", r.name}});
    // The protocol's code for a request that was valid but failed. The message has to hold
    // something, since it is what tells the user why.
    EXPECT_EQ(response["error"]["code"], -32803) << r.name << ": " << response.dump();
    EXPECT_FALSE(response["error"]["message"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace zent::lsp
