#pragma once

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend {

// GET /sync/pull: the seller's changed rows of the sync tables, page by page.
void registerPullRoute(Api& api, Services& services);
// POST /sync/push: changes the devices queued offline, each applied at most once.
void registerPushRoute(Api& api, Services& services);
// GET /sync/stream: server-sent "change" events after every committed change.
void registerStreamRoute(Api& api, Services& services);

}  // namespace kovrin::backend
