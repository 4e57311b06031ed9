/*
 * Copies strerror's text into a string, since later calls may overwrite it.
 */
#include <cstring>

#include "platform/host_error.h"

namespace zent {

std::string HostErrorText(int host_error) { return std::strerror(host_error); }

}  // namespace zent
