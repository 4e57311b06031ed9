/*
 * Ends a run early by throwing ProgramEnd, after writing what that end shows. RuntimeFailure
 * builds the screen line from a DOS error number and the place that PlaceOf derives from operation
 * and path, and the error line from a FailureContext. CheckBreak ends the run for a pending
 * keyboard break instead. Both consult the console's end_shown flag before writing to the screen,
 * and EndAlreadyShown sets that flag for its lifetime.
 */
#include "common/failure.h"

#include <cstdio>

#include "common/command_line.h"
#include "common/temporary_files.h"
#include "common/text_utils.h"
#include "platform/host_error.h"
#include "platform/keyboard_break.h"

namespace zent {

FailurePlace PlaceOf(FileOperation operation, std::string_view path) {
  // Decided before the path is looked at, so an empty path still counts as a directory.
  if (operation == FileOperation::kSyncDirectory || operation == FileOperation::kFindDirectory) {
    return {FileKind::kDirectory, operation};
  }
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  const std::string_view name = path.substr(path.find_last_of("/\\") + 1);
  if (TemporaryFileOwner(name) != 0) return {FileKind::kTemporary, operation};
  const std::string upper = UpperAscii(name);
  static constexpr struct {
    std::string_view name;
    FileKind kind;
  } kNamed[] = {
      {"CONFIG.BBS", FileKind::kConfig},  {"DEFAULTS.ZNT", FileKind::kDefaults},
      {"MACROS.ZNT", FileKind::kMacros},  {"MENUS.ZNT", FileKind::kMenus},
      {"MENUS.DAT", FileKind::kMenuData}, {"MENUS.BAK", FileKind::kBackup},
  };
  for (const auto& named : kNamed) {
    if (upper == named.name) return {named.kind, operation};
  }
  if (upper.ends_with(".MNU")) return {FileKind::kMenuFile, operation};
  return {FileKind::kOther, operation};
}

std::string_view OperationWords(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpen:
      return "cannot open for reading";
    case FileOperation::kCreate:
      return "cannot create";
    case FileOperation::kRead:
      return "cannot read";
    case FileOperation::kWrite:
      return "cannot write";
    case FileOperation::kClose:
      return "cannot close";
    case FileOperation::kDelete:
      return "cannot delete";
    case FileOperation::kReplace:
      return "cannot replace";
    case FileOperation::kSyncDirectory:
      return "cannot sync the directory";
    // kFindDirectory, kAllocate and kNone end up here; DiagnosticLine leaves out an empty
    // operation together with its colon.
    default:
      return "";
  }
}

std::string PlaceText(FailurePlace place) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(place.file),
                static_cast<unsigned>(place.operation));
  return text;
}

void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

namespace {

// "NNN": the DOS number as the Runtime error line shows it.
std::string ErrorNumber(int dos_error) {
  // The remainder has at most three digits, so the buffer is large enough for any int; 2 gives
  // "002".
  char number[8];
  std::snprintf(number, sizeof number, "%03d", dos_error % 1000);
  return number;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string visible;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      visible += '^';
      // Flipping bit 6 gives the caret character: 0x1B becomes 0x5B, '[', and 0x7F becomes 0x3F,
      // '?'. Bytes from 128 up take the other branch unchanged, which keeps UTF-8 names whole.
      visible += static_cast<char>(byte ^ 0x40);
    } else {
      visible += c;
    }
  }
  return visible;
}

std::string DiagnosticLine(const Console& console, const FailureContext& context) {
  return DiagnosticLine(console.program_name(), context);
}

std::string DiagnosticLine(std::string_view program, const FailureContext& context) {
  std::string line(program);
  // A given reason wins over host_error, whose text is looked up only when the reason is empty and
  // the number is not 0.
  for (const std::string& part : {context.subject, context.operation,
                                  !context.reason.empty()   ? context.reason
                                  : context.host_error != 0 ? HostErrorText(context.host_error)
                                                            : std::string()}) {
    if (!part.empty()) line += ": " + VisibleText(part);
  }
  return line;
}

void RuntimeFailure(Console& console, int dos_error, const FailureContext& context,
                    FailurePlace place) {
  if (!console.end_shown()) {
    console.WriteLine("Runtime error " + ErrorNumber(dos_error) + " at " + PlaceText(place) + ".");
  }
  console.WriteErrorLine(DiagnosticLine(console, context));
  EndProgram(dos_error);
}

void CheckBreak(Console& console) {
  if (!BreakPending()) return;
  // Cleared before the throw, so that a CheckBreak reached while the run unwinds does not meet the
  // same break again.
  SetBreakPending(false);
  // On a terminal the ^C written here covers the terminal's own echo of it.
  // A termination signal pressed no key: nothing to show for it.
  if (BreakFromKeyboard() && !console.end_shown()) {
    console.Resynchronize();
    console.WriteLine("^C");
  }
  EndProgram(kExitBreak);
}

// The earlier flag is kept in outer_, so an inner object that ends leaves the flag set for the one
// around it. console_ must stay declared before outer_, which is read through it.
EndAlreadyShown::EndAlreadyShown(Console& console)
    : console_(console), outer_(console_.end_shown()) {
  console_.set_end_shown(true);
}

EndAlreadyShown::~EndAlreadyShown() { console_.set_end_shown(outer_); }

}  // namespace zent
