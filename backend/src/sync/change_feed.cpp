#include "sync/change_feed.h"

#include <array>
#include <iterator>

namespace kovrin::backend {
namespace {

// The answer when a store has never changed anything: a time before every stamp, so
// the next pull starts from the beginning.
constexpr const char* kBeforeEverything = "1970-01-01T00:00:00.000Z";

constexpr std::size_t kTableCount = std::size(kSyncTables);

// "'products', 'orders', ..." from the fixed list (never from input).
std::string syncTableList() {
  std::string list;
  for (const char* table : kSyncTables) {
    list += (list.empty() ? "'" : ", '") + std::string(table) + "'";
  }
  return list;
}

const std::string& firstPageSql() {
  static const std::string sql =
      "SELECT collection, id, body, changed_at FROM documents "
      "WHERE seller_id = ?1 AND changed_at > ?2 AND changed_at <= ?3 AND collection IN (" +
      syncTableList() + ") ORDER BY changed_at, collection, id LIMIT ?4";
  return sql;
}

const std::string& nextPageSql() {
  static const std::string sql =
      "SELECT collection, id, body, changed_at FROM documents "
      "WHERE seller_id = ?1 AND (changed_at, collection, id) > (?2, ?5, ?6) AND changed_at <= ?3 "
      "AND collection IN (" +
      syncTableList() + ") ORDER BY changed_at, collection, id LIMIT ?4";
  return sql;
}

std::size_t tableIndex(const std::string& collection) {
  for (std::size_t i = 0; i < kTableCount; ++i) {
    if (collection == kSyncTables[i]) {
      return i;
    }
  }
  return kTableCount;
}

std::optional<std::string> latestStampOf(Session& session, const std::string& sellerId) {
  auto statement = session.prepare("SELECT MAX(changed_at) FROM documents WHERE seller_id = ?");
  statement.bind(1, sellerId);
  if (statement.step() && !statement.isNull(0)) {
    return statement.text(0);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> normaliseSince(const std::string& since) {
  auto time = parseIsoTime(since);
  if (!time) {
    return std::nullopt;
  }
  // Finer fractions than milliseconds are cut, which can only serve a row again.
  return isoTime(*time);
}

FeedPage readFeedPage(Session& session, const std::string& sellerId, const std::string& since,
                      const std::optional<FeedCursor>& cursor, std::size_t pageSize) {
  FeedCursor position;
  if (cursor) {
    position = *cursor;
  } else {
    position.sellerId = sellerId;
    position.highWater = latestStampOf(session, sellerId).value_or(kBeforeEverything);
    position.lastStamp = since;
  }

  auto statement = session.prepare(cursor ? nextPageSql() : firstPageSql());
  statement.bind(1, sellerId)
      .bind(2, position.lastStamp)
      .bind(3, position.highWater)
      .bind(4, static_cast<std::int64_t>(pageSize + 1));
  if (cursor) {
    statement.bind(5, position.lastTable).bind(6, position.lastId);
  }

  // Bodies are stored as JSON text written by this server; they go out as they are.
  std::array<std::string, kTableCount> rows;
  FeedPage page;
  bool hasMore = false;
  while (statement.step()) {
    if (page.rows == pageSize) {
      hasMore = true;
      break;
    }
    const std::string collection = statement.text(0);
    const std::size_t index = tableIndex(collection);
    if (index == kTableCount) {
      continue;
    }
    std::string& list = rows[index];
    if (!list.empty()) {
      list += ',';
    }
    list += statement.text(2);
    position.lastTable = collection;
    position.lastId = statement.text(1);
    position.lastStamp = statement.text(3);
    ++page.rows;
  }
  statement.reset();

  std::string& body = page.body;
  body = "{\"changes\":{";
  for (std::size_t i = 0; i < kTableCount; ++i) {
    body += (i == 0 ? "\"" : ",\"") + std::string(kSyncTables[i]) + "\":[" + rows[i] + "]";
  }
  // A page that is not the last answers the position it reached, so a client that stops
  // early (it caps the pages of one pull) resumes from there instead of skipping rows.
  const std::string serverTime = hasMore ? position.lastStamp : position.highWater;
  body += "},\"server_time\":" + Json(serverTime).dump();
  body += ",\"has_more\":";
  body += hasMore ? "true" : "false";
  body += ",\"next_cursor\":" + Json(hasMore ? encodeCursor(position) : std::string()).dump();
  body += "}";
  return page;
}

}  // namespace kovrin::backend
