#include "sync/change_feed.h"

#include <string_view>
#include <utility>

#include "auth/roles.h"
#include "catalogue/product_costs.h"

namespace kovrin::backend {
namespace {

// The answer when a store has never changed anything: a time before every stamp, so
// the next pull starts from the beginning.
constexpr const char* kBeforeEverything = "1970-01-01T00:00:00.000Z";

// "'products', 'orders', ..." from the reader's tables (names of the fixed list, never
// from input).
std::string tableList(const std::vector<std::string>& tables) {
  std::string list;
  for (const auto& table : tables) {
    list += (list.empty() ? "'" : ", '") + table + "'";
  }
  return list;
}

std::string firstPageSql(const std::vector<std::string>& tables) {
  return "SELECT collection, id, body, changed_at FROM documents "
         "WHERE seller_id = ?1 AND changed_at > ?2 AND changed_at <= ?3 AND collection IN (" +
         tableList(tables) + ") ORDER BY changed_at, collection, id LIMIT ?4";
}

std::string nextPageSql(const std::vector<std::string>& tables) {
  return "SELECT collection, id, body, changed_at FROM documents "
         "WHERE seller_id = ?1 AND (changed_at, collection, id) > (?2, ?5, ?6) AND changed_at "
         "<= ?3 AND collection IN (" +
         tableList(tables) + ") ORDER BY changed_at, collection, id LIMIT ?4";
}

std::size_t tableIndex(const std::vector<std::string>& tables, const std::string& collection) {
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (collection == tables[i]) {
      return i;
    }
  }
  return tables.size();
}

// A product row as the reader may see it. Only rows that hold a cost are parsed again.
std::string productText(const FeedAccess& access, std::string body) {
  if (access.costPrices || body.find("\"cost_price\"") == std::string::npos) {
    return body;
  }
  Json product = Json::parse(body, nullptr, false);
  return product.is_discarded() ? body : catalogue::withoutCostPrices(std::move(product)).dump();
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

FeedAccess feedAccessFor(const Identity& reader) {
  FeedAccess access;
  for (const char* table : kSyncTables) {
    if (auth::canReadTable(reader, table)) {
      access.tables.emplace_back(table);
    }
  }
  access.costPrices = auth::seesCostPrices(reader);
  return access;
}

std::optional<std::string> normaliseSince(const std::string& since) {
  auto time = parseIsoTime(since);
  if (!time) {
    return std::nullopt;
  }
  // Finer fractions than milliseconds are cut, which can only serve a row again.
  return isoTime(*time);
}

FeedPage readFeedPage(Session& session, const std::string& sellerId, const FeedAccess& access,
                      const std::string& since, const std::optional<FeedCursor>& cursor,
                      std::size_t pageSize) {
  FeedCursor position;
  if (cursor) {
    position = *cursor;
  } else {
    position.sellerId = sellerId;
    position.highWater = latestStampOf(session, sellerId).value_or(kBeforeEverything);
    position.lastStamp = since;
  }

  const auto& tables = access.tables;
  auto statement = session.prepare(cursor ? nextPageSql(tables) : firstPageSql(tables));
  statement.bind(1, sellerId)
      .bind(2, position.lastStamp)
      .bind(3, position.highWater)
      .bind(4, static_cast<std::int64_t>(pageSize + 1));
  if (cursor) {
    statement.bind(5, position.lastTable).bind(6, position.lastId);
  }

  // Bodies are stored as JSON text written by this server; they go out as they are, but
  // for products a reader may not see the costs of. A page is most of a megabyte: each
  // body is held on its own and copied once, into an answer sized before it is written
  // (lists grown row by row cost more in copies and fresh memory than the rest of it).
  struct Row {
    std::size_t table;
    std::string body;
  };
  std::vector<Row> found;
  found.reserve(pageSize);
  std::vector<std::size_t> tableChars(tables.size(), 0);
  bool hasMore = false;
  while (statement.step()) {
    if (found.size() == pageSize) {
      hasMore = true;
      break;
    }
    const std::string collection = statement.text(0);
    const std::size_t index = tableIndex(tables, collection);
    if (index == tables.size()) {
      continue;
    }
    std::string body = statement.text(2);
    if (collection == "products") {
      body = productText(access, std::move(body));
    }
    tableChars[index] += body.size() + 1;
    found.push_back({index, std::move(body)});
    position.lastTable = collection;
    position.lastId = statement.text(1);
    position.lastStamp = statement.text(3);
  }
  statement.reset();

  // A page that is not the last answers the position it reached, so a client that stops
  // early (it caps the pages of one pull) resumes from there instead of skipping rows.
  const std::string serverTime = hasMore ? position.lastStamp : position.highWater;
  const std::string tail = "},\"server_time\":" + Json(serverTime).dump() +
                           ",\"has_more\":" + (hasMore ? "true" : "false") + ",\"next_cursor\":" +
                           Json(hasMore ? encodeCursor(position) : std::string()).dump() + "}";
  constexpr std::string_view kHead = "{\"changes\":{";
  std::size_t size = kHead.size() + tail.size();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    size += tables[i].size() + tableChars[i] + 6;
  }

  FeedPage page;
  page.rows = found.size();
  std::string& body = page.body;
  body.reserve(size);
  body += kHead;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    body += i == 0 ? "\"" : ",\"";
    body += tables[i];
    body += "\":[";
    bool first = true;
    for (const Row& row : found) {
      if (row.table == i) {
        if (!first) {
          body += ',';
        }
        body += row.body;
        first = false;
      }
    }
    body += ']';
  }
  body += tail;
  return page;
}

}  // namespace kovrin::backend
