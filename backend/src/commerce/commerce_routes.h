#pragma once

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend {

// The route groups of the commerce area, each in its own file.
void registerOrderRoutes(Api& api, Services& services);        // list, detail, create, drafts
void registerOrderActionRoutes(Api& api, Services& services);  // cancel, fulfil, pay, ...
void registerPosRoutes(Api& api, Services& services);          // sale, checkout, vouchers
void registerInvoiceRoutes(Api& api, Services& services);
void registerInvoiceCustomerRoutes(Api& api, Services& services);  // search, unbilled orders
void registerNotificationRoutes(Api& api, Services& services);
void registerPrintTemplateRoutes(Api& api, Services& services);
void registerDashboardRoutes(Api& api, Services& services);
void registerFinanceRoutes(Api& api, Services& services);
void registerAnalyticsRoutes(Api& api, Services& services);

// Who did it, for timelines and invoice histories.
std::string actorName(const RequestContext& context);

}  // namespace kovrin::backend
