#include <malloc.h>

#include "platform/heap.h"

namespace kovrin::platform {

namespace {
// Blocks from this size are mapped on their own. glibc's own threshold starts at 128 KiB
// but rises to the size of each mapped block freed (up to 32 MiB); fixed here, so that
// the storage and IPC buffers of a sync never settle in the heap.
constexpr int kMappedBlockBytes = 256 * 1024;
}  // namespace

void tuneHeapForLongRun() noexcept {
  mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
}

}  // namespace kovrin::platform
