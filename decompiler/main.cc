#include "common/command_line.h"
#include "common/program.h"
#include "decompiler/decompile_run.h"
#include "decompiler/driver.h"
#include "decompiler/graph.h"

int main(int argc, char** argv) {
  return zent::RunMain(zent::ProgramKind::kDecompiler, argc, argv, [](zent::FileSession& files) {
    zent::DecompileRun run{files};
    if (zent::TheCommandLine().graph) {
      zent::RunGraph(run);
    } else {
      zent::RunDecompiler(run);
    }
  });
}
