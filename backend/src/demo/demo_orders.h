#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend::demo {

// The demo stores are VAT-registered: 16 %, shelf prices including it.
Json demoVatSetting();

// Three weeks of counter sales of the demo shop through recordOrder (cash and M-Pesa,
// some for known customers), inside the caller's write transaction. Returns how many.
int seedDemoOrders(Services& services, Session& session, const std::string& sellerId);

// The benchmark store: `products` products and twice as many orders, written in
// transactions of a few hundred. Skipped (returns 0) when it exists already. Returns
// the number of orders made.
int seedLargeStore(Services& services, int products, const std::string& password);

}  // namespace kovrin::backend::demo
