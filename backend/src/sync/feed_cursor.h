#pragma once

#include <optional>
#include <string>

namespace kovrin::backend {

// Where a client stands while it pages through one pull: the high-water mark taken on
// the first page and the feed position of the last row served. Opaque to the client.
struct FeedCursor {
  std::string sellerId;   // the store whose feed this is
  std::string highWater;  // rows changed after this come in the next pull
  std::string lastStamp;  // position of the last row served: its change stamp,
  std::string lastTable;  // its collection
  std::string lastId;     // and its id (ties on the stamp stay ordered)
};

std::string encodeCursor(const FeedCursor& cursor);
// Nothing when the text is not a cursor this server made.
std::optional<FeedCursor> decodeCursor(const std::string& text);

// base64url without padding, the cursor's outer form.
std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);

}  // namespace kovrin::backend
