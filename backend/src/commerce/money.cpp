/*
 * Converts decimal amounts to whole cents and back, writes cents as text, and checks number fields
 * of JSON objects. The field readers find their value through one helper that treats absent and
 * null alike, and quote a refused value through another. Amount checks return the number as a
 * double, so callers convert it with toCents themselves before adding.
 */
#include "commerce/money.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "http/http_error.h"

namespace kovrin::backend::money {

Cents toCents(double amount) {
  if (!std::isfinite(amount)) {
    return 0;
  }
  const double scaled = amount * 100.0;
  // Amounts are bounded on input; a value from older stored data beyond what cents can
  // hold saturates rather than wrapping to some unrelated (even negative) figure.
  constexpr double kLargest = 9.2e18;
  if (std::fabs(scaled) >= kLargest) {
    return scaled > 0 ? static_cast<Cents>(kLargest) : -static_cast<Cents>(kLargest);
  }
  // Taking the floor makes the fraction run from 0 up to 1 for negative amounts too: -12.5 splits
  // into -13 and 0.5.
  const double floor = std::floor(scaled);
  const double fraction = scaled - floor;
  // Products of decimal prices land a hair off the half (0.125 * 100 = 12.500000000000002);
  // anything that close counts as the half and goes to the even neighbour.
  constexpr double kTie = 1e-7;
  if (std::fabs(fraction - 0.5) < kTie) {
    const auto lower = static_cast<Cents>(floor);
    // 0.125 gives 12 and 0.135 gives 14. A negative odd number leaves remainder -1, so comparing
    // with 0 works for both signs: -13 moves up to -12.
    return lower % 2 == 0 ? lower : lower + 1;
  }
  return static_cast<Cents>(std::llround(scaled));
}

double fromCents(Cents cents) {
  return static_cast<double>(cents) / 100.0;
}

std::string centsToDecimal(Cents cents) {
  const bool negative = cents < 0;
  // The sign is split off first because -50 / 100 is 0 and would lose it; -50 cents must read
  // "-0.50".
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
  // Commas go in from the right so the positions still to come do not shift: "1250000" becomes
  // "1250,000", then "1,250,000". Stopping above 0 keeps "125" free of a leading comma.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
    whole.insert(static_cast<std::size_t>(i), ",");
  }
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%02lld", static_cast<long long>(magnitude % 100));
  return (negative ? "-" : "") + currency + " " + whole + fraction;
}

namespace {

// The pointer leads into the caller's object, so it must not outlive it or a change to that field.
const Json* present(const Json& object, const std::string& field) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto found = object.find(field);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The value as it came, short enough for a message.
std::string shown(const Json& value) {
  // With the replace handler, invalid UTF-8 in a request does not make dump throw while the
  // refusal is being written.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

}  // namespace

double checkAmount(const Json& value, const std::string& name, bool allowNegative, double max) {
  if (!value.is_number() || !std::isfinite(value.get<double>())) {
    throw badRequest(name + " must be a number (got " + shown(value) + ")");
  }
  const double amount = value.get<double>();
  if (!allowNegative && amount < 0) {
    throw badRequest(name + " must not be negative (got " + shown(value) + ")");
  }
  if (std::fabs(amount) > max) {
    throw badRequest(name + " must be at most " + formatMoney(toCents(max)) + " (got " +
                     shown(value) + ")");
  }
  // Within the bound a double holds cents exactly enough that a whole number of cents
  // sits within a hair of an integer; more decimals than that are refused, not rounded.
  const double scaled = amount * 100.0;
  // The allowance is 1e-6 of a cent and grows with the value past 1e6 cents, as double error does:
  // 19.99 passes although its product may miss 1999 by a hair, while 12.345 scales to about 1234.5
  // and is refused.
  if (std::fabs(scaled - std::nearbyint(scaled)) > 1e-6 * std::max(1.0, std::fabs(scaled) / 1e6)) {
    throw badRequest(name + " must be in whole cents (got " + shown(value) + ")");
  }
  return amount;
}

std::optional<double> optionalAmount(const Json& object, const std::string& field,
                                     const std::string& name, bool allowNegative, double max) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  return checkAmount(*value, name, allowNegative, max);
}

std::optional<double> optionalNumber(const Json& object, const std::string& field,
                                     const std::string& name, double min, double max) {
  const Json* value = present(object, field);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_number() || !std::isfinite(value->get<double>())) {
    throw badRequest(name + " must be a number (got " + shown(*value) + ")");
  }
  const double number = value->get<double>();
  if (number < min || number > max) {
    char range[96];
    std::snprintf(range, sizeof range, "from %.15g to %.15g", min, max);
    throw badRequest(name + " must be a number " + range + " (got " + shown(*value) + ")");
  }
  return number;
}

std::int64_t lineQuantity(const Json& object, const std::string& field, const std::string& name) {
  const Json* value = present(object, field);
  if (!value) {
    throw badRequest(name + " is required");
  }
  // Reading a text as a double would throw the JSON library's own error, so a non-number becomes 0
  // here and gets the named refusal below. 2.0 passes as 2; 2.5 does not.
  const double units = value->is_number() ? value->get<double>() : 0.0;
  if (!value->is_number() || !std::isfinite(units) || units < 1 || units != std::floor(units) ||
      units > static_cast<double>(kMaxLineQuantity)) {
    throw badRequest(name + " must be a whole number from 1 to " +
                     std::to_string(kMaxLineQuantity) + " (got " + shown(*value) + ")");
  }
  return static_cast<std::int64_t>(units);
}

Cents addCents(Cents a, Cents b, const std::string& name) {
  Cents sum = 0;
  // Only the 64-bit range is guarded here; the lower limit kMaxTotalCents is up to the caller.
  if (__builtin_add_overflow(a, b, &sum)) {
    throw badRequest(name + " is too large");
  }
  return sum;
}

}  // namespace kovrin::backend::money
