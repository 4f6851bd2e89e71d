#pragma once

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// The conditions of an automated collection: { match: "all" | "any", conditions:
// [{ field, operator, value }] } over a product's title, tags, price, category, vendor
// and stock. Returns them in stored form (match "all" when absent, values as trimmed
// text); throws 400 naming the failing part ("rules.conditions[1].operator").
Json checkCollectionRules(const Json& rules);

// Whether a product belongs to an automated collection with these (stored) rules. Texts
// compare ignoring case. No conditions hold no products: the collection form saves an
// automated collection without rules while its conditions are still blank, and that
// must not put the whole catalogue on the storefront.
bool matchesCollectionRules(const Json& product, const Json& rules);

}  // namespace kovrin::backend::catalogue
