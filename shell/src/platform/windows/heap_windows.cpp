#include "platform/heap.h"

namespace kovrin::platform {

// The Windows heap decommits large freed blocks by itself.
void tuneHeapForLongRun() noexcept {}

}  // namespace kovrin::platform
