#pragma once

#include <optional>
#include <string>

namespace kovrin::backend {

// A KRA PIN: the letter A or P, nine digits and one capital letter. Takes the text trimmed
// and upper-cased; empty text gives nothing; anything else that is not a PIN answers 400
// naming `field`.
std::optional<std::string> readKraPin(const std::string& text, const std::string& field);

}  // namespace kovrin::backend
