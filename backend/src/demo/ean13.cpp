/*
 * Builds 13-digit barcodes: ean13 joins three zero-padded numbers into twelve digits and appends
 * the check digit computed from them.
 */
#include "demo/ean13.h"

#include <cstdio>

namespace kovrin::backend::demo {

char ean13CheckDigit(const std::string& twelveDigits) {
  int sum = 0;
  for (std::size_t i = 0; i < 12 && i < twelveDigits.size(); ++i) {
    sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  // The outer modulo turns a distance of ten into 0: a sum of 80 gives '0', a sum of 83 gives '7'.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string ean13(int prefix, int company, int item) {
  char digits[16];
  // The modulos hold each part to its width, so the code always has twelve digits here.
  std::snprintf(digits, sizeof digits, "%03d%05d%04d", prefix % 1000, company % 100000,
                item % 10000);
  std::string code = digits;
  return code + ean13CheckDigit(code);
}

}  // namespace kovrin::backend::demo
