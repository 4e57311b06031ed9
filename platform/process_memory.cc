#include "platform/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zent {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  // A fixed threshold: glibc would otherwise raise it to the size of each
  // large block freed, and keep the next ones in its heaps.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace zent
