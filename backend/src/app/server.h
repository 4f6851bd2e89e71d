#pragma once

#include <httplib.h>

#include "app/config.h"

namespace kovrin::backend {

// The HTTP server's own rules: CORS for the console's origins, the body limit, JSON
// error bodies for what no route answers, and enough threads for open change streams.
void configureServer(httplib::Server& server, const Config& config);

}  // namespace kovrin::backend
