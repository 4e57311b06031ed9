// Expansions of MENUS.ZNT's lines kept from one run for the next, for a
// process that checks the same board again and again (the language server):
// between two checks most lines are unchanged, and the chunk of an unchanged
// line is put together from its lines' kept expansions instead of being
// expanded in passes. This holds wherever the lines stand, so a line added
// or taken out, which moves every later line into another chunk, costs only
// the expansion of the lines it touches.
//
// A chunk is put together so only when that gives exactly what its passes
// give. Each of its lines must
//  - expand without a report, so nothing is reported either way (a chunk
//    with an error is expanded in passes, and reports it, in every run);
//  - take no arguments from before it: every call that fills its body with
//    "$" parameters sets them itself, with "(" (otherwise its lines depend
//    on where it stands);
//  - give lines without "@", which later passes of a chunk copy unchanged
//    (a line with "@@" loses one "@" with each pass the chunk makes).
// The passes would then give each line the lines it gives alone, and the
// others' calls change nothing of it. Only two things depend on the chunk:
// which lines keep the mark of coming from a body (those written in the
// chunk's last pass, since a pass that copies a line takes it off), and the
// arguments in force after it (those of the latest call with "(" in the
// chunk's passes); both are found from what each line's expansion alone
// gave. With a macro of no lines, a pass could hold more lines than the
// result, past the bound that it reports: chunks are then always expanded
// in passes.
//
// The memo holds the lines the latest run met; those of older runs are let
// go, so it grows with the source, not with the number of runs. A change of
// the macros lets every one go. One run at a time uses a memo.
#ifndef ZENT_COMPILER_EXPANSION_MEMO_H_
#define ZENT_COMPILER_EXPANSION_MEMO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/file_session.h"
#include "common/text_hash.h"
#include "compiler/report_error.h"

namespace zent {

struct CompileRun;

class ExpansionMemo {
 public:
  ExpansionMemo();
  ~ExpansionMemo();
  ExpansionMemo(const ExpansionMemo&) = delete;
  ExpansionMemo& operator=(const ExpansionMemo&) = delete;

  // At the start of a run's expansion, with the run's macros read.
  void StartRun(const CompileRun& run);
  // With the chunk read into run.ExpandBufferA: when it can be put together
  // from its lines' expansions, puts the result where ExpandChunk leaves one
  // (ExpansionResult, ChunkCount, ArgList) and returns true; false when the
  // chunk must be expanded in passes.
  bool Recall(CompileRun& run);

  // How many chunks the latest run put together.
  std::size_t taken() const { return taken_; }

 private:
  // What the lines of one line of a chunk (with the ENDMENU that the reader
  // may put before it) give when expanded alone.
  struct LineExpansion {
    bool usable = false;  // the three conditions above hold
    std::uint8_t passes = 0;
    std::uint8_t last_arguments_pass = 0;
    // The lines back to back; where each ends in `text`; for each,
    // kTagFromBody when it was written in the last pass, else 0.
    std::string text;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint8_t> marks;
    // After its latest call with "(", when last_arguments_pass > 0: each
    // argument's length (one byte) and text.
    std::string arguments;
    std::uint32_t run = 0;  // the latest run that met it
    // Where that run met it first, and where the run before did.
    std::uint32_t place = 0;
    std::uint32_t place_before = 0;
  };
  using Table = std::unordered_map<std::string, LineExpansion, TextHasher>;

  // Swallows the reports of expansions of lines alone: a line that has any
  // is expanded in passes with its chunk, which reports them.
  class QuietSink final : public SourceErrorSink {
   public:
    void Take(const SourceError&) override {}
  };

  const LineExpansion& Expansion(const CompileRun& run, std::size_t first, std::size_t end);
  LineExpansion ExpandAlone(const CompileRun& run, std::size_t first, std::size_t end);

  // What the expansions were made with: the macros' names and bodies.
  std::vector<std::string> macros_;
  bool can_put_together_ = false;
  Table lines_;
  std::uint32_t run_ = 0;
  // The lines in the order this run met them, and the run before: a run
  // mostly meets the lines the run before met, in the same order, and
  // takes each from there with one comparison and no search. A line that
  // is not the one expected is searched for, and the next is expected
  // after the place the run before met that one.
  std::vector<Table::value_type*> order_;
  std::vector<Table::value_type*> order_before_;
  std::size_t expected_ = 0;
  FileSession scratch_files_;
  QuietSink quiet_;
  std::unique_ptr<CompileRun> scratch_;  // where lines are expanded alone
  std::string key_;
  std::vector<const LineExpansion*> parts_;
  std::size_t taken_ = 0;
};

}  // namespace zent

#endif  // ZENT_COMPILER_EXPANSION_MEMO_H_
