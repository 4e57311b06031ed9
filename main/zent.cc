/*
 * Hands RunMain a callback that either checks or compiles the session's files, and a second that
 * starts the language server where ZENT_HAS_LSP is defined; otherwise that argument is empty.
 */
#include "common/command_line.h"
#include "common/program.h"
#include "compiler/check.h"
#include "compiler/driver.h"
#ifdef ZENT_HAS_LSP
#include "lsp/server.h"
#endif

int main(int argc, char** argv) {
  return zent::RunMain(
      zent::ProgramKind::kCompiler, argc, argv,
      [](zent::FileSession& files, const zent::CommandLine& command_line) {
        if (command_line.check) {
          zent::RunCheck(files, command_line.utf8, command_line.werror, command_line.directory);
        } else {
          // With werror the check precedes RunCompiler; without it, compiling starts directly.
          if (command_line.werror) {
            zent::CheckBeforeCompile(files, command_line.utf8, command_line.directory);
          }
          zent::RunCompiler(files, command_line.utf8);
        }
      },
#ifdef ZENT_HAS_LSP
      [](const zent::CommandLine& command_line) {
        return zent::lsp::RunLanguageServer({command_line.utf8});
      }
#else
      {}
#endif
  );
}
