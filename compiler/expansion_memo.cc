/*
 * Puts a chunk's expansion together from what its lines gave when expanded before. StartRun must
 * open each run: it makes the order of the run before the one expected now, and empties the memo
 * when the macros or utf8 differ. Recall then splits a chunk by tag and asks Expansion for each
 * part, which finds a kept result or has ExpandAlone make one in the scratch run. A false from
 * Recall leaves the chunk in ExpandBufferA ready for ExpandChunk.
 */
#include "compiler/expansion_memo.h"

#include <algorithm>
#include <string_view>

#include "compiler/compile_run.h"
#include "compiler/macro_expander.h"

namespace zent {
namespace {

// The length goes first so that different splits cannot give the same text: without it, "AB" then
// "C" would equal "A" then "BC".
void AppendSized(std::string& text, std::string_view piece) {
  const auto size = static_cast<std::uint32_t>(piece.size());
  text.append(reinterpret_cast<const char*>(&size), sizeof size);
  text.append(piece);
}

// The macros in the form that decides expansions: each name with its body.
// Where a header stands in MACROS.ZNT does not matter.
std::vector<std::string> MacroTexts(const MacroLibrary& macros) {
  std::vector<std::string> texts;
  texts.reserve(macros.MacroTable.size());
  for (const MacroEntry& entry : macros.MacroTable) {
    std::string text;
    AppendSized(text, entry.Name.view());
    for (std::uint32_t k = 0; k < entry.LineCount; ++k) {
      AppendSized(text, macros.MacroLines[entry.FirstLine - 1 + k].view());
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

constexpr std::uint32_t kNowhere = ~0u;

// Whether `key` is that of lines [first, end) of `chunk`: the lines joined
// by CR.
bool IsKeyOf(std::string_view key, const LineBuffer& chunk, std::size_t first, std::size_t end) {
  // Taking each line off the front of the key spares building a joined text: for "ENDMENU\rX",
  // "ENDMENU" goes, then the CR, then "X", and the empty rest is a match.
  for (std::size_t k = first; k < end; ++k) {
    const std::string_view line = LineAt(chunk, k);
    if (k > first) {
      if (key.empty() || key.front() != '\r') return false;
      key.remove_prefix(1);
    }
    if (key.size() < line.size() || key.substr(0, line.size()) != line) return false;
    key.remove_prefix(line.size());
  }
  return key.empty();
}

}  // namespace

ExpansionMemo::ExpansionMemo() : scratch_(std::make_unique<CompileRun>(scratch_files_, quiet_)) {}

// Defined here, where CompileRun is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
ExpansionMemo::~ExpansionMemo() = default;

void ExpansionMemo::StartRun(const CompileRun& run) {
  std::vector<std::string> texts = MacroTexts(run.Macros);
  ++run_;
  taken_ = 0;
  order_before_ = std::move(order_);
  order_.clear();
  expected_ = 0;
  if (texts != macros_ || scratch_->utf8 != run.utf8) {
    lines_.clear();
    // These point into lines_, so they must not outlive its entries.
    order_before_.clear();
    macros_ = std::move(texts);
    scratch_ = std::make_unique<CompileRun>(scratch_files_, quiet_, run.utf8);
    scratch_->Macros = run.Macros;
    can_put_together_ = std::all_of(run.Macros.MacroTable.begin(), run.Macros.MacroTable.end(),
                                    [](const MacroEntry& entry) { return entry.LineCount > 0; });
    return;
  }
  // The lines that the run before did not meet go, once they would be as
  // many as those it did: the memo stays within twice the source.
  if (lines_.size() > 2 * order_before_.size() + 1024) {
    // In run 7 the entries of run 6 stay and those of run 5 go. order_before_ points only to
    // entries that stay, and erasing others leaves its pointers valid.
    std::erase_if(lines_, [&](const auto& entry) { return entry.second.run + 1 < run_; });
  }
}

ExpansionMemo::LineExpansion ExpansionMemo::ExpandAlone(const CompileRun& run, std::size_t first,
                                                        std::size_t end) {
  CompileRun& alone = *scratch_;
  ClearLines(alone.ExpandBufferA);
  for (std::size_t k = first; k < end; ++k)
    AppendLine(alone.ExpandBufferA, LineAt(run.ExpandBufferA, k), 0);
  alone.ChunkCount = end - first;
  // No ReadChunk clears this for the scratch run, and a bit left from another line would make this
  // one fail.
  alone.FailedChunkLines = 0;
  const std::size_t passes = ExpandChunk(alone);
  LineExpansion expansion;
  const LineBuffer& result = ExpansionResult(alone);
  expansion.usable = alone.FailedChunkLines == 0 && !alone.TookEarlierArguments && passes <= 255 &&
                     result.text.find('@') == std::string::npos;
  // The refusal is kept under the line's key as well, so meeting the line again costs no new
  // expansion.
  if (!expansion.usable) return expansion;
  expansion.passes = static_cast<std::uint8_t>(passes);
  expansion.last_arguments_pass = alone.LastArgumentsPass;
  expansion.text = result.text;
  expansion.ends = result.ends;
  for (const std::uint8_t tag : result.tags) expansion.marks.push_back(tag & kTagFromBody);
  if (expansion.last_arguments_pass > 0) {
    for (const auto& argument : alone.ArgList) {
      expansion.arguments.push_back(static_cast<char>(argument.view().size()));
      expansion.arguments.append(argument.view());
    }
  }
  return expansion;
}

const ExpansionMemo::LineExpansion& ExpansionMemo::Expansion(const CompileRun& run,
                                                             std::size_t first, std::size_t end) {
  const LineBuffer& chunk = run.ExpandBufferA;
  // unordered_map keeps its elements in place when it grows, so this pointer and those in order_
  // and parts_ stay valid through later insertions.
  Table::value_type* line = nullptr;
  if (expected_ < order_before_.size() &&
      IsKeyOf(order_before_[expected_]->first, chunk, first, end)) {
    line = order_before_[expected_];
    ++expected_;
  } else {
    // No line holds a CR, which ends lines as they are read.
    key_.assign(LineAt(chunk, first));
    for (std::size_t k = first + 1; k < end; ++k) {
      key_.push_back('\r');
      key_.append(LineAt(chunk, k));
    }
    const std::string& key = key_;
    auto found = lines_.find(key);
    if (found == lines_.end()) found = lines_.emplace(key, ExpandAlone(run, first, end)).first;
    line = &*found;
    const LineExpansion& met = line->second;
    // Read before the update below overwrites `place`. With A B C before and A X B C now, the new
    // X has no place and expected_ stays at B; with A C now, C is found at place 2 and expected_
    // becomes 3.
    const std::uint32_t place_before = met.run == run_                       ? met.place_before
                                       : met.run != 0 && met.run + 1 == run_ ? met.place
                                                                             : kNowhere;
    if (place_before != kNowhere) expected_ = place_before + 1;
  }
  LineExpansion& expansion = line->second;
  if (expansion.run != run_) {
    expansion.place_before =
        expansion.run != 0 && expansion.run + 1 == run_ ? expansion.place : kNowhere;
    expansion.place = static_cast<std::uint32_t>(order_.size());
    expansion.run = run_;
  }
  order_.push_back(line);
  return expansion;
}

// Works in two steps: the first loop gathers the parts and their sums, the second writes them out.
// Nothing in the run changes until every part is usable and the total fits.
bool ExpansionMemo::Recall(CompileRun& run) {
  if (!can_put_together_) return false;
  const LineBuffer& chunk = run.ExpandBufferA;
  const std::size_t count = LineCountOf(chunk);
  parts_.clear();
  std::size_t passes = 0;
  std::size_t lines = 0;
  std::size_t bytes = 0;
  for (std::size_t first = 1; first <= count;) {
    // The lines of one line of the chunk share its tag.
    std::size_t end = first + 1;
    while (end <= count && TagAt(chunk, end) == TagAt(chunk, first)) ++end;
    const LineExpansion& part = Expansion(run, first, end);
    if (!part.usable) return false;
    parts_.push_back(&part);
    passes = std::max<std::size_t>(passes, part.passes);
    lines += part.ends.size();
    bytes += part.text.size();
    first = end;
  }
  if (lines > kMaxChunkLines) return false;

  LineBuffer& result = run.ExpandBufferB;
  ClearLines(result);
  result.text.reserve(bytes);
  result.ends.reserve(lines);
  result.tags.reserve(lines);
  const LineExpansion* last_arguments = nullptr;
  std::size_t first = 1;
  for (const LineExpansion* part : parts_) {
    const std::uint8_t tag = TagAt(chunk, first);
    while (first <= count && TagAt(chunk, first) == tag) ++first;
    // Ends count from the start of a part's own text: after 4 bytes already in the result, ends 2
    // and 5 become 6 and 9.
    const auto base = static_cast<std::uint32_t>(result.text.size());
    result.text += part->text;
    const std::size_t had = result.ends.size();
    const std::size_t given = part->ends.size();
    result.ends.resize(had + given);
    result.tags.resize(had + given);
    std::uint32_t* ends = result.ends.data() + had;
    std::uint8_t* tags = result.tags.data() + had;
    // Only the lines of a part whose last pass is the chunk's keep the mark.
    const std::uint8_t keep = part->passes == passes ? kTagFromBody : 0;
    for (std::size_t k = 0; k < given; ++k) {
      ends[k] = base + part->ends[k];
      tags[k] = static_cast<std::uint8_t>(tag | (part->marks[k] & keep));
    }
    if (part->last_arguments_pass > 0 &&
        (last_arguments == nullptr ||
         part->last_arguments_pass >= last_arguments->last_arguments_pass)) {
      last_arguments = part;
    }
  }
  // When no part sets arguments, ArgList keeps those of earlier chunks, as the passes would leave
  // it.
  if (last_arguments != nullptr) {
    const std::string_view arguments = last_arguments->arguments;
    std::size_t at = 0;
    for (auto& argument : run.ArgList) {
      const auto length = static_cast<unsigned char>(arguments[at]);
      argument = arguments.substr(at + 1, length);
      at += 1 + length;
    }
  }
  run.ChunkCount = LineCountOf(result);
  // Makes ExpansionResult choose ExpandBufferB, where the result was written.
  run.PassDirection = 2;
  ++taken_;
  return true;
}

}  // namespace zent
