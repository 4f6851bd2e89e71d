#pragma once

#include <string>

#include "app/services.h"
#include "catalogue/product_record.h"

namespace kovrin::backend::catalogue {

// Loads a product of the seller, changes its stock at a location (applyStockChange) and
// stores it, inside the caller's Database::write(). Returns the stored product; throws
// 404 naming the product when there is none.
Json adjustProductStock(Services& services, Session& session, const std::string& sellerId,
                        const std::string& productId, const LocationRef& at,
                        const std::string& variantId, std::int64_t delta,
                        StockBucket bucket = StockBucket::Available);

}  // namespace kovrin::backend::catalogue
