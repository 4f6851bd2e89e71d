#include "app/routes.h"
#include "commerce/commerce_routes.h"
#include "commerce/order_numbers.h"
#include "commerce/receipt_route.h"
#include "sim/etims.h"
#include "sim/payments.h"

namespace kovrin::backend {

void createCommerceTables(Session& session) {
  createOrderNumberTable(session);
  createEtimsTables(session);
  createPaymentTables(session);
}

void registerCommerceRoutes(Api& api, Services& services) {
  registerOrderRoutes(api, services);
  registerOrderActionRoutes(api, services);
  registerPosRoutes(api, services);
  registerInvoiceRoutes(api, services);
  registerNotificationRoutes(api, services);
  registerPrintTemplateRoutes(api, services);
  registerDashboardRoutes(api, services);
  registerFinanceRoutes(api, services);
  registerAnalyticsRoutes(api, services);
  // The public page a sale's receipt link opens.
  registerReceiptPage(api.server(), services);
  // Pages of the simulated outside world, open to anyone: in development mode only.
  if (services.config.development) {
    registerEtimsPages(api.server(), services);
    registerPaymentPages(api.server(), services);
  }
  resumeFiscalisation(services);
}

}  // namespace kovrin::backend
