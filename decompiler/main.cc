#include "common/program.h"
#include "decompiler/driver.h"

int main(int argc, char** argv) {
  return zent::RunMain(zent::ProgramKind::kDecompiler, argc, argv, zent::RunDecompiler);
}
