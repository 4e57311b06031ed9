// The console and the disk that a run works on. `main` installs the host's
// own; tests install a model console and an in-memory disk. Program-wide, as
// every other piece of the programs' state.
#ifndef ZENT_COMMON_HOST_H_
#define ZENT_COMMON_HOST_H_

#include "platform/console.h"
#include "platform/disk.h"

namespace zent {

Console& TheConsole();
Disk& TheDisk();

// Installs a console and a disk for as long as it lives, then restores the
// ones before.
class HostScope {
 public:
  HostScope(Console& console, Disk& disk);
  ~HostScope();
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  Console* saved_console_;
  Disk* saved_disk_;
};

}  // namespace zent

#endif  // ZENT_COMMON_HOST_H_
