#include "app/routes.h"
#include "commerce/order_numbers.h"
#include "sim/etims.h"

namespace kovrin::backend {

void createCommerceTables(Session& session) {
  createOrderNumberTable(session);
  createEtimsTables(session);
}

void registerCommerceRoutes(Api& api, Services& services) {
  (void)api;
  registerEtimsPages(api.server(), services);
  resumeFiscalisation(services);
}

}  // namespace kovrin::backend
