#include "app/routes.h"
#include "commerce/sales.h"

namespace kovrin::backend {

void createCommerceTables(Session&) {}
void registerCommerceRoutes(Api&, Services&) {}
Json recordOrder(Services&, Session&, const std::string&, Json, OrderSource, bool) {
  throw HttpError(501, "not available");
}

}  // namespace kovrin::backend
