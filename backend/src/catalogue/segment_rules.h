#pragma once

#include <chrono>

#include "catalogue/customer_facts.h"
#include "store/documents.h"

namespace kovrin::backend::catalogue {

// A segment's `filters`: { match: "all" | "any", rules: [{ field, op, value }] } over the
// customer fields and order figures of the segment editor. Returns the filters in stored
// form (match normalised, numeric values kept as typed); throws 400 naming the rule field
// that is wrong ("filters.rules[1].op").
Json checkSegmentFilters(const Json& filters, bool requireRules);

// Whether a customer (with its order facts) passes the filters at time `now`.
bool matchesSegment(const Json& customer, const CustomerFacts& facts, const Json& filters,
                    std::chrono::system_clock::time_point now);

}  // namespace kovrin::backend::catalogue
