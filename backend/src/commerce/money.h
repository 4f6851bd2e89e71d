#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/documents.h"

namespace kovrin::backend::money {

// Orders carry shillings as decimal numbers; every sum is done in whole cents so that
// totals never drift by floating-point error.
using Cents = std::int64_t;

// 100 times the amount rounded to a whole number, halves to the even cent; a value that
// is not finite gives 0.
Cents toCents(double amount);
double fromCents(Cents cents);
// "-12.50", "1250.00": the plain decimal text used in CSV files and documents.
std::string centsToDecimal(Cents cents);
// "KES 1,250.00": for messages and documents.
std::string formatMoney(Cents cents, const std::string& currency = "KES");

// An optional amount field of a JSON object: nothing when absent or null; 400 naming
// `name` when it is not a finite number or (unless negatives are allowed) below zero.
std::optional<double> optionalAmount(const Json& object, const std::string& field,
                                     const std::string& name, bool allowNegative = false);

}  // namespace kovrin::backend::money
