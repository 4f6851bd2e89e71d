#include "sync/change_feed.h"
#include "sync/sync_routes.h"

#include <utility>

namespace kovrin::backend {
namespace {

// Rows per page. The console pulls at most 100 pages at a time; a store with more
// changes than that catches up on its next pull (each page answers how far it got).
constexpr std::size_t kPageSize = 500;

// The value a client sent, shortened for an error message.
std::string shown(const std::string& value) {
  return "\"" + (value.size() > 64 ? value.substr(0, 64) + "..." : value) + "\"";
}

}  // namespace

void registerPullRoute(Api& api, Services& services) {
  api.get("/sync/pull", Access::signedIn(), [&services](RequestContext& context) -> Answer {
    const std::string& sellerId = context.sellerId();

    std::string since;
    if (auto given = context.query("since"); given && !given->empty()) {
      auto exact = normaliseSince(*given);
      if (!exact) {
        throw HttpError(400, "since must be an ISO 8601 time (got " + shown(*given) + ")",
                        "invalid_since");
      }
      since = *exact;
    }

    std::optional<FeedCursor> cursor;
    if (auto given = context.query("cursor"); given && !given->empty()) {
      cursor = decodeCursor(*given);
      if (!cursor) {
        throw HttpError(400, "cursor is not a cursor of this feed (got " + shown(*given) + ")",
                        "invalid_cursor", "Start the pull again without a cursor");
      }
      if (cursor->sellerId != sellerId) {
        throw HttpError(400, "cursor belongs to another store", "invalid_cursor",
                        "Start the pull again without a cursor");
      }
    }

    // Each member pulls only the tables its REST routes would show it.
    const FeedAccess access = feedAccessFor(context.identity());
    FeedPage page = services.db.read([&](Session& session) {
      return readFeedPage(session, sellerId, access, since, cursor, kPageSize);
    });
    context.response.set_header("Cache-Control", "no-store");
    // Moved, not copied as set_content would: the page is most of a megabyte.
    context.response.body = std::move(page.body);
    context.response.set_header("Content-Type", kJsonContentType);
    return RawResponse{};
  });
}

}  // namespace kovrin::backend
