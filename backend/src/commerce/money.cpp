/*
 * Turns decimal shilling amounts into whole cents and cents back into decimals or text. An amount
 * from a request passes through optionalAmount, then toCents; sums are done in cents, and
 * fromCents or one of the two text functions gives the result its outward form.
 */
#include "commerce/money.h"

#include <cmath>
#include <cstdio>

#include "http/http_error.h"

namespace kovrin::backend::money {

Cents toCents(double amount) {
  if (!std::isfinite(amount)) {
    return 0;
  }
  const double scaled = amount * 100.0;
  const double floor = std::floor(scaled);
  const double fraction = scaled - floor;
  // Products of decimal prices land a hair off the half (0.125 * 100 = 12.500000000000002);
  // anything that close counts as the half and goes to the even neighbour.
  constexpr double kTie = 1e-7;
  if (std::fabs(fraction - 0.5) < kTie) {
    const auto lower = static_cast<Cents>(floor);
    // 0.125 scales to 12.5, and 12 is even, so it stays 12; 0.135 gives 13.5 and goes up to 14.
    // Floor goes down for negatives too, so -0.125 starts from -13 and ends at -12.
    return lower % 2 == 0 ? lower : lower + 1;
  }
  return static_cast<Cents>(std::llround(scaled));
}

double fromCents(Cents cents) {
  return static_cast<double>(cents) / 100.0;
}

std::string centsToDecimal(Cents cents) {
  // The sign is written apart from the digits because whole division loses it: -5 / 100 is 0, yet
  // the text must be "-0.05".
  const bool negative = cents < 0;
  const Cents magnitude = negative ? -cents : cents;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", negative ? "-" : "",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  return buffer;
}

std::string formatMoney(Cents cents, const std::string& currency) {
  const bool negative = cents < 0;
  const Cents magnitude = negative ? -cents : cents;
  std::string whole = std::to_string(magnitude / 100);
  // Walks from the right so that earlier positions stay valid after an insert: "1234567" gets
  // commas at 4, then 1, giving "1,234,567".
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
    whole.insert(static_cast<std::size_t>(i), ",");
  }
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%02lld", static_cast<long long>(magnitude % 100));
  return (negative ? "-" : "") + currency + " " + whole + fraction;
}

std::optional<double> optionalAmount(const Json& object, const std::string& field,
                                     const std::string& name, bool allowNegative) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  auto found = object.find(field);
  if (found == object.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_number() || !std::isfinite(found->get<double>())) {
    throw badRequest(name + " must be a number");
  }
  const double value = found->get<double>();
  if (!allowNegative && value < 0) {
    throw badRequest(name + " must not be negative (got " + found->dump() + ")");
  }
  return value;
}

}  // namespace kovrin::backend::money
