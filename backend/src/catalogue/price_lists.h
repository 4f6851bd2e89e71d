#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "store/documents.h"

// Price lists give chosen customers other prices: per product a percentage off or a fixed
// price, optionally from a minimum quantity, for customers with given tags or for given
// accounts, within optional dates.
namespace kovrin::backend::catalogue {

// The price list to store from a body, laid over `existing`. `replace`: the body is the
// editor's whole save, so the fields it leaves out (the dates when unset) are cleared;
// otherwise only the fields it carries change (the list's menu flips `is_active` alone).
// Checks: known fields only; `name` required; dates real year-month-day dates, the start
// not after the end; rules of a known type with a whole value above 0 (at most 100 for a
// percentage; a fixed price in shillings within the money bound) and a whole minimum
// quantity of 1 or more, one rule per product and minimum quantity. Throws 400 naming the
// field ("rules[2].adjustment_value"). Product titles are left to the caller.
Json checkedPriceList(const Json& body, const std::optional<Json>& existing, bool replace);

// "draft" when not active, "expired" after its end date, "scheduled" before its start
// date, else "active". Dates are the shop's calendar days: a list ending today is valid
// to the end of today in the shop's time zone (`offsetMinutes` east of UTC).
std::string priceListStatus(const Json& priceList, std::chrono::system_clock::time_point now,
                            int offsetMinutes);

}  // namespace kovrin::backend::catalogue
