#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/documents.h"

namespace kovrin::backend::money {

// Orders carry shillings as decimal numbers; every sum is done in whole cents so that
// totals never drift by floating-point error.
using Cents = std::int64_t;

// The largest amount one money field may hold: KES 1,000,000,000.00. Lines and totals
// built from such amounts stay far inside 64-bit cents and exact in a double.
inline constexpr Cents kMaxAmountCents = 100'000'000'000;
inline constexpr double kMaxAmount = 1'000'000'000.0;
// Totals (subtotals, order and invoice totals) add many amounts up; they stop at
// KES 10,000,000,000,000.00, still exact to the cent in a double.
inline constexpr Cents kMaxTotalCents = 1'000'000'000'000'000;
inline constexpr double kMaxTotal = 10'000'000'000'000.0;
// Units on one line of a sale, order or invoice: the till's quantity stepper stops at
// 9,999, and nothing else sells more at once.
inline constexpr std::int64_t kMaxLineQuantity = 9'999;

// 100 times the amount rounded to a whole number, halves to the even cent; a value that
// is not finite gives 0.
Cents toCents(double amount);
double fromCents(Cents cents);
// "-12.50", "1250.00": the plain decimal text used in CSV files and documents.
std::string centsToDecimal(Cents cents);
// "KES 1,250.00": for messages and documents.
std::string formatMoney(Cents cents, const std::string& currency = "KES");

// An optional amount field of a JSON object: nothing when absent or null; 400 naming
// `name` and the value when it is not a number, (unless negatives are allowed) below
// zero, beyond `max` (kMaxAmount unless it is a total) either way, or not in whole cents.
std::optional<double> optionalAmount(const Json& object, const std::string& field,
                                     const std::string& name, bool allowNegative = false,
                                     double max = kMaxAmount);
// The same checks for one value already found.
double checkAmount(const Json& value, const std::string& name, bool allowNegative = false,
                   double max = kMaxAmount);

// An optional plain number (a rate, a percentage, a fractional quantity): nothing when
// absent or null; 400 naming `name` and the value when it is not a number or outside
// min..max.
std::optional<double> optionalNumber(const Json& object, const std::string& field,
                                     const std::string& name, double min, double max);

// A required line quantity: a whole number from 1 to kMaxLineQuantity, else 400 naming
// `name` and the value.
std::int64_t lineQuantity(const Json& object, const std::string& field, const std::string& name);

// A sum of cents; 400 "<name> is too large" instead of wrapping around.
Cents addCents(Cents a, Cents b, const std::string& name);

}  // namespace kovrin::backend::money
