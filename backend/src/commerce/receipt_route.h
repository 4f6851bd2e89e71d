#pragma once

#include <httplib.h>

#include "app/services.h"

namespace kovrin::backend {

// GET /r/<client uuid>: the public receipt page of a sale, outside /api/v1 and without
// signing in. Whatever is not the client uuid of a live order answers the same plain 404.
void registerReceiptPage(httplib::Server& server, Services& services);

}  // namespace kovrin::backend
