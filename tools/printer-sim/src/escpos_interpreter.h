#pragma once

// Reads a receipt printer's byte stream the way a thermal printer would: the command
// subset the till sends (initialise, align, bold, size, cut, drawer kick, the QR block)
// and UTF-8 text, wrapped at the paper's width. Pure: no I/O, no clock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "print_job.h"

namespace kovrin::printersim {

PrintJob interpretStream(std::span<const std::uint8_t> bytes, PaperWidth paper);

// Where the first cut command ends, so a continuous serial stream can be split into jobs.
std::optional<std::size_t> endOfFirstCut(std::span<const std::uint8_t> bytes);

}  // namespace kovrin::printersim
