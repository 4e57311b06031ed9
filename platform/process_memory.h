// How a long-lived process gives memory back. The language server holds a
// few texts of up to some MB at a time and replaces them at every change;
// with the allocator's defaults on glibc, freed blocks of that size stay in
// the process (a heap per thread), so its memory would rise to a plateau far
// above what it holds.
#ifndef ZENT_PLATFORM_PROCESS_MEMORY_H_
#define ZENT_PLATFORM_PROCESS_MEMORY_H_

namespace zent {

// Blocks of 256 KB and more are taken from the system on their own and
// given back when freed. Nothing where the allocator does so anyway.
void ReturnLargeBlocksWhenFreed();

}  // namespace zent

#endif  // ZENT_PLATFORM_PROCESS_MEMORY_H_
