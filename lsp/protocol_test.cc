// zent --lsp as a process: messages through a pipe, answers read back from
// its standard output; bad input of every kind and the exit codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lsp/framing.h"
#include "tests/support/scratch.h"

namespace zent::lsp {
namespace {

using json = nlohmann::json;

// Runs the server as a separate process on a whole scripted input and judges it by its exit code
// and the messages it wrote. Each test joins framed messages into one string, Serve feeds that to
// the process and decodes its output into a Session, and ResponseTo picks answers from it by id.
// The script is complete before the server starts, so it has to include the shutdown and exit that
// a zero exit code needs.
struct Session {
  int exit_code = -1;
  std::vector<json> messages;  // what the server wrote, in order
  std::string errors;
};

std::string Framed(const json& message) { return FramedMessage(message.dump()); }

// Runs the server in `directory` on `input` (the whole of its standard
// input); a server that does not end within a minute is a failure (124).
Session Serve(const testing::ScratchDir& scratch, const std::string& input) {
  scratch.Write("input", input);
  // The shell replaces itself with timeout, which passes on the server's own exit code unless the
  // minute runs out. The program's path travels as $0, so spaces in it need no escaping.
  const testing::RunResult result = testing::RunProcess(
      "/bin/sh", {"-c", "exec timeout 60 \"$0\" --lsp < input", testing::ProgramPath("zent")},
      scratch.path());
  Session session{result.exit_code, {}, result.errors};
  std::size_t position = 0;
  // Hands out the captured output piece by piece. Once it is spent n is 0, the end of the input to
  // the reader; copy accepts a position equal to the size.
  MessageReader reader([&](char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, result.output.size() - position);
    result.output.copy(buffer, n, position);
    position += n;
    return n;
  });
  std::string body;
  // A status other than kMessage ends the loop, so a bad frame from the server would also hide the
  // messages after it.
  while (reader.Next(&body) == MessageReader::Status::kMessage) {
    session.messages.push_back(json::parse(body));
  }
  return session;
}

json Request(int id, const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
// The missing id is what makes the server take a message as a notification.
json Notification(const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// Asks for a result or an error besides the id, since the server's own client/registerCapability
// request carries an id too. The pointer is into session.messages and holds only while the session
// does; nullptr means no answer.
const json* ResponseTo(const Session& session, const json& id) {
  for (const json& message : session.messages) {
    if (message.contains("id") && message["id"] == id &&
        (message.contains("result") || message.contains("error"))) {
      return &message;
    }
  }
  return nullptr;
}

TEST(ProtocolTest, ExitCodes) {
#ifdef _WIN32
  GTEST_SKIP() << "the server is run through /bin/sh and timeout(1), POSIX tools";
#endif
  testing::ScratchDir scratch;
  const std::string initialize = Framed(Request(1, "initialize"));
  const std::string shutdown = Framed(Request(2, "shutdown", nullptr));
  const std::string exit = Framed(Notification("exit"));
  // Zero needs a shutdown and an exit after it. In the last case the server stops reading at exit,
  // so the cut-off frame behind it changes nothing.
  const struct {
    const char* what;
    std::string input;
    int exit_code;
  } cases[] = {
      {"shutdown and exit", initialize + shutdown + exit, 0},
      {"shutdown, then the end of the input", initialize + shutdown, 1},
      {"exit without shutdown", initialize + exit, 1},
      {"the end of the input without either", initialize, 1},
      {"no input at all", "", 1},
      {"nothing read after exit", initialize + shutdown + exit + "Content-Length: 5\r\n\r\n{", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Serve(scratch, c.input).exit_code, c.exit_code) << c.what;
}

TEST(ProtocolTest, BadInputIsAnsweredAndTheNextRequestToo) {
#ifdef _WIN32
  GTEST_SKIP() << "the server is run through /bin/sh and timeout(1), POSIX tools";
#endif
  testing::ScratchDir scratch;
  scratch.WriteConfig("MENUS\\");
  scratch.MakeDirectory("MENUS");
  scratch.Write("DEFAULTS.ZNT", "SEC=10\r\n");
  scratch.Write("MACROS.ZNT", "");
  scratch.Write("MENUS.ZNT", "MENU:TOP\r\nTEXT=Top\r\nENDMENU\r\n");
  const std::string uri = "file://" + scratch.PathOf("MENUS.ZNT");
  const json position = {{"textDocument", {{"uri", uri}}},
                         {"position", {{"line", 0}, {"character", 2}}}};
  std::string input = Framed(Request(1, "initialize"));
  input += FramedMessage("this is not JSON");
  input += FramedMessage("[1, 2]");
  // Balanced brackets 100000 deep, far past the server's limit of 64 levels; an array has no id,
  // so the error carries null.
  input += FramedMessage(std::string(100000, '[') + std::string(100000, ']'));
  // The id is refused before the method is acted on. Were this shutdown taken up, request 3 would
  // get -32600 and not -32601.
  input += FramedMessage(R"({"jsonrpc":"2.0","id":{"an":"object"},"method":"shutdown"})");
  input += "Content-Type: no length\r\n\r\n";
  input += Framed(Request(3, "no/such/method"));
  input += Framed(Notification("no/such/notification"));
  // Never opened.
  input += Framed(Request(4, "textDocument/definition", position));
  input += Framed(Notification("textDocument/didOpen", {{"textDocument",
                                                         {{"uri", uri},
                                                          {"languageId", "zent"},
                                                          {"version", 1},
                                                          {"text", "MENU:TOP\r\nENDMENU\r\n"}}}}));
  // Past the end, and parameters of the wrong kind.
  input += Framed(Request(
      5, "textDocument/hover",
      {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 999}, {"character", 999}}}}));
  input += Framed(Request(6, "textDocument/hover",
                          {{"textDocument", {{"uri", uri}}}, {"position", "nowhere"}}));
  input += Framed(Request(7, "textDocument/definition", {{"textDocument", {{"uri", 12}}}}));
  // Without contentChanges this fails before the document is touched, and a notification gets no
  // answer; request 8 shows that the server goes on.
  input += Framed(Notification("textDocument/didChange", {{"textDocument", {{"uri", uri}}}}));
  input += Framed(Request(8, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}));
  input += Framed(Request(9, "shutdown", nullptr)) + Framed(Notification("exit"));
  const Session session = Serve(scratch, input);
  EXPECT_EQ(session.exit_code, 0) << session.errors;

  // The order can be compared because the server's reading thread sends these errors as it meets
  // each message. Answers from its worker may fall between them, so the numbered ones are looked
  // up by id.
  std::vector<int> null_id_errors;
  for (const json& message : session.messages) {
    if (message.contains("error") && message["id"].is_null()) {
      null_id_errors.push_back(message["error"]["code"].get<int>());
    }
  }
  // Not JSON; not an object; the nested arrays (JSON, but no object); an
  // id that is an object; the frame without a length.
  EXPECT_EQ(null_id_errors, (std::vector<int>{-32700, -32600, -32600, -32600, -32600}));
  const struct {
    int id;
    std::optional<int> error;  // or a result
  } answers[] = {{3, -32601}, {4, std::nullopt}, {5, std::nullopt}, {6, -32602},
                 {7, -32602}, {8, std::nullopt}, {9, std::nullopt}};
  for (const auto& answer : answers) {
    const json* response = ResponseTo(session, answer.id);
    ASSERT_NE(response, nullptr) << "no answer to " << answer.id;
    if (answer.error) {
      EXPECT_EQ((*response)["error"]["code"], *answer.error) << response->dump();
    } else {
      EXPECT_TRUE(response->contains("result")) << response->dump();
    }
  }
  // A definition that is not found is a null result, not an error.
  EXPECT_TRUE((*ResponseTo(session, 4))["result"].is_null());
}

TEST(ProtocolTest, DiagnosticsOfABoardWhoseSourcesHaveLowerCaseNames) {
#ifdef _WIN32
  GTEST_SKIP() << "the server is run through /bin/sh and timeout(1), POSIX tools";
#endif
  testing::ScratchDir scratch;
  scratch.WriteConfig("MENUS\\");
  scratch.MakeDirectory("MENUS");
  scratch.Write("defaults.znt", "SEC=10\r\n");
  scratch.Write("macros.znt", "");
  scratch.Write("menus.znt", "MENU:TOP\r\nTEXT=Top\r\nENDMENU\r\n");
  const std::string uri = "file://" + scratch.PathOf("menus.znt");
  std::string input = Framed(Request(1, "initialize"));
  input += Framed(Notification(
      "textDocument/didOpen",
      {{"textDocument",
        {{"uri", uri},
         {"languageId", "zent"},
         {"version", 7},
         {"text", "MENU:TOP\r\nTEXT=Top\r\nTYPE=0\r\nNO KEYWORD HERE\r\nENDMENU\r\n"}}}}));
  // No wait is needed: didOpen queues the check ahead of the shutdown's answer, and the server
  // finishes its queue before it ends.
  input += Framed(Request(2, "shutdown", nullptr)) + Framed(Notification("exit"));
  const Session session = Serve(scratch, input);
  EXPECT_EQ(session.exit_code, 0);
  const json* published = nullptr;
  // The board's other sources are published too, so the URI is compared. The last match is kept,
  // as a later notice replaces an earlier one.
  for (const json& message : session.messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == uri) {
      published = &message;
    }
  }
  ASSERT_NE(published, nullptr) << "nothing published for " << uri;
  const json& diagnostics = (*published)["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  // Lines count from 0, so NO KEYWORD HERE, the fourth, is 3; its 15 characters put the end of the
  // range at 15.
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 3);
  EXPECT_EQ(diagnostics[0]["code"], "no-keyword");
  EXPECT_EQ(diagnostics[0]["range"]["end"]["character"], 15);
  EXPECT_EQ((*published)["params"]["version"], 7);
  // The open text was checked without being written: the disk keeps the three lines from above,
  // and the only file added since is Serve's input.
  EXPECT_EQ(scratch.Read("menus.znt"), "MENU:TOP\r\nTEXT=Top\r\nENDMENU\r\n");
  EXPECT_EQ(scratch.List(), (std::vector<std::string>{"CONFIG.BBS", "MENUS", "defaults.znt",
                                                      "input", "macros.znt", "menus.znt"}));
}

}  // namespace
}  // namespace zent::lsp
