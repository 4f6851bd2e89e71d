/*
 * Keeps JSON documents as text rows in SQLite, keyed by seller, collection and id, and turns
 * deleted ones into tombstone rows rather than removing them. The writing methods take a stamp
 * from the clock and end in `store`, which checks the nesting depth, writes the row and, for sync
 * tables, queues an announcement for after the commit. Reads pass over tombstones and parse with
 * the same depth limit. `createTables` has to run before the other methods, since it makes the
 * tables and clears away rows that would break their queries.
 */
#include "store/documents.h"

#include <algorithm>
#include <cctype>

#include "http/http_error.h"
#include "http/json_limits.h"

namespace kovrin::backend {
namespace {

// Without dots, brackets or quotes a name can only reach a top-level field: "status" passes,
// "customer.name" doesn't.
bool isFieldName(const std::string& name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A JSON path for json_extract. Field names come from the code's own lists or from
// query parameters; only plain names are accepted, and the path is bound as a value.
std::string fieldPath(const std::string& name) {
  return "$." + name;
}

// Moves aside the live documents that cannot be read: text SQLite's JSON functions
// refuse (too deep for them, or broken) makes every query with json_extract over the
// collection fail, for the whole store; text nested deeper than the reader allows is
// refused by every read. Earlier versions stored such bodies as they came. The original
// stays in documents_set_aside for inspection, the row becomes a tombstone.
void setAsideUnreadable(Session& session) {
  struct Unreadable {
    std::string seller, collection, id, body, changedAt;
  };
  // The rows are collected first and changed later: the inner block ends the SELECT before the
  // loop below updates the table it reads.
  std::vector<Unreadable> found;
  {
    auto rows = session.prepare(
        "SELECT seller_id, collection, id, body, changed_at, json_valid(body) FROM documents "
        "WHERE deleted = 0");
    while (rows.step()) {
      std::string body = rows.text(3);
      if (rows.integer(5) == 0 || textNestingDepth(body, kMaxStoredDepth) > kMaxStoredDepth) {
        found.push_back({rows.text(0), rows.text(1), rows.text(2), std::move(body), rows.text(4)});
      }
    }
  }
  for (const auto& document : found) {
    // REPLACE because the same id can be set aside again after being rewritten; the newest body
    // then takes the place of the earlier one.
    auto keep = session.prepare(
        "INSERT OR REPLACE INTO documents_set_aside (seller_id, collection, id, body, changed_at) "
        "VALUES (?, ?, ?, ?, ?)");
    keep.bind(1, document.seller)
        .bind(2, document.collection)
        .bind(3, document.id)
        .bind(4, document.body)
        .bind(5, document.changedAt);
    keep.run();
    // Reuses the document's own stamp instead of drawing a new one, so the row keeps its position
    // in the change order.
    const Json tombstone = {{"_id", document.id},
                            {"updated_at", document.changedAt},
                            {"deleted_at", document.changedAt}};
    auto bury = session.prepare(
        "UPDATE documents SET body = ?, deleted = 1 WHERE seller_id = ? AND collection = ? AND "
        "id = ?");
    bury.bind(1, writeJson(tombstone))
        .bind(2, document.seller)
        .bind(3, document.collection)
        .bind(4, document.id);
    bury.run();
  }
}

}  // namespace

std::optional<Json> readStoredDocument(const std::string& text) {
  return readJson(text, kMaxStoredDepth);
}

bool isSyncTable(const std::string& collection) {
  return std::any_of(std::begin(kSyncTables), std::end(kSyncTables),
                     [&](const char* table) { return collection == table; });
}

void DocumentStore::createTables(Session& session) {
  // WITHOUT ROWID stores rows in primary key order, so a seller's collection lies together and the
  // key needs no separate index.
  session.exec(R"(CREATE TABLE IF NOT EXISTS documents (
    seller_id TEXT NOT NULL,
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    body TEXT NOT NULL,
    changed_at TEXT NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (seller_id, collection, id)
  ) WITHOUT ROWID)");
  session.exec("CREATE INDEX IF NOT EXISTS documents_feed ON documents(seller_id, changed_at)");
  session.exec(
      "CREATE INDEX IF NOT EXISTS documents_list ON documents(seller_id, collection, deleted)");
  // Partial: only orders carry a client_uuid worth finding, so other rows cost nothing.
  session.exec(
      "CREATE INDEX IF NOT EXISTS documents_order_client_uuid ON documents(seller_id, "
      "json_extract(body, '$.client_uuid')) WHERE collection = 'orders'");
  session.exec(R"(CREATE TABLE IF NOT EXISTS documents_set_aside (
    seller_id TEXT NOT NULL,
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    body TEXT NOT NULL,
    changed_at TEXT NOT NULL,
    PRIMARY KEY (seller_id, collection, id)
  ) WITHOUT ROWID)");
  // Comes last because it reads one table and writes to both. Rows it has buried are marked
  // deleted, so a later start doesn't pick them up again.
  setAsideUnreadable(session);
}

std::optional<std::string> DocumentStore::latestStamp(Session& session) const {
  // Tombstones count too, as the latest change may have been a deletion. On an empty table MAX
  // still returns one row, holding NULL, hence the isNull test.
  auto statement = session.prepare("SELECT MAX(changed_at) FROM documents");
  if (statement.step() && !statement.isNull(0)) {
    return statement.text(0);
  }
  return std::nullopt;
}

// Gives nothing both for an id never stored and for a deleted one; callers can't tell the two
// apart.
std::optional<Json> DocumentStore::find(Session& s, const std::string& seller,
                                        const std::string& collection,
                                        const std::string& id) const {
  auto statement = s.prepare(
      "SELECT body FROM documents WHERE seller_id = ? AND collection = ? AND id = ? AND deleted = "
      "0");
  statement.bind(1, seller).bind(2, collection).bind(3, id);
  if (!statement.step()) {
    return std::nullopt;
  }
  return readStoredDocument(statement.text(0));
}

std::optional<Json> DocumentStore::findOrderByClientUuid(Session& s, const std::string& seller,
                                                         const std::string& clientUuid) const {
  // The expression and the collection test must read as in the index for SQLite to use it.
  auto statement = s.prepare(
      "SELECT body FROM documents WHERE seller_id = ? AND json_extract(body, '$.client_uuid') = ? "
      "AND collection = 'orders' AND deleted = 0 LIMIT 1");
  statement.bind(1, seller).bind(2, clientUuid);
  if (!statement.step()) {
    return std::nullopt;
  }
  return readStoredDocument(statement.text(0));
}

void DocumentStore::store(Session& s, const std::string& seller, const std::string& collection,
                          const std::string& id, const Json& body, const std::string& stamp,
                          bool deleted) {
  // Bodies come from requests read within their own limit; this guards what handlers
  // build from them, so that no document is stored that a later read would refuse.
  if (valueNestingDepth(body, kMaxStoredDepth) > kMaxStoredDepth) {
    throw badRequest("The " + collection + " document nests arrays and objects more than " +
                     std::to_string(kMaxStoredDepth) + " levels deep");
  }
  // Writing over a tombstone sets `deleted` back to 0, so storing a deleted id again revives the
  // row under the same key.
  auto statement = s.prepare(
      "INSERT INTO documents (seller_id, collection, id, body, changed_at, deleted) "
      "VALUES (?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (seller_id, collection, id) DO UPDATE SET "
      "body = excluded.body, changed_at = excluded.changed_at, deleted = excluded.deleted");
  statement.bind(1, seller)
      .bind(2, collection)
      .bind(3, id)
      .bind(4, writeJson(body))
      .bind(5, stamp)
      .bind(6, deleted ? 1 : 0);
  statement.run();
  // Devices pull only the sync tables, and every change event costs each open till a
  // pull: changes elsewhere (notifications, settings) are not announced.
  if (isSyncTable(collection)) {
    // Waits for the commit, since a till that pulled earlier would not see the change yet. The
    // strings are captured by copy because the references may be gone by then; `this` is a plain
    // pointer, so the store has to outlive the callback.
    db_.afterCommit([this, seller, collection] { hub_.publish(seller, collection); });
  }
}

// Creates a document and returns it as stored, or nothing when a live one already has the id. A
// body that isn't an object is replaced by an empty one, and a missing, empty or non-text `_id`
// gets a new id.
std::optional<Json> DocumentStore::insert(Session& s, const std::string& seller,
                                          const std::string& collection, Json body,
                                          const std::optional<std::string>& madeAt) {
  if (!body.is_object()) {
    body = Json::object();
  }
  if (!body.contains("_id") || !body["_id"].is_string() || body["_id"].get<std::string>().empty()) {
    body["_id"] = newObjectId();
  }
  const std::string id = body["_id"];
  // Checked before a stamp is drawn, so a duplicate changes nothing. A tombstone isn't found here,
  // which leaves its id free to use again.
  if (find(s, seller, collection, id)) {
    return std::nullopt;
  }
  const std::string stamp = clock_.next();
  // Stamps have a fixed width, so comparing them as text compares the times. A `madeAt` of 09:00
  // against a stamp of 10:00 is kept; one of 11:00 gives way to the stamp, so a document is never
  // created after its own update.
  body["created_at"] = madeAt && *madeAt < stamp ? *madeAt : stamp;
  body["updated_at"] = stamp;
  body.erase("deleted_at");
  store(s, seller, collection, id, body, stamp, false);
  return body;
}

// Replaces the whole body, so fields absent from the new one are lost. `created_at` is carried
// over from the live document, or set to the new stamp if there is none; a value sent by the
// caller is overwritten.
Json DocumentStore::upsert(Session& s, const std::string& seller, const std::string& collection,
                           Json body) {
  if (!body.contains("_id") || !body["_id"].is_string() || body["_id"].get<std::string>().empty()) {
    body["_id"] = newObjectId();
  }
  const std::string id = body["_id"];
  const std::string stamp = clock_.next();
  auto existing = find(s, seller, collection, id);
  body["created_at"] =
      existing && existing->contains("created_at") ? (*existing)["created_at"] : Json(stamp);
  body["updated_at"] = stamp;
  body.erase("deleted_at");
  store(s, seller, collection, id, body, stamp, false);
  return body;
}

// Trusts the body to be complete: it has to bring its text `_id`, and its own `created_at` is
// kept. The stored row isn't consulted, so a document that doesn't exist yet is created.
Json DocumentStore::replace(Session& s, const std::string& seller, const std::string& collection,
                            Json body) {
  const std::string id = body["_id"];
  const std::string stamp = clock_.next();
  if (!body.contains("created_at")) {
    body["created_at"] = stamp;
  }
  body["updated_at"] = stamp;
  body.erase("deleted_at");
  store(s, seller, collection, id, body, stamp, false);
  return body;
}

// Merges at the top level only. Patching {"a": {"x": 1}} with {"a": {"y": 2}} leaves {"a": {"y":
// 2}}, and a null is stored as null rather than removing the field. Identity and time fields in
// the patch are ignored.
std::optional<Json> DocumentStore::patch(Session& s, const std::string& seller,
                                         const std::string& collection, const std::string& id,
                                         const Json& fields) {
  auto existing = find(s, seller, collection, id);
  if (!existing) {
    return std::nullopt;
  }
  if (fields.is_object()) {
    for (const auto& [key, value] : fields.items()) {
      if (key != "_id" && key != "created_at" && key != "updated_at" && key != "seller_id") {
        (*existing)[key] = value;
      }
    }
  }
  const std::string stamp = clock_.next();
  (*existing)["updated_at"] = stamp;
  store(s, seller, collection, id, *existing, stamp, false);
  return existing;
}

bool DocumentStore::remove(Session& s, const std::string& seller, const std::string& collection,
                           const std::string& id) {
  // Asks for the row, not its body: a document that cannot be read can still be deleted.
  auto live = s.prepare(
      "SELECT 1 FROM documents WHERE seller_id = ? AND collection = ? AND id = ? AND deleted = 0");
  live.bind(1, seller).bind(2, collection).bind(3, id);
  if (!live.step()) {
    return false;
  }
  // Finishes the read before `store` writes the same row.
  live.reset();
  const std::string stamp = clock_.next();
  // The content is dropped and only the id and times remain, enough for a device to learn from the
  // feed that the document is gone.
  const Json tombstone = {{"_id", id}, {"updated_at", stamp}, {"deleted_at", stamp}};
  store(s, seller, collection, id, tombstone, stamp, true);
  return true;
}

ListPage DocumentStore::list(Session& s, const std::string& seller, const std::string& collection,
                             const ListQuery& query) const {
  // The placeholders are numbered by hand: ?1 and ?2 are fixed, and from ?3 on each condition
  // takes a pair, path then value, pushed to `values` in the same order. Entry i is therefore
  // bound to i + 3, and `next` has to grow by two with each pair.
  std::string where = "seller_id = ?1 AND collection = ?2 AND deleted = 0";
  std::vector<std::string> values;
  int next = 3;
  for (const auto& [field, value] : query.equals) {
    if (!isFieldName(field)) {
      continue;
    }
    // Numbers and booleans are stored as JSON values; compare both ways.
    where += " AND (CAST(json_extract(body, ?" + std::to_string(next) + ") AS TEXT) = ?" +
             std::to_string(next + 1) + ")";
    values.push_back(fieldPath(field));
    // json_extract returns true and false as 1 and 0, so the words are translated to match; a
    // stored number 5 is cast to the text "5".
    values.push_back(value == "true" ? "1" : value == "false" ? "0" : value);
    next += 2;
  }
  std::string search = query.search;
  std::transform(search.begin(), search.end(), search.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!search.empty() && !query.searchFields.empty()) {
    std::string any;
    for (const auto& field : query.searchFields) {
      if (!isFieldName(field)) {
        continue;
      }
      // instr looks for plain text, so % and _ in a search have no special meaning as they would
      // with LIKE. A document without the field yields NULL, which doesn't count as a match.
      any += (any.empty() ? "" : " OR ") + std::string("instr(lower(CAST(json_extract(body, ?") +
             std::to_string(next) + ") AS TEXT)), ?" + std::to_string(next + 1) + ") > 0";
      values.push_back(fieldPath(field));
      values.push_back(search);
      next += 2;
    }
    // If every search field was refused, nothing is added, because an empty "AND ()" would not be
    // valid SQL.
    if (!any.empty()) {
      where += " AND (" + any + ")";
    }
  }

  ListPage page;
  {
    // Counts all matches regardless of limit and offset. Unreadable documents are included, so the
    // total can exceed the number of items that paging delivers.
    auto count = s.prepare("SELECT COUNT(*) FROM documents WHERE " + where);
    count.bind(1, seller).bind(2, collection);
    for (std::size_t i = 0; i < values.size(); ++i) {
      count.bind(static_cast<int>(i) + 3, values[i]);
    }
    if (count.step()) {
      page.total = count.integer(0);
    }
  }
  const std::string sortField = isFieldName(query.sortField) ? query.sortField : "created_at";
  // Added only after the count has run, since that statement has no placeholder for it. With one
  // filter and two search fields, the pairs fill ?3 to ?8, the sort path is ?9, the limit ?10 and
  // the offset ?11.
  values.push_back(fieldPath(sortField));
  const int sortIndex = next;
  // The id breaks ties between equal sort values; without it their order could vary between
  // queries, and paging could repeat or miss documents.
  auto statement =
      s.prepare("SELECT body FROM documents WHERE " + where + " ORDER BY json_extract(body, ?" +
                std::to_string(sortIndex) + ") " + (query.descending ? "DESC" : "ASC") + ", id " +
                (query.descending ? "DESC" : "ASC") + " LIMIT ?" + std::to_string(sortIndex + 1) +
                " OFFSET ?" + std::to_string(sortIndex + 2));
  statement.bind(1, seller).bind(2, collection);
  for (std::size_t i = 0; i < values.size(); ++i) {
    statement.bind(static_cast<int>(i) + 3, values[i]);
  }
  // A negative LIMIT means no limit to SQLite, so -1 becomes 0 here, and 5000 becomes 1000.
  statement.bind(sortIndex + 1, std::max(0, std::min(query.limit, 1000)));
  statement.bind(sortIndex + 2, std::max(0, query.offset));
  while (statement.step()) {
    // One unreadable document is left out; the rest of the page still answers.
    if (auto document = readStoredDocument(statement.text(0))) {
      page.items.push_back(std::move(*document));
    }
  }
  return page;
}

}  // namespace kovrin::backend
