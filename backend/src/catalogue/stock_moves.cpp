/*
 * Loads a product, alters the copy in memory and stores it whole, leaving the stock arithmetic to
 * applyStockChange.
 */
#include "catalogue/stock_moves.h"

#include "catalogue/locations.h"

namespace kovrin::backend::catalogue {

Json adjustProductStock(Services& services, Session& session, const std::string& sellerId,
                        const std::string& productId, const LocationRef& at,
                        const std::string& variantId, std::int64_t delta, StockBucket bucket) {
  auto product = services.documents.find(session, sellerId, "products", productId);
  if (!product) {
    throw notFound("Product " + productId + " not found");
  }
  // Works on the loaded copy, so if this throws, the upsert is not reached and the product stays
  // as stored.
  applyStockChange(*product, at, defaultLocation(services, session, sellerId), variantId, delta,
                   bucket);
  return services.documents.upsert(session, sellerId, "products", *product);
}

}  // namespace kovrin::backend::catalogue
