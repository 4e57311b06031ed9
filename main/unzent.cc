#include "common/command_line.h"
#include "common/program.h"
#include "decompiler/access.h"
#include "decompiler/decompile_run.h"
#include "decompiler/driver.h"
#include "decompiler/graph.h"
#include "decompiler/html_page.h"

int main(int argc, char** argv) {
  return zent::RunMain(zent::ProgramKind::kDecompiler, argc, argv,
                       [](zent::FileSession& files, const zent::CommandLine& command_line) {
                         zent::DecompileRun run{files};
                         run.utf8 = command_line.utf8;
                         // An empty output name leaves run.output at its initial value.
                         if (!command_line.output.empty()) run.output = command_line.output;
                         // The first flag set wins: with graph and html both set, only RunGraph
                         // runs.
                         if (command_line.graph) {
                           zent::RunGraph(run);
                         } else if (command_line.access) {
                           zent::RunAccess(run);
                         } else if (command_line.html) {
                           zent::RunHtmlPage(run);
                         } else {
                           zent::RunDecompiler(run);
                         }
                       });
}
