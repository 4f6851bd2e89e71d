#include <algorithm>
#include <chrono>

#include "auth/roles.h"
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

            // From here the connection leaves the request workers; beyond the account's
            // cap its oldest stream is closed.
            auto slot = services.streams.open(caller->accountId);
            // Subscribed before the answer starts, so nothing committed after the client
            // sees the stream open is missed.
            auto subscription = services.hub.subscribe(caller->sellerId);
            auto& response = context.response;
            response.set_header("Cache-Control", "no-cache");
            response.set_header("X-Accel-Buffering", "no");
            response.set_chunked_content_provider(
                "text/event-stream",
                [subscription, reader = *caller, opened = false,
                 lastSent = std::chrono::steady_clock::now()](std::size_t,
                                                              httplib::DataSink& sink) mutable {
                  if (!opened) {
                    opened = true;
                    return send(sink, ": connected\n\n");
                  }
                  // Changes of tables the member may not read are not announced: the
                  // event alone tells that, say, a customer was just added. The heartbeat
                  // keeps its pace however many of them pass.
                  const auto now = std::chrono::steady_clock::now();
                  const auto wait = std::max(std::chrono::milliseconds(0),
                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 lastSent + kHeartbeat - now));
                  if (auto table = subscription->next(wait)) {
                    if (!auth::canReadTable(reader, *table)) {
                      return true;
                    }
                    lastSent = std::chrono::steady_clock::now();
                    return send(sink,
                                "event: change\ndata: " + Json{{"table", *table}}.dump() + "\n\n");
                  }
                  lastSent = std::chrono::steady_clock::now();
                  if (subscription->closed()) {
                    sink.done();
                    return true;
                  }
                  return send(sink, ": ping\n\n");
                },
                [&hub = services.hub, subscription, slot](bool) { hub.unsubscribe(subscription); });
            return RawResponse{};
          });
}

}  // namespace kovrin::backend
