/*
 * Trims and upper-cases the text, then checks it character by character, so the value returned is
 * in its normal form.
 */
#include "commerce/kra_pin.h"

#include <algorithm>
#include <cctype>

#include "http/http_error.h"

namespace kovrin::backend {

std::optional<std::string> readKraPin(const std::string& text, const std::string& field) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Only whitespace counts as no PIN, not as an error.
  if (first == std::string::npos) {
    return std::nullopt;
  }
  std::string pin = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  std::transform(pin.begin(), pin.end(), pin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The length test comes first because the later ones read positions 0 and 10. The range covers
  // positions 1 to 9, the nine digits.
  const bool valid = pin.size() == 11 && (pin[0] == 'A' || pin[0] == 'P') &&
                     std::all_of(pin.begin() + 1, pin.begin() + 10,
                                 [](unsigned char c) { return std::isdigit(c) != 0; }) &&
                     std::isupper(static_cast<unsigned char>(pin[10])) != 0;
  if (!valid) {
    throw HttpError(400,
                    field + " is not a valid KRA PIN (got \"" + pin +
                        "\"): expected A or P, nine digits and a letter, e.g. P051234567X",
                    "invalid_kra_pin");
  }
  return pin;
}

}  // namespace kovrin::backend
