#include "common/program.h"
#include "compiler/driver.h"

int main(int argc, char** argv) {
  return zent::RunMain(zent::ProgramKind::kCompiler, argc, argv, zent::RunCompiler);
}
