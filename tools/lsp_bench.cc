// The language server's figures on a board, for tools/bench: how long after
// a change of MENUS.ZNT its diagnostics arrive, and the server's resident
// memory over many changes, beside a fresh zent --check of the same board.
// Usage: lsp_bench BOARD_DIR ZENT [CHANGES]
//
// The server runs as an editor runs it, through pipes. MENUS.ZNT is opened
// with its text from the disk; then each change inserts a line without a
// keyword near the top, or takes it out again (an incremental change, as
// editors send them), and waits for the diagnostics of that version.
// Then a quarter as many changes each add a comment line for good, each
// further down, so that the lines below move for good. Printed: how long
// the diagnostics of the opened text took, the median and the largest
// latency of each series of changes, the resident memory after the first
// tenth of the first series and after all of it, and for a burst of two
// changes sent together, whether the diagnostics of the first were
// published (they should be dropped when the second came while the first
// was being checked). Last, the median of five fresh runs of zent --check
// in BOARD_DIR, and the ratio of the median latency after a change to it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/framing.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

int to_server = -1;
int from_server = -1;
pid_t server = -1;

void Send(const json& message) {
  const std::string bytes = zent::lsp::FramedMessage(message.dump());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(to_server, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      std::perror("lsp_bench: write");
      std::exit(1);
    }
    done += static_cast<std::size_t>(n);
  }
}

zent::lsp::MessageReader reader([](char* buffer, std::size_t size) {
  const ssize_t n = ::read(from_server, buffer, size);
  return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0};
});

json Next() {
  std::string body;
  if (reader.Next(&body) != zent::lsp::MessageReader::Status::kMessage) {
    std::fprintf(stderr, "lsp_bench: the server stopped\n");
    std::exit(1);
  }
  return json::parse(body);
}

// Reads messages until the diagnostics of MENUS.ZNT for `version`; the
// versions of the other MENUS.ZNT diagnostics met on the way go to `others`.
void WaitForVersion(const std::string& uri, int version, std::vector<int>* others = nullptr) {
  for (;;) {
    const json message = Next();
    if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
    if (message["params"]["uri"] != uri) continue;
    const int got = message["params"].value("version", -1);
    if (got == version) return;
    if (others != nullptr) others->push_back(got);
  }
}

long ResidentKb() {
  std::ifstream status("/proc/" + std::to_string(server) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The wall time of one run of `zent --check` in `board`, its output let go.
double FreshCheckMs(const std::string& board, const char* zent) {
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(board.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(zent, zent, "--check", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // 0 or 1 (findings); anything else timed no check.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "lsp_bench: %s --check did not run (status %d)\n", zent, status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The server started as `zent --lsp` on the pipes the functions above use.
void StartServer(const char* zent) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) std::exit(1);
  server = ::fork();
  if (server == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    ::execl(zent, zent, "--lsp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  to_server = in[1];
  from_server = out[0];
}

// Its exit code once shut down, as wait gives it.
int StopServer() {
  Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  int status = 0;
  ::waitpid(server, &status, 0);
  return status;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// MENUS.ZNT as the editor has it open: its uri and the version last sent.
struct OpenText {
  std::string uri;
  int version = 1;
};

void SendEdit(const OpenText& text, const json& edit) {
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", text.uri}, {"version", text.version}}},
          {"contentChanges", json::array({edit})}}}});
}

// Inserts a line without a keyword near the top, or takes it out again.
void ToggleLine(OpenText& text, bool insert) {
  ++text.version;
  SendEdit(text, {{"range",
                   {{"start", {{"line", 3}, {"character", 0}}},
                    {"end", {{"line", insert ? 3 : 4}, {"character", 0}}}}},
                  {"text", insert ? "NO KEYWORD HERE\r\n" : ""}});
}

// The time until the diagnostics of the text opened with `bytes`.
double OpenMs(const OpenText& text, const std::string& bytes) {
  Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params",
         {{"textDocument",
           {{"uri", text.uri}, {"languageId", "zent"}, {"version", 1}, {"text", bytes}}}}}});
  const auto opened = Clock::now();
  WaitForVersion(text.uri, 1);
  return MsSince(opened);
}

// The first series: a line put in and taken out by turns, with the resident
// memory after its first tenth and after all of it.
struct ToggleSeries {
  std::vector<double> latencies;
  long early_kb = 0;
  long late_kb = 0;
  bool inserted = false;  // whether the line is in after the last change
};

ToggleSeries RunToggles(OpenText& text, int changes) {
  ToggleSeries series;
  for (int k = 0; k < changes; ++k) {
    const auto start = Clock::now();
    series.inserted = !series.inserted;
    ToggleLine(text, series.inserted);
    WaitForVersion(text.uri, text.version);
    series.latencies.push_back(MsSince(start));
    if (k + 1 == std::max(1, changes / 10)) series.early_kb = ResidentKb();
  }
  series.late_kb = ResidentKb();
  return series;
}

// Lines added for good, each of another text, further down each time:
// every line below moves into another chunk of ten and stays there.
std::vector<double> RunAddedLines(OpenText& text, int count) {
  std::vector<double> added;
  for (int k = 0; k < count; ++k) {
    ++text.version;
    const json edit = {{"range",
                        {{"start", {{"line", 3 + 7 * k}, {"character", 0}}},
                         {"end", {{"line", 3 + 7 * k}, {"character", 0}}}}},
                       {"text", "; note " + std::to_string(k) + "\r\n"}};
    const auto start = Clock::now();
    SendEdit(text, edit);
    WaitForVersion(text.uri, text.version);
    added.push_back(MsSince(start));
  }
  return added;
}

// A burst: the second change comes while the first is being checked.
// Whether the first one's diagnostics were published all the same.
bool BurstShowsTheFirst(OpenText& text, bool& inserted) {
  std::vector<int> published;
  inserted = !inserted;
  ToggleLine(text, inserted);
  const int first = text.version;
  inserted = !inserted;
  ToggleLine(text, inserted);
  WaitForVersion(text.uri, text.version, &published);
  return std::find(published.begin(), published.end(), first) != published.end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lsp_bench BOARD_DIR ZENT [CHANGES]\n");
    return 64;
  }
  const std::string board = argv[1];
  const int changes = argc > 3 ? std::atoi(argv[3]) : 200;
  std::ifstream file(board + "/MENUS.ZNT", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();

  StartServer(argv[2]);
  OpenText text{"file://" + board + "/MENUS.ZNT"};
  const double open_ms = OpenMs(text, bytes.str());
  ToggleSeries series = RunToggles(text, changes);
  bool inserted = series.inserted;
  if (inserted) {
    inserted = false;
    ToggleLine(text, false);
    WaitForVersion(text.uri, text.version);
  }
  std::vector<double> added = RunAddedLines(text, std::max(1, changes / 4));
  const bool first_shown = BurstShowsTheFirst(text, inserted);
  const int status = StopServer();

  std::vector<double> fresh;
  for (int k = 0; k < 5; ++k) fresh.push_back(FreshCheckMs(board, argv[2]));
  std::sort(fresh.begin(), fresh.end());

  std::vector<double>& latencies = series.latencies;
  std::sort(latencies.begin(), latencies.end());
  std::sort(added.begin(), added.end());
  std::printf("zent --lsp    diagnostics after opening MENUS.ZNT: %.1f ms\n", open_ms);
  std::printf(
      "zent --lsp    diagnostics after a change: median %.1f ms, largest %.1f ms (%d changes)\n",
      latencies[latencies.size() / 2], latencies.back(), changes);
  std::printf(
      "zent --lsp    after a new line kept: median %.1f ms, largest %.1f ms (%zu changes)\n",
      added[added.size() / 2], added.back(), added.size());
  std::printf("zent --lsp    resident memory %.1f MB after %d changes, %.1f MB after %d\n",
              static_cast<double>(series.early_kb) / 1024, std::max(1, changes / 10),
              static_cast<double>(series.late_kb) / 1024, changes);
  std::printf("zent --lsp    two changes at once: the first one's diagnostics %s; exit code %d\n",
              first_shown ? "were shown" : "were dropped",
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  const double median = latencies[latencies.size() / 2];
  std::printf("zent --check  fresh: median %.1f ms (5 runs); a change / a fresh check: %.2f x\n",
              fresh[fresh.size() / 2], median / fresh[fresh.size() / 2]);
  return 0;
}
