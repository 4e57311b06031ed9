// Fuzz target: the defaults reader. The input is DEFAULTS.ZNT; ReadDefaults
// runs on it alone, each time on a fresh run. Every line of it is also given
// to ParseFlagSets and, after its first "=", to TextToNumber, each checked
// against a plain model.
//
// ReadDefaults ends with 0, or with 1 and a report naming DEFAULTS.ZNT at a
// line of the file. A run whose sink lets it go on ends with 0, and the first
// error it meets is the one that the compile's run reported.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/flag_set.h"
#include "common/program.h"
#include "compiler/compile_run.h"
#include "compiler/defaults.h"
#include "fuzz/fuzz_board.h"
#include "platform/console.h"
#include "tests/support/memory_disk.h"

namespace zent::fuzz {
namespace {

// TextToNumber as its contract states it.
std::int32_t NumberModel(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hex = !text.empty() && text[0] == '$';
  if (hex) text.remove_prefix(1);
  const std::string_view digits = hex ? "0123456789ABCDEFabcdef" : "0123456789";
  if (text.find_first_not_of(digits) != std::string_view::npos) return 0;
  // Leading zeros do not count against the magnitude.
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  if (text.size() > (hex ? 8u : 10u)) return 0;
  const unsigned long long magnitude =
      text.empty() ? 0 : std::stoull(std::string(text), nullptr, hex ? 16 : 10);
  if (!hex && magnitude > 2147483647ull) return 0;
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

// A sink that keeps the errors and lets the run go on.
struct KeepingSink final : SourceErrorSink {
  void Take(const SourceError& error) override { errors.push_back(error); }
  std::vector<SourceError> errors;
};

// Runs `body` on a fresh run with `sink` (the compile's sink when null), on a
// model console and a disk holding only `defaults`.
RunResult RunAloneWith(std::string_view defaults, SourceErrorSink* sink,
                       const std::function<void(CompileRun&)>& body) {
  Console console;
  MemoryDisk disk;
  disk.AddFile("DEFAULTS.ZNT", std::string(defaults));
  ShowAndEndSink shown(console);
  RunResult result;
  result.exit_code = RunInstalled(console, disk, [&](FileSession& files) {
    CompileRun run(files, sink != nullptr ? *sink : shown);
    body(run);
  });
  result.screen = console.ScreenText();
  return result;
}

RunResult RunAlone(std::string_view defaults, SourceErrorSink& sink,
                   const std::function<void(CompileRun&)>& body) {
  return RunAloneWith(defaults, &sink, body);
}

// The same with the compile's sink.
RunResult RunAlone(std::string_view defaults, const std::function<void(CompileRun&)>& body) {
  return RunAloneWith(defaults, nullptr, body);
}

void CheckFlagSetLine(std::string_view line) {
  static constexpr std::string_view kKeywords[] = {"A=", "B=", "C=", "D="};
  bool valid = true;
  std::array<std::uint8_t, 4> bytes = {};
  for (std::size_t set = 0; set < 4 && valid; ++set) {
    // A set that is not written is looked for from the second character.
    const std::size_t found = line.find(kKeywords[set]);
    const std::size_t start = found == std::string_view::npos ? 1 : found + 2;
    const std::string_view text = start < line.size() ? line.substr(start, 8) : "";
    valid = text.size() == 8 && text.find_first_not_of("-X") == std::string_view::npos;
    for (std::size_t k = 0; valid && k < 8; ++k) {
      if (text[k] == 'X') bytes[set] = static_cast<std::uint8_t>(bytes[set] | (1u << k));
    }
  }
  std::optional<FlagSets> flags;
  const RunResult run = RunAlone(
      "", [&](CompileRun& state) { flags = ParseFlagSets(state, line, SourceFile::kDefaults); });
  Check(run.exit_code == (valid ? 0 : 1), "ParseFlagSets judges a line wrongly", run);
  if (valid) Check(flags == bytes, "ParseFlagSets reads a flag wrongly", run);
}

// The lines of a text file, at most: every CR and every LF may end one.
std::size_t MostLines(std::string_view text) {
  std::size_t ends = 0;
  for (char c : text) ends += c == '\r' || c == '\n';
  return ends + 1;
}

void CheckDefaults(std::string_view input) {
  const RunResult run = RunAlone(input, ReadDefaults);
  Check(run.exit_code == 0 || run.exit_code == 1, "ReadDefaults ended with another code", run);
  KeepingSink kept;
  const RunResult going_on = RunAlone(input, kept, ReadDefaults);
  Check(going_on.exit_code == 0, "ReadDefaults going on after its errors did not end with 0",
        going_on);
  Check(kept.errors.empty() == (run.exit_code == 0),
        "ReadDefaults going on met errors where the compile met none, or none where it met one",
        going_on);
  if (run.exit_code == 1) {
    const std::string_view heading = "-ERROR in line ";
    const std::size_t at = run.screen.find(heading);
    Check(at != std::string::npos, "no report heading", run);
    const std::size_t number_at = at + heading.size();
    const std::size_t number_end = run.screen.find(' ', number_at);
    const std::string number = run.screen.substr(number_at, number_end - number_at);
    Check(run.screen.compare(number_end, 17, " of DEFAULTS.ZNT-") == 0, "report names no file",
          run);
    const long line = std::stol(number);
    Check(line >= 1 && static_cast<std::size_t>(line) <= MostLines(input),
          "the report names a line outside the file", run);
    Check(kept.errors.front().line == line,
          "the first error of a run that goes on is not the one the compile reported", run);
  }

  std::string_view rest = input.substr(0, 4096);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string_view line = rest.substr(0, std::min<std::size_t>(end, 255));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t equals = line.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? line : line.substr(equals + 1);
    Check(TextToNumber(value) == NumberModel(value), "TextToNumber");
    if (line.find("A=") != std::string_view::npos) CheckFlagSetLine(line);
  }
}

}  // namespace
}  // namespace zent::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zent::fuzz::CheckDefaults(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
