#pragma once

#include <string>

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend::catalogue {

// Route groups of the catalogue area, registered by registerCatalogueRoutes(). Where
// two patterns could match one path ("/buyers/segments" and "/buyers/{id}"), the
// fixed one is registered first.
void registerProductRoutes(Api& api, Services& services);
void registerStorageRoutes(Api& api, Services& services);
void registerTransferRoutes(Api& api, Services& services);
void registerSupplierRoutes(Api& api, Services& services);
void registerPurchaseOrderRoutes(Api& api, Services& services);
void registerSegmentRoutes(Api& api, Services& services);
void registerCustomerRoutes(Api& api, Services& services);
void registerCustomerFileRoutes(Api& api, Services& services);
void registerProductCollectionRoutes(Api& api, Services& services);  // collections.cpp
void registerPriceListRoutes(Api& api, Services& services);          // price_lists.cpp

// Common list parameters: page (from 1), limit, and the sort as "-field", "field" with
// order=asc|desc, or sort_dir=asc|desc.
struct Paging {
  int page = 1;
  int limit = 50;
  int offset() const { return (page - 1) * limit; }
};
Paging pagingFrom(const RequestContext& context, int defaultLimit);

struct SortOrder {
  std::string field;
  bool descending = true;
};
SortOrder sortFrom(const RequestContext& context, const std::string& defaultField,
                   bool defaultDescending = true);

// The search text of a list: `search`, else `q`.
std::string searchFrom(const RequestContext& context);

Json pageAnswer(const Json& items, std::int64_t total, const Paging& paging,
                const std::string& listKey);

}  // namespace kovrin::backend::catalogue
