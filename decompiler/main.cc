#include "common/program.h"
#include "decompiler/driver.h"

int main() { return zent::RunProgram(zent::RunDecompiler); }
