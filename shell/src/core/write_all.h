#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/result.h"

namespace kovrin {

// Text of a write that the device accepted with zero bytes.
inline constexpr const char* kFailedToWriteWholeBuffer = "failed to write whole buffer";

// Hands `bytes` to `writeSome` (one system send or write per call, at most INT32_MAX
// bytes) until none remain. A call that takes zero bytes ends the loop as an error.
template <typename WriteSome>
Status writeAll(std::span<const std::uint8_t> bytes, WriteSome&& writeSome) {
  constexpr std::size_t kMaxChunk = std::numeric_limits<std::int32_t>::max();
  while (!bytes.empty()) {
    Result<std::size_t> sent = writeSome(bytes.first(std::min(bytes.size(), kMaxChunk)));
    if (!sent) {
      return failure(sent.error());
    }
    if (sent.value() == 0) {
      return failure(kFailedToWriteWholeBuffer);
    }
    bytes = bytes.subspan(sent.value());
  }
  return success();
}

}  // namespace kovrin
