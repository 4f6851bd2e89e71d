/*
 * Sets up the catalogue area and holds the helpers its lists share. One function creates the
 * tables, another hands the API to each route group in turn. The helpers turn query parameters
 * into a page, a sort order and a search text, and pageAnswer wraps the resulting items for the
 * client.
 */
#include "app/routes.h"
#include "catalogue/catalogue_routes.h"
#include "catalogue/locations.h"

namespace kovrin::backend {

void createCatalogueTables(Session& session) {
  // IF NOT EXISTS lets this run on each start, but it also means that a column added to a
  // statement here does not reach a table that already exists.
  session.exec(R"(CREATE TABLE IF NOT EXISTS catalogue_counters (
    seller_id TEXT NOT NULL,
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    PRIMARY KEY (seller_id, name)
  ) WITHOUT ROWID)");
  // Uploaded files; the bytes live in a folder beside the database.
  session.exec(R"(CREATE TABLE IF NOT EXISTS storage_files (
    id TEXT PRIMARY KEY,
    seller_id TEXT NOT NULL,
    container TEXT NOT NULL,
    filename TEXT NOT NULL,
    content_type TEXT NOT NULL,
    size INTEGER NOT NULL,
    created_at TEXT NOT NULL
  ))");
  // Share links of purchase orders: only the SHA-256 of the token is kept.
  session.exec(R"(CREATE TABLE IF NOT EXISTS po_share_links (
    token_hash TEXT PRIMARY KEY,
    seller_id TEXT NOT NULL,
    po_id TEXT NOT NULL,
    created_at TEXT NOT NULL
  ) WITHOUT ROWID)");
  // The table is keyed by token hash, so finding the links of one purchase order needs this index.
  session.exec("CREATE INDEX IF NOT EXISTS po_share_links_po ON po_share_links(seller_id, po_id)");
  // Purchase orders delivered to a supplier that has its own store on this server.
  session.exec(R"(CREATE TABLE IF NOT EXISTS po_deliveries (
    recipient_seller_id TEXT NOT NULL,
    sender_seller_id TEXT NOT NULL,
    po_id TEXT NOT NULL,
    delivered_at TEXT NOT NULL,
    PRIMARY KEY (recipient_seller_id, sender_seller_id, po_id)
  ) WITHOUT ROWID)");
  // Stores seeded by --demo and --seed-large, so a second start does not seed again.
  session.exec(R"(CREATE TABLE IF NOT EXISTS seeded_stores (
    kind TEXT PRIMARY KEY,
    seller_id TEXT NOT NULL,
    owner_email TEXT NOT NULL,
    staff_email TEXT NOT NULL,
    orders_seeded INTEGER NOT NULL DEFAULT 0
  ) WITHOUT ROWID)");
}

void registerCatalogueRoutes(Api& api, Services& services) {
  using namespace catalogue;
  // Order matters where a fixed path and a pattern overlap: a new group with fixed paths belongs
  // above the group whose pattern would match them.
  registerProductRoutes(api, services);
  registerProductCollectionRoutes(api, services);
  registerPriceListRoutes(api, services);
  registerStorageRoutes(api, services);
  registerLocationRoutes(api, services);
  registerTransferRoutes(api, services);
  registerSupplierRoutes(api, services);
  registerPurchaseOrderRoutes(api, services);
  registerSegmentRoutes(api, services);
  registerCustomerFileRoutes(api, services);
  registerCustomerRoutes(api, services);
}

namespace catalogue {

Paging pagingFrom(const RequestContext& context, int defaultLimit) {
  Paging paging;
  // The bounds keep Paging::offset() within a 32-bit int: the largest values give 999999 * 1000 =
  // 999999000.
  paging.limit = context.queryInt("limit", defaultLimit, 1, 1000);
  paging.page = context.queryInt("page", 1, 1, 1000000);
  return paging;
}

// Later parameters override earlier ones: the sign in `sort`, then `order`, then `sort_dir`. So
// sort=-price with order=asc gives price ascending.
SortOrder sortFrom(const RequestContext& context, const std::string& defaultField,
                   bool defaultDescending) {
  SortOrder order{defaultField, defaultDescending};
  if (auto sort = context.query("sort"); sort && !sort->empty()) {
    // A field without a minus sign sorts ascending even if the list's default is descending.
    order.descending = sort->front() == '-';
    order.field = order.descending ? sort->substr(1) : *sort;
  }
  for (const char* name : {"order", "sort_dir"}) {
    if (auto direction = context.query(name); direction && !direction->empty()) {
      if (*direction != "asc" && *direction != "desc") {
        throw badRequest("Query parameter " + std::string(name) + " must be asc or desc (got \"" +
                         *direction + "\")");
      }
      order.descending = *direction == "desc";
    }
  }
  return order;
}

std::string searchFrom(const RequestContext& context) {
  // An empty `search` counts as absent, so `q` still gets its turn.
  if (auto search = context.query("search"); search && !search->empty()) {
    return *search;
  }
  return context.query("q").value_or("");
}

Json pageAnswer(const Json& items, std::int64_t total, const Paging& paging,
                const std::string& listKey) {
  // The same items appear under the list's own key and under "items"; total comes from the caller
  // because items holds a single page.
  return {{listKey, items},
          {"items", items},
          {"total", total},
          {"page", paging.page},
          {"limit", paging.limit}};
}

}  // namespace catalogue
}  // namespace kovrin::backend
