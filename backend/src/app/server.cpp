#include "app/server.h"

#include <algorithm>
#include <cstdio>

#include "app/connection_pool.h"
#include "http/api.h"

namespace kovrin::backend {
namespace {

constexpr std::size_t kRequestWorkers = 256;

}  // namespace

void configureServer(httplib::Server& server, const Config& config) {
  // Change streams leave these workers when they start (see ConnectionPool), so they
  // serve requests only; connections beyond them wait for a free one.
  server.new_task_queue = [] { return new ConnectionPool(kRequestWorkers); };
  server.set_payload_max_length(config.bodyLimit);
  server.set_keep_alive_max_count(1000);
  // An idle kept-alive connection holds its worker until this runs out: keep it short.
  // Reconnecting on loopback costs next to nothing.
  server.set_keep_alive_timeout(1);
  // Per read of a body; the head of a request has its own deadline (ConnectionLimits).
  server.set_read_timeout(30, 0);

  const std::vector<std::string> origins = config.corsOrigins;
  server.set_pre_routing_handler([origins](const httplib::Request& request,
                                           httplib::Response& response) {
    const std::string origin = request.get_header_value("Origin");
    if (!origin.empty() && std::find(origins.begin(), origins.end(), origin) != origins.end()) {
      response.set_header("Access-Control-Allow-Origin", origin);
      response.set_header("Vary", "Origin");
      response.set_header("Access-Control-Expose-Headers", "Content-Disposition");
    }
    if (request.method == "OPTIONS") {
      response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      response.set_header("Access-Control-Allow-Headers",
                          "Authorization, Content-Type, Accept, Cache-Control");
      response.set_header("Access-Control-Max-Age", "600");
      response.status = 204;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    // Routes write their own error bodies; this covers what no route took.
    if (!response.body.empty()) {
      return;
    }
    switch (response.status) {
      case 404:
        writeError(response, notFound("No such endpoint: " + request.method + " " + request.path));
        break;
      case 413:
        writeError(response, HttpError(413, "The request is too large", "payload_too_large"));
        break;
      case 400:
        writeError(response, badRequest("The request could not be read"));
        break;
      default:
        writeError(response, HttpError(response.status, "The request failed"));
    }
  });

  server.set_exception_handler([](const httplib::Request& request, httplib::Response& response,
                                  std::exception_ptr failure) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      what = error.what();
    } catch (...) {
    }
    std::fprintf(stderr, "[server] %s %s failed: %s\n", request.method.c_str(),
                 request.path.c_str(), what.c_str());
    writeError(response, HttpError(500, "Something went wrong on the server", "internal_error"));
  });
}

}  // namespace kovrin::backend
