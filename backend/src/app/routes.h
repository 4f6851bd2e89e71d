#pragma once

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend {

// Tables of each area, created at start (idempotent).
void createAuthTables(Session& session);
void createSyncTables(Session& session);
void createCommerceTables(Session& session);
void createCatalogueTables(Session& session);

// Routes of each area, in their own files.
void registerAuthRoutes(Api& api,
                        Services& services);  // auth/, accounts, sessions, staff, seller profile
void registerDevRoutes(Api& api, Services& services);  // sim/, the development mailbox and switches
void registerSyncRoutes(Api& api, Services& services);  // sync/, pull, push, stream
void registerCommerceRoutes(Api& api,
                            Services& services);  // commerce/, orders, point of sale, invoices
void registerCatalogueRoutes(Api& api,
                             Services& services);  // catalogue/, products, stock, customers
void registerCollectionRoutes(Api& api, Services& services);  // app/, plain document collections

// Seeds the demo shop; returns the sign-in lines to print.
std::string seedDemo(Services& services);
void seedLarge(Services& services, int products);

}  // namespace kovrin::backend
