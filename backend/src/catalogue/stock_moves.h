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

// The same for a product the caller has just loaded (find()) in this transaction, with
// the seller's default location already looked up: a sale reads each product and the
// default location once, not once per step.
Json adjustLoadedProductStock(Services& services, Session& session, const std::string& sellerId,
                              Json product, const LocationRef& at,
                              const LocationRef& defaultLocation, const std::string& variantId,
                              std::int64_t delta, StockBucket bucket = StockBucket::Available);

}  // namespace kovrin::backend::catalogue
