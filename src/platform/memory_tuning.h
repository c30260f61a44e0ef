#pragma once

namespace platform
{

// Sets the C library's allocator up for long print runs, once, at the start of the process.
// Does nothing where the allocator is not glibc's.
void tuneAllocator();

} // namespace platform
