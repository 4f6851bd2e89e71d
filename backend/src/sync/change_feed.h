#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "http/identity.h"
#include "store/documents.h"
#include "sync/feed_cursor.h"

namespace kovrin::backend {

// One page of the seller's change feed over the sync tables.
struct FeedPage {
  std::string body;  // the JSON answer: changes, server_time, has_more, next_cursor
  std::size_t rows = 0;
};

// What one reader may see of the feed: the sync tables whose REST routes it may read,
// and products with or without their cost prices.
struct FeedAccess {
  std::vector<std::string> tables;  // in the feed's table order
  bool costPrices = true;
};

FeedAccess feedAccessFor(const Identity& reader);

// Reads the next page of changes of the tables `access` allows; the answer names only
// those tables. The first page (no cursor) fixes the high-water mark
// before it reads, so the pages of one pull hold each row changed in (since, high-water]
// exactly once, in change order, whatever is written meanwhile. `since` is an exact
// change stamp (or empty for everything). The caller has checked that the cursor is the
// seller's.
FeedPage readFeedPage(Session& session, const std::string& sellerId, const FeedAccess& access,
                      const std::string& since, const std::optional<FeedCursor>& cursor,
                      std::size_t pageSize);

// A client's `since` in the stamps' exact text form; nothing when it is not a time.
std::optional<std::string> normaliseSince(const std::string& since);

}  // namespace kovrin::backend
