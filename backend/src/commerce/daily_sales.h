#pragma once

#include <vector>

#include "commerce/money.h"
#include "store/documents.h"

namespace kovrin::backend {

// Paid sales per shop day for `days` days ending with `lastDay` (oldest first), in cents.
std::vector<money::Cents> dailySales(const std::vector<Json>& orders, long lastDay, int days,
                                     int offsetMinutes);

// The same as whole figures in shillings, for sparklines.
Json inShillings(const std::vector<money::Cents>& cents);

}  // namespace kovrin::backend
