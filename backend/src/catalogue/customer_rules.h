#pragma once

#include <optional>
#include <string>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// The customer to store from a request body, laid over `existing` for a partial update:
// e-mail trimmed and lower-cased (required when creating), KRA PIN upper-cased and
// checked, tags trimmed without repeats, address ids made, consent times stamped at
// `now`. Figures the server keeps (`total_orders`, `store_credit`, verification flags)
// are never taken from the body. Throws 400 naming the field.
Json normaliseCustomer(const Json& body, const std::optional<Json>& existing,
                       const std::string& now);

// A KRA PIN: "A" or "P", nine digits, one capital letter.
bool isKraPin(const std::string& pin);
// A plausible e-mail address: one "@" with text before it and a dotted domain after it.
bool isEmailAddress(const std::string& email);

}  // namespace kovrin::backend::catalogue
