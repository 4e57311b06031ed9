/*
 * Turns a place into file and line by comparing its checksum with that of each path in the
 * built-in list.
 */
#include "common/source_places.h"

#include <charconv>

#include "common/failure.h"

namespace zent {
namespace {

// Written by the build: one string literal and a comma per source file.
constexpr const char* kProgramSources[] = {
#include "program_sources.inc"
};

// from_chars stops at the first character that is no hexadecimal digit, so `end` is checked too:
// "67G6" would otherwise read as 0x67.
bool ParseHex(std::string_view text, unsigned* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::span<const char* const> ProgramSources() { return kProgramSources; }

std::vector<std::string> SourcePlaces(std::string_view place) {
  std::vector<std::string> places;
  unsigned checksum = 0;
  unsigned line = 0;
  // The length is tested first, so that place[4] exists.
  if (place.size() != 9 || place[4] != ':' || !ParseHex(place.substr(0, 4), &checksum) ||
      !ParseHex(place.substr(5), &line)) {
    return places;
  }
  for (const char* file : kProgramSources) {
    if (FileNameChecksum(file) == checksum)
      places.push_back(std::string(file) + ":" + std::to_string(line));
  }
  return places;
}

}  // namespace zent
