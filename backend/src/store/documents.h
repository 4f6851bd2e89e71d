#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "events/event_hub.h"
#include "store/clock.h"

namespace kovrin::backend {

using Json = nlohmann::json;
using Session = Database::Session;

// The tables the console keeps offline; their documents travel through the sync feed.
inline constexpr const char* kSyncTables[] = {"products",  "orders",          "customers", "staff",
                                              "suppliers", "purchase_orders", "segments"};
bool isSyncTable(const std::string& collection);

// A stored body as a document, or nothing when it cannot be read (nested deeper than
// stored documents may be, or broken): such a document is skipped, never the query.
std::optional<Json> readStoredDocument(const std::string& text);

struct ListQuery {
  // Top-level field equal to the text (or number) given.
  std::map<std::string, std::string> equals;
  // Case-insensitive substring over these fields.
  std::string search;
  std::vector<std::string> searchFields;
  std::string sortField = "created_at";
  bool descending = true;
  int limit = 50;
  int offset = 0;
};

struct ListPage {
  std::vector<Json> items;
  std::int64_t total = 0;
};

// Every seller's data as JSON documents in collections. Each document has `_id`,
// `created_at` and `updated_at`; every write stamps it with the next change time, which
// also orders the sync feed. Deletions leave a tombstone (`deleted_at`) so that devices
// learn of them. A seller only ever reaches its own documents: the seller id is part of
// every key.
//
// All calls take the Session of an enclosing Database::read() or write(). Changes are
// announced on the event hub once their transaction has committed.
class DocumentStore {
 public:
  DocumentStore(Database& db, ChangeClock& clock, EventHub& hub)
      : db_(db), clock_(clock), hub_(hub) {}

  static void createTables(Session& session);
  // The latest change stamp stored, so the clock carries on after it.
  std::optional<std::string> latestStamp(Session& session) const;

  std::optional<Json> find(Session& s, const std::string& seller, const std::string& collection,
                           const std::string& id) const;
  // Stores a new document; `_id` is made when absent. Fails (returns nothing) when the id
  // is taken by a live document. `madeAt`, when earlier than the write, is kept as its
  // `created_at` (a sale made at the till while offline happened before it arrived).
  std::optional<Json> insert(Session& s, const std::string& seller, const std::string& collection,
                             Json body, const std::optional<std::string>& madeAt = {});
  // Writes the whole document (created or replaced), keeping its `created_at`.
  Json upsert(Session& s, const std::string& seller, const std::string& collection, Json body);
  // Writes a new version of a live document read in this transaction (find()): its
  // `created_at` is already the stored one, so upsert()'s second read is spared.
  Json replace(Session& s, const std::string& seller, const std::string& collection, Json body);
  // Merges top-level fields into a live document; nothing when there is none.
  std::optional<Json> patch(Session& s, const std::string& seller, const std::string& collection,
                            const std::string& id, const Json& fields);
  // Leaves a tombstone; false when there was no live document.
  bool remove(Session& s, const std::string& seller, const std::string& collection,
              const std::string& id);
  ListPage list(Session& s, const std::string& seller, const std::string& collection,
                const ListQuery& query) const;
  // The live order a till sale made, by the `client_uuid` the till gave it. Indexed, as
  // every pushed sale asks it and a busy store holds hundreds of thousands of orders.
  std::optional<Json> findOrderByClientUuid(Session& s, const std::string& seller,
                                            const std::string& clientUuid) const;

  // Stamps for writes made outside this class (the clock is shared).
  std::string nextStamp() { return clock_.next(); }
  ChangeClock& clock() { return clock_; }

 private:
  void store(Session& s, const std::string& seller, const std::string& collection,
             const std::string& id, const Json& body, const std::string& stamp, bool deleted);

  Database& db_;
  ChangeClock& clock_;
  EventHub& hub_;
};

}  // namespace kovrin::backend
