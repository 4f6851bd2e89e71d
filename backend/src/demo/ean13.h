#pragma once

#include <string>

namespace kovrin::backend::demo {

// The EAN-13 check digit of the first twelve digits: weights 1 and 3 alternating from
// the left, then the distance to the next multiple of ten.
char ean13CheckDigit(const std::string& twelveDigits);

// A full EAN-13 code from a three-digit GS1 prefix, a five-digit company number and a
// four-digit item number.
std::string ean13(int prefix, int company, int item);

}  // namespace kovrin::backend::demo
