#pragma once

#include <httplib.h>

#include "app/config.h"

namespace kovrin::backend {

// The HTTP server's own rules: CORS for the console's origins, the body limit, JSON
// error bodies for what no route answers, and request workers that open change streams do
// not take.
void configureServer(httplib::Server& server, const Config& config);

}  // namespace kovrin::backend
