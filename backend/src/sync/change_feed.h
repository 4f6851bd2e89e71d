#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "store/documents.h"
#include "sync/feed_cursor.h"

namespace kovrin::backend {

// One page of the seller's change feed over the sync tables.
struct FeedPage {
  std::string body;  // the JSON answer: changes, server_time, has_more, next_cursor
  std::size_t rows = 0;
};

// Reads the next page of changes. The first page (no cursor) fixes the high-water mark
// before it reads, so the pages of one pull hold each row changed in (since, high-water]
// exactly once, in change order, whatever is written meanwhile. `since` is an exact
// change stamp (or empty for everything). The caller has checked that the cursor is the
// seller's.
FeedPage readFeedPage(Session& session, const std::string& sellerId, const std::string& since,
                      const std::optional<FeedCursor>& cursor, std::size_t pageSize);

// A client's `since` in the stamps' exact text form; nothing when it is not a time.
std::optional<std::string> normaliseSince(const std::string& since);

}  // namespace kovrin::backend
