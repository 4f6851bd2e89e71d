#include <chrono>

#include "sync/sync_routes.h"

namespace kovrin::backend {
namespace {

// A comment line this often keeps proxies and the client's reader from giving up on a
// quiet stream, and finds out when the client has gone.
constexpr std::chrono::seconds kHeartbeat{15};

bool send(httplib::DataSink& sink, const std::string& text) {
  return sink.write(text.data(), text.size());
}

}  // namespace

void registerStreamRoute(Api& api, Services& services) {
  // The token travels in the query because event-source readers cannot set headers;
  // this route's URLs are therefore never logged.
  api.get("/sync/stream", Access::publicRoute(),
          [&api, &services](RequestContext& context) -> Answer {
            std::optional<Identity> caller;
            if (auto token = context.query("token"); token && !token->empty()) {
              caller = api.authenticateToken(*token);
              if (!caller) {
                throw unauthorized("Your session has expired. Please sign in again.");
              }
            } else if (context.signedIn()) {
              caller = context.identity();
            } else {
              throw unauthorized();
            }

            // Subscribed before the answer starts, so nothing committed after the client
            // sees the stream open is missed.
            auto subscription = services.hub.subscribe(caller->sellerId);
            auto& response = context.response;
            response.set_header("Cache-Control", "no-cache");
            response.set_header("X-Accel-Buffering", "no");
            response.set_chunked_content_provider(
                "text/event-stream",
                [subscription, opened = false](std::size_t, httplib::DataSink& sink) mutable {
                  if (!opened) {
                    opened = true;
                    return send(sink, ": connected\n\n");
                  }
                  if (auto table = subscription->next(kHeartbeat)) {
                    return send(sink,
                                "event: change\ndata: " + Json{{"table", *table}}.dump() + "\n\n");
                  }
                  if (subscription->closed()) {
                    sink.done();
                    return true;
                  }
                  return send(sink, ": ping\n\n");
                },
                [&hub = services.hub, subscription](bool) { hub.unsubscribe(subscription); });
            return RawResponse{};
          });
}

}  // namespace kovrin::backend
