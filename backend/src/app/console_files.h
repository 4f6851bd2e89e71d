#pragma once

#include <filesystem>
#include <string>

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend {

// Serves the built console (index.html and its assets) from `services.config.consoleDir`,
// so that a browser gets the console from this server's own origin: its API calls are then
// same-origin, and /kovrin-config.js hands the page this server's address. Paths that are
// not files answer index.html (the console routes on the client). Does nothing when no
// folder is set; throws std::runtime_error naming the folder when it holds no index.html.
void registerConsoleFiles(Api& api, Services& services);

// The file under `root` that a request path names, or an empty path when it names none:
// a segment "." or "..", a backslash or a NUL byte, or a target outside `root` (a
// symbolic link out of it) is refused. `requestPath` is already percent-decoded.
std::filesystem::path consoleFileFor(const std::filesystem::path& root,
                                     const std::string& requestPath);

// The Content-Type of a console file by its extension.
std::string consoleContentType(const std::filesystem::path& file);

}  // namespace kovrin::backend
