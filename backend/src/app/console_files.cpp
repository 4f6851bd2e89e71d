#include "app/console_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kovrin::backend {
namespace {

namespace fs = std::filesystem;

// The script that index.html loads before the console's own: it names the API of the
// server that served the page, read when asked so that a port picked at start is in it.
constexpr const char* kConfigScriptPath = "/kovrin-config.js";

std::string configScript(const Config& config) {
  const Json settings = {{"apiBaseUrl", config.publicUrl + "/api/v1"}};
  return "window.kovrinConfig = Object.freeze(" + settings.dump() + ");\n";
}

// Streams a file instead of holding it: the console's largest files are a megabyte, and
// a body with a known length also goes out uncompressed, which on loopback is quicker.
void sendFile(httplib::Response& response, const fs::path& file, const std::string& type) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (error || !*stream) {
    writeError(response, HttpError(500, "Could not read " + file.string(), "internal_error"));
    return;
  }
  response.set_content_provider(
      static_cast<std::size_t>(size), type,
      [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
        stream->seekg(static_cast<std::streamoff>(offset));
        stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = stream->gcount();
        if (got <= 0) {
          return false;
        }
        return sink.write(buffer.data(), static_cast<std::size_t>(got));
      });
}

// Hashed asset names never change content, so the browser may keep them; index.html and
// the config script are asked for afresh, so a rebuilt console or a new port shows at once.
std::string cacheControlFor(const std::string& requestPath) {
  return requestPath.rfind("/assets/", 0) == 0 ? "public, max-age=31536000, immutable" : "no-cache";
}

}  // namespace

fs::path consoleFileFor(const fs::path& root, const std::string& requestPath) {
  if (requestPath.find('\\') != std::string::npos || requestPath.find('\0') != std::string::npos) {
    return {};
  }
  fs::path relative;
  std::size_t start = 0;
  while (start <= requestPath.size()) {
    const std::size_t end = std::min(requestPath.find('/', start), requestPath.size());
    const std::string segment = requestPath.substr(start, end - start);
    if (segment == "." || segment == "..") {
      return {};
    }
    if (!segment.empty()) {
      relative /= segment;
    }
    start = end + 1;
  }
  if (relative.empty()) {
    return {};
  }
  std::error_code error;
  const fs::path canonicalRoot = fs::weakly_canonical(root, error);
  if (error) {
    return {};
  }
  const fs::path candidate = fs::weakly_canonical(canonicalRoot / relative, error);
  if (error || !fs::is_regular_file(candidate, error)) {
    return {};
  }
  // A link inside the folder may point anywhere; only files under the root are served.
  const auto [rootEnd, unused] =
      std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), candidate.begin(), candidate.end());
  return rootEnd == canonicalRoot.end() ? candidate : fs::path();
}

std::string consoleContentType(const fs::path& file) {
  // Texts carry their charset; the JSON and script types with a parameter are also the
  // ones the HTTP library leaves uncompressed.
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  };
  std::string extension = file.extension().string();
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const auto found = kTypes.find(extension);
  return found != kTypes.end() ? found->second : "application/octet-stream";
}

void registerConsoleFiles(Api& api, Services& services) {
  const std::string& folder = services.config.consoleDir;
  if (folder.empty()) {
    return;
  }
  std::error_code error;
  const fs::path root = fs::weakly_canonical(folder, error);
  const fs::path index = root / "index.html";
  if (error || !fs::is_regular_file(index, error)) {
    throw std::runtime_error("--console " + folder +
                             ": there is no index.html in it (build the console first)");
  }
  const Config& config = services.config;
  // The server's own paths (the API, development pages, receipt links) are left to their
  // routes, whatever order those are registered in; the console has no route under them.
  api.server().Get(
      R"(/(?!(?:api|dev|r)(?:/|$)).*)",
      [root, index, &config](const httplib::Request& request, httplib::Response& response) {
        response.set_header("X-Content-Type-Options", "nosniff");
        if (request.path == kConfigScriptPath) {
          response.set_header("Cache-Control", "no-cache");
          response.set_content(configScript(config), "text/javascript; charset=utf-8");
          return;
        }
        const fs::path file = consoleFileFor(root, request.path);
        if (file.empty() && request.path.rfind("/assets/", 0) == 0) {
          // A page from an older build asking for a script that is gone: a plain 404, not
          // index.html, so the failure is seen as a missing file.
          response.status = 404;
          return;
        }
        // Any other path that names no file is one of the console's routes (/orders).
        const fs::path& served = file.empty() ? index : file;
        response.set_header("Cache-Control",
                            served == index ? "no-cache" : cacheControlFor(request.path));
        sendFile(response, served, consoleContentType(served));
      });
}

}  // namespace kovrin::backend
