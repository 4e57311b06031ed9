// The arguments a program was started with, as the byte strings that the
// rest of the programs work with.
#ifndef ZENT_PLATFORM_PROGRAM_ARGUMENTS_H_
#define ZENT_PLATFORM_PROGRAM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace zent {

// The arguments after the program's name. On POSIX these are main's `argv`
// as they are; on Windows the command line that the system keeps in UTF-16,
// in UTF-8 (main's `argv` there holds only what the ANSI code page can
// show).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace zent

#endif  // ZENT_PLATFORM_PROGRAM_ARGUMENTS_H_
