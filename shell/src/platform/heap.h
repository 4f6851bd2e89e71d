#pragma once

namespace kovrin::platform {

// Sets the process's allocator up for a program that runs all day. glibc keeps the
// blocks a long-running browser process frees in its heap: after the first sync of a shop
// of 50,000 rows, 25 MiB held and never used again (250 MiB when its tables went to
// storage as one buffer each). Here large blocks are mapped apart and go back to the
// system when freed, at the price of a mapping per large block. Call before anything
// else allocates much; a no-op where the system heap returns such blocks by itself.
void tuneHeapForLongRun() noexcept;

}  // namespace kovrin::platform
