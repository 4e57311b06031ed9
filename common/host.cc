/*
 * Holds the current console and disk in two program-wide pointers, which a HostScope sets and
 * later puts back, so nested scopes must end in reverse order.
 */
#include "common/host.h"

namespace zent {
namespace {

Console* current_console = nullptr;
Disk* current_disk = nullptr;

}  // namespace

Console& TheConsole() {
  if (current_console == nullptr) {
    // Made on the first call with no console installed, then kept for later ones.
    static Console fallback(Console::Mode::kModelOnly);
    return fallback;
  }
  return *current_console;
}

Disk& TheDisk() { return current_disk != nullptr ? *current_disk : HostDisk(); }

HostScope::HostScope(Console& console, Disk& disk)
    : saved_console_(current_console), saved_disk_(current_disk) {
  current_console = &console;
  current_disk = &disk;
}

HostScope::~HostScope() {
  current_console = saved_console_;
  current_disk = saved_disk_;
}

}  // namespace zent
