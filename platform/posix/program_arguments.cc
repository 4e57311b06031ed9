/*
 * Copies main's arguments into owned strings, guarding against an argc of 0.
 */
#include "platform/program_arguments.h"

namespace zent {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc <= 0) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace zent
