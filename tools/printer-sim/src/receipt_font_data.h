#pragma once

// The receipt font's glyphs, generated at build time from a fixed-cell X11 bitmap font.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kovrin::printersim {

// Font A of a 203 dpi receipt printer: 12 x 24 dots.
inline constexpr int kReceiptFontCellWidth = 12;
inline constexpr int kReceiptFontCellHeight = 24;

struct ReceiptFontGlyph {
  char32_t codePoint;
  // One mask per row; bit (cell width - 1) is the leftmost dot.
  std::array<std::uint32_t, kReceiptFontCellHeight> rows;
};

// Sorted by code point.
extern const ReceiptFontGlyph kReceiptFontGlyphs[];
extern const std::size_t kReceiptFontGlyphCount;

}  // namespace kovrin::printersim
