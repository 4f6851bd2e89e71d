#include "app/routes.h"

namespace kovrin::backend {

void createSyncTables(Session&) {}
void registerSyncRoutes(Api&, Services&) {}

}  // namespace kovrin::backend
