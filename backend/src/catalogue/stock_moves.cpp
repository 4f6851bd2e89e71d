/*
 * Changes a product's stock by loading the record, applying the change in memory and storing the
 * result. The first function does the lookups and hands over to the second, which callers may use
 * directly when they already hold the product and default location.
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
  return adjustLoadedProductStock(services, session, sellerId, std::move(*product), at,
                                  defaultLocation(services, session, sellerId), variantId, delta,
                                  bucket);
}

Json adjustLoadedProductStock(Services& services, Session& session, const std::string& sellerId,
                              Json product, const LocationRef& at,
                              const LocationRef& defaultLocation, const std::string& variantId,
                              std::int64_t delta, StockBucket bucket) {
  applyStockChange(product, at, defaultLocation, variantId, delta, bucket);
  // Writes the whole record back, not just its stock, so a product read before some other change
  // would undo that change.
  return services.documents.replace(session, sellerId, "products", std::move(product));
}

}  // namespace kovrin::backend::catalogue
