#include "platform/memory_tuning.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform
{

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Qt's PDF writer reads every finished page back through two 16 MB buffers, of which it
    // touches a few kilobytes. With glibc's starting thresholds each buffer is mapped and unmapped
    // and the top of the heap is given back and taken again on every page; a long run spends a
    // fifth of its time in those page faults. glibc raises both thresholds by itself once a big
    // block is freed, up to 32 MB for mapping and twice that for trimming, but when depends on
    // what the process happened to free first: start from there instead. Blocks over 32 MB are
    // still mapped, and given back as soon as they are freed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
