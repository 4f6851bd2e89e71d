/*
 * Walks byte strings one character at a time through a single strict decoder. Decoding, counting
 * and repairing share its verdict, so they agree on where each character ends and count a bad byte
 * as one replacement character.
 */
#include "utf8.h"

namespace kovrin::printersim {
namespace {

// Decodes one character at `i`; returns its length, 0 when the bytes there are not UTF-8.
std::size_t decodeOne(std::string_view text, std::size_t i, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only start a two-byte form of a character that
  // fits in one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0u) != 0x80u) {
      return 0;
    }
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  // Rejects characters written longer than needed, surrogates and values past the Unicode range.
  // E0 80 80, for example, decodes to 0, which is below 0x800.
  if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
    return 0;
  }
  return length;
}

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> codePoints;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t codePoint = 0;
    const std::size_t length = decodeOne(text, i, codePoint);
    codePoints.push_back(length == 0 ? U'\uFFFD' : codePoint);
    // After a bad byte only that byte is skipped, so a valid character right behind it is still
    // read.
    i += length == 0 ? 1 : length;
  }
  return codePoints;
}

std::size_t countCodePoints(std::string_view text) {
  return decodeUtf8(text).size();
}

std::string validUtf8(std::string_view bytes) {
  std::string result;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t codePoint = 0;
    const std::size_t length = decodeOne(bytes, i, codePoint);
    if (length == 0) {
      result += "\xEF\xBF\xBD";
      ++i;
    } else {
      result.append(bytes.substr(i, length));
      i += length;
    }
  }
  return result;
}

}  // namespace kovrin::printersim
