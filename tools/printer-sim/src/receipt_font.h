#pragma once

#include "receipt_font_data.h"

namespace kovrin::printersim {

// The glyph the printer draws for a character: '?' for what the font cannot draw.
const ReceiptFontGlyph& glyphFor(char32_t codePoint);
bool fontCanDraw(char32_t codePoint);

}  // namespace kovrin::printersim
