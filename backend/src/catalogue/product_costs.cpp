/*
 * Strips cost prices from a copy of a product, so the caller's own document stays whole unless it
 * was moved in; productFor does so for readers whom auth::seesCostPrices turns down.
 */
#include "catalogue/product_costs.h"

#include <utility>

#include "auth/roles.h"

namespace kovrin::backend::catalogue {

Json withoutCostPrices(Json product) {
  if (!product.is_object()) {
    return product;
  }
  product.erase("cost_price");
  if (auto variants = product.find("variants"); variants != product.end() && variants->is_array()) {
    for (auto& variant : *variants) {
      if (variant.is_object()) {
        variant.erase("cost_price");
      }
    }
  }
  return product;
}

Json productFor(const Identity& reader, Json product) {
  return auth::seesCostPrices(reader) ? product : withoutCostPrices(std::move(product));
}

}  // namespace kovrin::backend::catalogue
