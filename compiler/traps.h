// What a compile accepts without a word and gets wrong, found for the check
// (check.h) as warnings: a number that is not read as written or does not
// fit its field, a call that gives fewer arguments than its macro uses, a
// line the menu builder drops, a text or a menu name that is cut, a last
// menu without ENDMENU, a value that swallows another keyword of the line.
#ifndef ZENT_COMPILER_TRAPS_H_
#define ZENT_COMPILER_TRAPS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_session.h"
#include "compiler/check.h"
#include "compiler/macro_expander.h"

namespace zent {

class MenuBuilder;
struct CompileRun;

// Watches the compile's phases from outside and changes nothing of them:
// DEFAULTS.ZNT as the compile reads it, each chunk of MENUS.ZNT as read and
// checked, and each line as the menu builder is about to be fed it, with the
// MENUS.ZNT line it came from. Each warning stands at the text at fault: in
// the line itself, or at the call for a line a macro made (a line of a body
// that is dropped: at that line of MACROS.ZNT, once).
class TrapFinder {
 public:
  // DEFAULTS.ZNT read once more, as the compile reads it; what reading it
  // reports is the compile's own reading's to tell.
  void LookAtDefaults(FileSession& files, bool utf8);
  // A chunk of MENUS.ZNT before its expansion.
  void LookAtChunk(const CompileRun& run, const MacroExpander& expander);
  // `line`, which chunk line `tag` gave, about to be fed to `builder`.
  void LookAtLine(const CompileRun& run, const MenuBuilder& builder, std::string_view line,
                  std::uint8_t tag);
  // The line LookAtLine saw has been fed to `builder`.
  void LineFed(const MenuBuilder& builder);
  // The end of MENUS.ZNT, before builder.End().
  void LookAtEnd(const MenuBuilder& builder);

  std::vector<CheckFinding>& findings() { return findings_; }

 private:
  // A body line of a macro: its entry (from 1) and its index in the body.
  struct BodyLine {
    std::size_t macro = 0;
    std::size_t index = 0;
  };
  struct ChunkLine {
    std::string text;
    std::int32_t line = 0;
    std::int32_t call_column = 0;   // 0: not a call of a defined macro
    std::vector<BodyLine> body;     // the lines its expansion gives, in order
    std::size_t given = 0;          // of them, fed so far
    bool missing_argument = false;  // told as such
  };

  void Add(CheckFinding finding);
  void LookAtMenuLine(const CompileRun& run, std::string_view line, const ChunkLine& from);
  void LookAtDroppedLine(const CompileRun& run, std::string_view line, ChunkLine& from,
                         bool in_menu);

  std::vector<CheckFinding> findings_;
  // The cut name of a menu, told once the builder has judged the name.
  std::optional<CheckFinding> pending_name_cut_;
  std::array<ChunkLine, kChunkLines> chunk_;
  // How many arguments the latest call with "(" gave: they stay in force.
  // Taken from the expansion as each chunk begins.
  std::size_t arguments_given_ = 0;
  // The MACROS.ZNT lines already told as dropped.
  std::set<std::int32_t> dropped_body_lines_;
};

// True for the file name of a menu whose name the compile cut (more than
// eight characters: "BULLETINS.MN"); an item's DATA= with that name does not
// lead to it, but that is told once, as menu-name-cut.
bool IsCutMenuFileName(std::string_view file_name);

}  // namespace zent

#endif  // ZENT_COMPILER_TRAPS_H_
