#pragma once

#include "http/identity.h"
#include "store/documents.h"

namespace kovrin::backend::catalogue {

// The product without its cost prices (the product's own and each variant's).
Json withoutCostPrices(Json product);

// The product as the reader may see it: cost prices only for who may manage the stock.
Json productFor(const Identity& reader, Json product);

}  // namespace kovrin::backend::catalogue
