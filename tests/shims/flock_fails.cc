// Preloaded by a test into a run of the programs: every flock(2) fails as it
// does on a file system without locks (some network shares).
#include <cerrno>

extern "C" int flock(int /*fd*/, int /*operation*/) {
  errno = ENOLCK;
  return -1;
}
