#pragma once

// Small UTF-8 helpers shared by the renderers; the input is already known to be valid.
#include <string>
#include <string_view>
#include <vector>

namespace kovrin::printersim {

std::vector<char32_t> decodeUtf8(std::string_view text);
std::size_t countCodePoints(std::string_view text);
// Bytes that are not valid UTF-8 become U+FFFD, so the result is always valid JSON text.
std::string validUtf8(std::string_view bytes);

}  // namespace kovrin::printersim
