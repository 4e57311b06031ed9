// Fuzz target: the language server. The input's first part is MACROS.ZNT of
// a board held in memory, its second the text of MENUS.ZNT as an editor
// opens it; each further part is one message: its first byte chooses a
// request or change (definition, references, hover, completion, outline,
// rename, an edit) at the place its next bytes give, with the rest as the new
// name or the inserted text, and the part is sent as it is too, as a body
// that may be anything but a request or the exit.
//
// Every request gets exactly one answer, the server ends with exit code 0
// after shutdown and exit, and the board's files are the same bytes after.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_board.h"
#include "lsp/server.h"
#include "tests/support/memory_disk.h"

namespace zent::fuzz {
namespace {

using json = nlohmann::json;

constexpr std::size_t kMaxParts = 12;
constexpr const char* kMethods[] = {"textDocument/definition",     "textDocument/references",
                                    "textDocument/hover",          "textDocument/completion",
                                    "textDocument/documentSymbol", "textDocument/rename",
                                    "textDocument/prepareRename",  "textDocument/codeAction"};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lsp fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace
}  // namespace zent::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zent;
  using namespace zent::fuzz;
  const std::vector<std::string_view> parts =
      SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), kMaxParts);
  MemoryDisk disk;
  disk.AddDirectory("/b");
  disk.AddDirectory("/b/MENUS");
  disk.AddFile("/b/CONFIG.BBS", BoardConfig());
  disk.AddFile("/b/DEFAULTS.ZNT", "SEC=10\r\n");
  disk.AddFile("/b/MACROS.ZNT", parts.empty() ? std::string() : std::string(parts[0]));
  const std::set<std::string> paths = disk.FilePaths();
  const std::string macros = disk.Bytes("/b/MACROS.ZNT");

  std::mutex mutex;
  std::multiset<std::int64_t> answered;
  std::set<std::int64_t> asked;
  {
    lsp::Server server(
        [&](const std::string& body) {
          const json message = json::parse(body, nullptr, false);
          if (message.is_discarded()) Fail("the server wrote a body that is not JSON: " + body);
          if (message.contains("id") && message["id"].is_number_integer() &&
              (message.contains("result") || message.contains("error"))) {
            std::lock_guard<std::mutex> lock(mutex);
            answered.insert(message["id"].get<std::int64_t>());
          }
        },
        lsp::ServerOptions{}, disk);
    std::int64_t next_id = 1;
    auto send = [&](json message) {
      message["jsonrpc"] = "2.0";
      server.Handle(message.dump(-1, ' ', false, json::error_handler_t::replace));
    };
    auto request = [&](const std::string& method, json params) {
      asked.insert(next_id);
      send({{"id", next_id++}, {"method", method}, {"params", std::move(params)}});
    };
    request("initialize", json::object());
    const std::string uri = "file:///b/MENUS.ZNT";
    send({{"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", uri},
              {"languageId", "zent"},
              {"version", 1},
              {"text", parts.size() > 1 ? std::string(parts[1]) : std::string()}}}}}});
    int version = 1;
    for (std::size_t k = 2; k < parts.size(); ++k) {
      const std::string_view part = parts[k];
      // The part itself, as a body, unless it is a request (whose id could
      // be one of those counted) or the exit.
      const json raw = json::parse(part, nullptr, false);
      if (!(raw.is_object() && (raw.contains("id") || raw.value("method", json()) == "exit"))) {
        server.Handle(part);
      }
      if (part.size() < 3) continue;
      const auto choice = static_cast<std::uint8_t>(part[0]);
      const json position = {{"line", static_cast<std::uint8_t>(part[1]) % 64},
                             {"character", static_cast<std::uint8_t>(part[2]) % 96}};
      const std::string rest(part.substr(3));
      if (choice % 8 == 7) {
        send({{"method", "textDocument/didChange"},
              {"params",
               {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                {"contentChanges",
                 json::array({{{"range", {{"start", position}, {"end", position}}},
                               {"text", rest}}})}}}});
        continue;
      }
      json params = {{"textDocument", {{"uri", uri}}}, {"position", position}};
      // Bit 4 picks prepareRename or codeAction, so that older inputs keep
      // their methods.
      const std::string method =
          kMethods[(choice & 16) != 0 ? 6 + choice % 2 : (choice % 8) % 6];
      if (method == "textDocument/rename") params["newName"] = rest;
      if (method == "textDocument/codeAction") {
        params["range"] = {{"start", position}, {"end", position}};
      }
      if (method == "textDocument/references") {
        params["context"] = {{"includeDeclaration", (choice & 8) != 0}};
      }
      request(method, params);
    }
    request("shutdown", nullptr);
    if (server.Handle(R"({"jsonrpc":"2.0","method":"exit"})")) Fail("exit did not end the server");
    if (server.Finish() != 0) Fail("exit after shutdown did not give exit code 0");
  }
  for (const std::int64_t id : asked) {
    if (answered.count(id) != 1) {
      Fail("request " + std::to_string(id) + " answered " + std::to_string(answered.count(id)) +
           " times");
    }
  }
  if (disk.FilePaths() != paths || disk.Bytes("/b/MACROS.ZNT") != macros) {
    Fail("the board changed");
  }
  return 0;
}
