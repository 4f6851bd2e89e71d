#pragma once

// Saves a printed picture as a one-bit greyscale PNG with its 203 dpi resolution recorded.
#include <filesystem>

#include "bitmap.h"

namespace kovrin::printersim {

// Throws std::runtime_error naming the file when it cannot be written.
void writePng(const Bitmap& image, const std::filesystem::path& path);

}  // namespace kovrin::printersim
