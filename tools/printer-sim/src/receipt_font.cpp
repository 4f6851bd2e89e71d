/*
 * Looks characters up in the generated glyph table by binary search, which relies on the table
 * being sorted by code point, and falls back to the question mark.
 */
#include "receipt_font.h"

#include <algorithm>

namespace kovrin::printersim {
namespace {

const ReceiptFontGlyph* findGlyph(char32_t codePoint) {
  const ReceiptFontGlyph* begin = kReceiptFontGlyphs;
  const ReceiptFontGlyph* end = kReceiptFontGlyphs + kReceiptFontGlyphCount;
  const ReceiptFontGlyph* found = std::lower_bound(
      begin, end, codePoint,
      [](const ReceiptFontGlyph& glyph, char32_t wanted) { return glyph.codePoint < wanted; });
  return found != end && found->codePoint == codePoint ? found : nullptr;
}

}  // namespace

bool fontCanDraw(char32_t codePoint) {
  return findGlyph(codePoint) != nullptr;
}

const ReceiptFontGlyph& glyphFor(char32_t codePoint) {
  if (const ReceiptFontGlyph* glyph = findGlyph(codePoint)) {
    return *glyph;
  }
  // Looked up once, on first use. The table must contain '?', because the result is dereferenced
  // without a check.
  static const ReceiptFontGlyph& questionMark = *findGlyph(U'?');
  return questionMark;
}

}  // namespace kovrin::printersim
