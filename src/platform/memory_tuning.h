#pragma once

namespace platform
{

// Sets the C library's allocator up for long print runs, once, at the start of the process.
// Does nothing where the allocator is not glibc's.
void tuneAllocator();

// Gives the memory the allocator holds free, in every thread's arena, back to the system. A worker
// thread that decodes pictures calls it now and then: what a decoding freed in the thread's own
// arena is otherwise kept there, and a few threads keep hundreds of megabytes. Any thread; takes a
// few milliseconds. Does nothing where the allocator is not glibc's.
void giveBackFreedMemory();

} // namespace platform
