#pragma once

#include <vector>

#include "store/documents.h"

namespace kovrin::backend {

// The store's money movements as the ledger lists them, derived from its orders: a "sale"
// for every paid order, a "fee" for what M-Pesa or the card provider kept, a "refund" for
// a paid order that was cancelled or refunded. Newest first; `type` filters when not empty.
std::vector<Json> ledgerEntries(const std::vector<Json>& orders, const std::string& type);

}  // namespace kovrin::backend
