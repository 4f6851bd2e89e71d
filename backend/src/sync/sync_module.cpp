/*
 * Puts the setup of sync behind two calls, one creating its storage and one adding its three
 * routes.
 */
#include "app/routes.h"
#include "sync/mutation_log.h"
#include "sync/sync_routes.h"

namespace kovrin::backend {

void createSyncTables(Session& session) {
  createMutationLogTable(session);
}

void registerSyncRoutes(Api& api, Services& services) {
  registerPullRoute(api, services);
  registerPushRoute(api, services);
  registerStreamRoute(api, services);
}

}  // namespace kovrin::backend
