// Where in the programs a run-time failure was met, from the place that its
// Runtime error line shows ("Runtime error 003 at 3A5C:0089."): SSSS is the
// checksum of a source file's folder and name (FileNameChecksum), OOOO the
// line in it. The build lists the programs' source files, so that an
// installed zent answers `zent --where SSSS:OOOO` without the sources.
#ifndef ZENT_COMMON_SOURCE_PLACES_H_
#define ZENT_COMMON_SOURCE_PLACES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zent {

// The source files of the programs, as paths from the top of the source
// tree ("compiler/driver.cc").
std::span<const char* const> ProgramSources();

// "FILE:LINE" (the line in decimal) for each source file of the programs
// whose checksum `place` names; `place` is "SSSS:OOOO" in hexadecimal. None
// when no file has that checksum or `place` is not of that form.
std::vector<std::string> SourcePlaces(std::string_view place);

}  // namespace zent

#endif  // ZENT_COMMON_SOURCE_PLACES_H_
