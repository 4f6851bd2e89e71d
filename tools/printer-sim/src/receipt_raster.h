#pragma once

// Draws a printed job as the paper would look at 203 dpi: the receipt font for text,
// QR symbols at the module size the stream asked for, a dashed line where it was cut.
#include <cstddef>
#include <vector>

#include "bitmap.h"
#include "print_job.h"

namespace kovrin::printersim {

struct PlacedQr {
  std::size_t lineIndex = 0;
  Rectangle area;      // where the symbol was drawn
  bool drawn = false;  // false when the data did not fit a QR symbol or the paper
};

struct RasterReceipt {
  Bitmap image{1, 1};
  std::vector<PlacedQr> qrSymbols;
  std::vector<Complaint> problems;  // what could not be drawn, tied to the stream offset
};

RasterReceipt renderRaster(const PrintJob& job);

}  // namespace kovrin::printersim
