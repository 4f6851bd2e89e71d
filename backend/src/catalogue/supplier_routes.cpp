/*
 * Serves the supplier pages of a store: list, detail, profile, editing, and linking a supplier to
 * another store through a one-time code. Spending and open order counts are worked out from
 * purchase orders on each read and added to the answer by withFigures, after any write, so they
 * are not stored with the supplier. For a link, one store issues a code and keeps its digest. The
 * buying store then sends the code, and linkCodeIssuer finds the issuer, whose id is saved on the
 * supplier as the code is removed.
 */
#include <chrono>
#include <map>

#include "auth/crypto.h"
#include "catalogue/catalogue_routes.h"
#include "catalogue/json_fields.h"
#include "catalogue/product_record.h"
#include "catalogue/purchase_orders.h"
#include "catalogue/table_checks.h"

namespace kovrin::backend::catalogue {
namespace {

// Link codes by which a store agrees to be another store's supplier on this server: the
// digest of the code is kept under the issuing store, and a code links one supplier once.
constexpr const char* kLinkCodes = "supplier_link_codes";
// Applied when a code is issued, as the expiry is stored with it. A new value here does not change
// codes already handed out.
constexpr auto kLinkCodeLife = std::chrono::hours(24);

// The digest serves as the document id, so a code is found by hashing it again and the code itself
// is not stored.
std::string codeDigest(const std::string& code) {
  return auth::toHex(auth::sha256(code));
}

// The store that issued a live link code, or nothing.
std::optional<std::string> linkCodeIssuer(Services& services, Session& session,
                                          const std::string& code) {
  // Searches across all sellers, because the store that enters a code does not know who issued it.
  // The row's seller_id is the answer.
  auto row = session.prepare(
      "SELECT seller_id, body FROM documents WHERE collection = ? AND id = ? AND deleted = 0");
  row.bind(1, kLinkCodes).bind(2, codeDigest(code));
  if (!row.step()) {
    return std::nullopt;
  }
  const std::string issuer = row.text(0);
  const auto expires = parseIsoTime(textOf(Json::parse(row.text(1)), "expires_at"));
  // A missing or unreadable expiry counts as expired, and so does the exact moment of expiry.
  if (!expires || *expires <= services.clock.now()) {
    return std::nullopt;
  }
  return issuer;
}

// Sums the totals of spending orders created from `from` up to but not including `until`; an
// absent bound is open. An order without a readable date counts only when both bounds are absent,
// since it can't be placed in a period.
std::int64_t spentSince(const std::vector<Json>& orders,
                        std::optional<std::chrono::system_clock::time_point> from,
                        std::optional<std::chrono::system_clock::time_point> until) {
  std::int64_t spent = 0;
  for (const auto& order : orders) {
    if (!isSpendingPurchaseOrder(textOf(order, "status"))) {
      continue;
    }
    auto when = parseIsoTime(textOf(order, "created_at"));
    if ((from && (!when || *when < *from)) || (until && (!when || *when >= *until))) {
      continue;
    }
    spent += stockNumber(order, "total");
  }
  return spent;
}

// Takes the supplier by value and adds the figures to that copy, so the caller's record stays free
// of them.
Json withFigures(Json supplier, const std::vector<Json>& orders) {
  std::int64_t active = 0;
  for (const auto& order : orders) {
    active += isActivePurchaseOrder(textOf(order, "status")) ? 1 : 0;
  }
  supplier["total_spent"] = spentSince(orders, std::nullopt, std::nullopt);
  supplier["active_po_count"] = active;
  return supplier;
}

// Gathers the supplier's orders once and derives everything from that list: figures, metrics and
// the products ordered.
Json supplierProfile(Services& services, Session& session, const std::string& sellerId,
                     const Json& supplier) {
  const auto orders = supplierPurchaseOrders(services, session, sellerId, textOf(supplier, "_id"));
  Json velocity = Json::object();
  std::vector<std::string> productIds;
  std::int64_t fulfilled = 0, pending = 0;
  for (const auto& order : orders) {
    const std::string status = textOf(order, "status");
    fulfilled += status == "fulfilled" || status == "closed_paid" ? 1 : 0;
    // Narrower than the active count of withFigures: an order still waiting for the supplier's
    // approval is active but not yet pending delivery.
    pending += status == "supplier_accepted" || status == "partially_received" ? 1 : 0;
    // Orders that were not sent or came to nothing say nothing about how often a product is
    // bought. They still count in total_orders, which takes the whole list.
    if (status == "draft" || status == "cancelled" || status == "supplier_declined") {
      continue;
    }
    for (const auto& line : order.value("line_items", Json::array())) {
      const std::string id = textOf(line, "product_id");
      if (id.empty()) {
        continue;
      }
      // The first line to name a product opens its entry and notes the id, so productIds holds
      // each id once and each product is loaded once below.
      if (!velocity.contains(id)) {
        velocity[id] = {{"order_count", 0}, {"last_ordered_at", ""}};
        productIds.push_back(id);
      }
      velocity[id]["order_count"] = velocity[id]["order_count"].get<int>() + 1;
      const std::string when = textOf(order, "created_at");
      // ISO times in one format sort as text in order of time, and the empty start value sorts
      // before any of them.
      if (when > velocity[id]["last_ordered_at"].get<std::string>()) {
        velocity[id]["last_ordered_at"] = when;
      }
    }
  }
  Json products = Json::array();
  for (const auto& id : productIds) {
    // A product that can no longer be found is left out of the list, though its entry in
    // products_velocity stays.
    if (auto product = services.documents.find(session, sellerId, "products", id)) {
      products.push_back(*product);
    }
  }
  const auto now = services.clock.now();
  const auto day = std::chrono::hours(24);
  return {{"supplier", withFigures(supplier, orders)},
          {"products", products},
          {"products_velocity", velocity},
          {"purchase_orders", orders},
          {"metrics",
           {{"total_spent", spentSince(orders, std::nullopt, std::nullopt)},
            {"spent_last_30d", spentSince(orders, now - 30 * day, std::nullopt)},
            {"spent_prior_30d", spentSince(orders, now - 60 * day, now - 30 * day)},
            {"total_fulfilled", fulfilled},
            {"pending_delivery", pending},
            {"total_orders", static_cast<std::int64_t>(orders.size())}}}};
}

// Looks only among the seller's own suppliers, so another store's supplier id gives the same 404
// as an unknown one.
Json loadSupplier(Services& services, Session& session, const RequestContext& context) {
  auto supplier =
      services.documents.find(session, context.sellerId(), kSuppliers, context.param("id"));
  if (!supplier) {
    throw notFound("Supplier not found");
  }
  return *supplier;
}

}  // namespace

void registerSupplierRoutes(Api& api, Services& services) {
  const Access inventory = Access::needs("manage_inventory");

  api.get("/suppliers", inventory, [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 200);
    const SortOrder sort = sortFrom(context, "company", false);
    ListQuery query;
    query.search = searchFrom(context);
    query.searchFields = {"company", "contact_name", "phone", "whatsapp", "city", "email"};
    query.sortField = sort.field;
    query.descending = sort.descending;
    query.limit = paging.limit;
    query.offset = paging.offset();
    return Answer(services.db.read([&](Session& session) {
      const std::string seller = context.sellerId();
      auto page = services.documents.list(session, seller, kSuppliers, query);
      ListQuery everyOrder;
      everyOrder.limit = 1000;
      // Orders are read once and grouped by supplier, which spares a query for each row of the
      // page. At most 1000 orders are read, so the figures cover no more than those.
      std::map<std::string, std::vector<Json>> ordersOf;
      std::int64_t pendingOrders = 0, spent = 0;
      auto purchaseOrders = services.documents.list(session, seller, kPurchaseOrders, everyOrder);
      for (auto& order : purchaseOrders.items) {
        pendingOrders += isActivePurchaseOrder(textOf(order, "status")) ? 1 : 0;
        // std::move is only a cast, and the order is emptied inside push_back, after textOf has
        // read the key from it.
        ordersOf[textOf(order, "supplier_id")].push_back(std::move(order));
      }
      Json suppliers = Json::array();
      for (auto& supplier : page.items) {
        // For a supplier without orders, the map adds an empty list, which gives zero figures and
        // adds nothing to the sum below.
        suppliers.push_back(withFigures(supplier, ordersOf[textOf(supplier, "_id")]));
      }
      for (const auto& [supplierId, orders] : ordersOf) {
        spent += spentSince(orders, std::nullopt, std::nullopt);
      }
      ListQuery count;
      // Only the total of this query is used, so it asks for no rows. It has no search text
      // either, so active_suppliers counts all suppliers of the store and not just those found.
      count.limit = 0;
      Json answer = pageAnswer(suppliers, page.total, paging, "suppliers");
      answer["bento"] = {
          {"total_spent", spent},
          {"pending_pos", pendingOrders},
          {"active_suppliers", services.documents.list(session, seller, kSuppliers, count).total}};
      return answer;
    }));
  });

  api.get("/suppliers/{id}", inventory, [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      Json supplier = loadSupplier(services, session, context);
      return Json{{"supplier", withFigures(supplier, supplierPurchaseOrders(services, session,
                                                                            context.sellerId(),
                                                                            context.param("id")))}};
    }));
  });

  api.get("/suppliers/{id}/profile", inventory, [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      return supplierProfile(services, session, context.sellerId(),
                             loadSupplier(services, session, context));
    }));
  });

  // The supplier's side of a link: a code its owner hands to the buying store.
  api.post("/suppliers/link-code", inventory, [&services](RequestContext& context) {
    const std::string code = randomToken(9);
    const std::string expires = isoTime(services.clock.now() + kLinkCodeLife);
    services.db.write([&](Session& session) {
      services.documents.upsert(session, context.sellerId(), kLinkCodes,
                                {{"_id", codeDigest(code)}, {"expires_at", expires}});
    });
    context.status(201);
    // The answer is the one place where the code appears in the clear, so a lost code can't be
    // shown again and a new one must be issued.
    return Answer(Json{{"code", code}, {"expires_at", expires}});
  });

  api.post("/suppliers/{id}/link", inventory, [&services](RequestContext& context) {
    const std::string code = requiredText(context.body(), "code");
    // Looking up the code, removing it and saving the link share one write, so a code is used up
    // only together with the link it makes. The errors are thrown before anything is changed.
    return Answer(services.db.write([&](Session& session) {
      Json supplier = loadSupplier(services, session, context);
      const auto issuer = linkCodeIssuer(services, session, code);
      if (!issuer) {
        throw HttpError(400, "The link code \"" + code + "\" is not valid or has expired",
                        "invalid_link_code");
      }
      if (*issuer == context.sellerId()) {
        throw HttpError(400, "The link code \"" + code + "\" is this store's own", "own_link_code");
      }
      // The code belongs to the issuing store, so it is removed under that id and not under the
      // caller's.
      services.documents.remove(session, *issuer, kLinkCodes, codeDigest(code));
      supplier["kovrin_account_id"] = *issuer;
      Json linked = services.documents.upsert(session, context.sellerId(), kSuppliers, supplier);
      return Json{{"supplier",
                   withFigures(linked, supplierPurchaseOrders(services, session, context.sellerId(),
                                                              context.param("id")))}};
    }));
  });

  api.post("/suppliers", inventory, [&services](RequestContext& context) {
    Json supplier = checkedSupplier(context.body(), std::nullopt, newObjectId());
    Json created = services.db.write([&](Session& session) {
      return services.documents.upsert(session, context.sellerId(), kSuppliers, supplier);
    });
    context.status(201);
    // A new supplier has no orders yet, so an empty list gives zero figures without a query.
    return Answer(Json{{"supplier", withFigures(created, {})}});
  });

  api.put("/suppliers/{id}", inventory, [&services](RequestContext& context) {
    return Answer(services.db.write([&](Session& session) {
      Json updated = services.documents.upsert(
          session, context.sellerId(), kSuppliers,
          checkedSupplier(context.body(), loadSupplier(services, session, context),
                          context.param("id")));
      return Json{{"supplier", withFigures(updated, supplierPurchaseOrders(services, session,
                                                                           context.sellerId(),
                                                                           context.param("id")))}};
    }));
  });

  api.del("/suppliers/{id}", inventory, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      // Called for its 404 alone. The supplier's purchase orders are not touched by this route.
      loadSupplier(services, session, context);
      services.documents.remove(session, context.sellerId(), kSuppliers, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });
}

}  // namespace kovrin::backend::catalogue
