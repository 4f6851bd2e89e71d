#pragma once

// Reads the QR symbols back from the drawn paper, as a phone camera would, so tests
// learn what a customer's scan would give rather than what was sent.
#include <optional>
#include <string>
#include <vector>

#include "bitmap.h"
#include "receipt_raster.h"

namespace kovrin::printersim {

struct ReadQr {
  std::size_t lineIndex = 0;
  std::optional<std::string> content;  // the symbol's bytes; empty when it did not scan
  std::string errorCorrection;         // as read from the symbol: L, M, Q or H
};

std::vector<ReadQr> readQrSymbols(const RasterReceipt& receipt, const PrintJob& job);

}  // namespace kovrin::printersim
