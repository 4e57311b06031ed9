#include "platform/terminal.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host_error.h"
#include "platform/standard_streams.h"

namespace zent {
namespace {

// The character set part of a locale name: what follows the "." up to any
// "@modifier".
std::string_view CodesetOf(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  locale.remove_prefix(dot + 1);
  return locale.substr(0, locale.find('@'));
}

}  // namespace

bool ColorUnwanted() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return true;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

bool LocaleShowsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    if (name == nullptr || *name == '\0') continue;
    std::string codeset;
    for (char c : CodesetOf(name)) {
      if (c != '-')
        codeset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return codeset == "utf8";
  }
  return false;
}

void ReportOutputWriteError(std::string_view program, int host_error) {
  // When standard error is gone too, nothing more can be said.
  (void)WriteStandardError(std::string(program) +
                           ": standard output: write error: " + HostErrorText(host_error) + "\n");
}

}  // namespace zent
