#include "common/command_line.h"
#include "common/program.h"
#include "compiler/check.h"
#include "compiler/driver.h"

int main(int argc, char** argv) {
  return zent::RunMain(zent::ProgramKind::kCompiler, argc, argv, [](zent::FileSession& files) {
    if (zent::TheCommandLine().check) {
      zent::RunCheck(files);
    } else {
      zent::RunCompiler(files);
    }
  });
}
