/*
 * Hands RunMain two callbacks: one picks the check or the full compile by the command line, the
 * other starts the language server, or is empty where ZENT_HAS_LSP is undefined.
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
      [](zent::FileSession& files) {
        if (zent::TheCommandLine().check) {
          zent::RunCheck(files);
        } else {
          zent::RunCompiler(files);
        }
      },
#ifdef ZENT_HAS_LSP
      [] { return zent::lsp::RunLanguageServer({zent::TheCommandLine().utf8}); }
#else
      {}
#endif
  );
}
