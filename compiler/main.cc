#include "common/program.h"
#include "compiler/driver.h"

int main() { return zent::RunProgram(zent::RunCompiler); }
