/*
 * Serves a store's supplier records and works out their purchase figures on each request. Creating
 * and editing pass the body through supplierFields, which checks and tidies it before a database
 * session is opened. Answers that carry a supplier join it with its purchase orders through
 * withFigures, so spend and active counts come from the orders and are not written back to the
 * supplier here. The routes for a single supplier go through loadSupplier first, which ends the
 * request when the id is unknown to the store.
 */
#include <chrono>
#include <map>

#include "catalogue/catalogue_routes.h"
#include "catalogue/json_fields.h"
#include "catalogue/product_record.h"
#include "catalogue/purchase_orders.h"

namespace kovrin::backend::catalogue {
namespace {

// These fields share one rule, trimming, with email lower-cased afterwards. Company and whatsapp
// are absent because supplierFields checks them separately.
const char* kTextFields[] = {"contact_name", "email",          "phone",
                             "address",      "apartment",      "city",
                             "postal_code",  "country_region", "kovrin_account_id"};

// When creating, the result holds each field, with empty text for those not given. When editing,
// it holds just what the body supplies, so the patch is told nothing about the others.
Json supplierFields(const Json& body, bool creating) {
  Json fields = Json::object();
  if (creating || body.contains("company")) {
    std::string company = requiredText(body, "company");
    if (company.size() > 200) {
      throw badRequest("company must be at most 200 characters (got " +
                       std::to_string(company.size()) + ")");
    }
    fields["company"] = company;
  }
  for (const char* field : kTextFields) {
    if (auto text = textField(body, field)) {
      fields[field] = trim(*text);
    } else if (creating) {
      fields[field] = "";
    }
  }
  if (fields.contains("email")) {
    fields["email"] = lowerCase(fields["email"].get<std::string>());
  }
  if (auto whatsapp = textField(body, "whatsapp")) {
    const std::string digits = trim(*whatsapp);
    // The cast matters because std::isdigit is undefined for negative char values, which bytes
    // outside ASCII can be.
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
    // Blank text passes and clears the number. Otherwise "254700000000" passes with 12 digits,
    // while "+254700000000" is refused for its plus sign.
    if (!digits.empty() && (!allDigits || digits.size() < 10 || digits.size() > 12)) {
      throw badRequest("whatsapp must be 10 to 12 digits, country code first (got \"" + *whatsapp +
                       "\")");
    }
    fields["whatsapp"] = digits;
  } else if (creating) {
    fields["whatsapp"] = "";
  }
  return fields;
}

// Sums spending orders created from `from` up to but not including `until`; a missing bound leaves
// that side open. An order whose created_at can't be parsed is skipped as soon as a bound is
// given, but counts when there is none.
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

// Expects the orders of this one supplier, since supplier_id is not checked here. An empty list
// gives zero for both figures.
Json withFigures(Json supplier, const std::vector<Json>& orders) {
  std::int64_t active = 0;
  for (const auto& order : orders) {
    active += isActivePurchaseOrder(textOf(order, "status")) ? 1 : 0;
  }
  supplier["total_spent"] = spentSince(orders, std::nullopt, std::nullopt);
  supplier["active_po_count"] = active;
  return supplier;
}

// Walks the supplier's orders once to count deliveries and gather the products ordered, then looks
// each product up a single time.
Json supplierProfile(Services& services, Session& session, const std::string& sellerId,
                     const Json& supplier) {
  const auto orders = supplierPurchaseOrders(services, session, sellerId, textOf(supplier, "_id"));
  Json velocity = Json::object();
  std::vector<std::string> productIds;
  std::int64_t fulfilled = 0, pending = 0;
  for (const auto& order : orders) {
    const std::string status = textOf(order, "status");
    fulfilled += status == "fulfilled" || status == "closed_paid" ? 1 : 0;
    pending += status == "supplier_accepted" || status == "partially_received" ? 1 : 0;
    // These orders still appear in purchase_orders and total_orders; they just give their products
    // no velocity.
    if (status == "draft" || status == "cancelled" || status == "supplier_declined") {
      continue;
    }
    for (const auto& line : order.value("line_items", Json::array())) {
      const std::string id = textOf(line, "product_id");
      if (id.empty()) {
        continue;
      }
      // The empty date sorts before any real one, so the first dated order replaces it. productIds
      // keeps the order in which products were first met.
      if (!velocity.contains(id)) {
        velocity[id] = {{"order_count", 0}, {"last_ordered_at", ""}};
        productIds.push_back(id);
      }
      velocity[id]["order_count"] = velocity[id]["order_count"].get<int>() + 1;
      const std::string when = textOf(order, "created_at");
      // Comparing as text works for ISO times as long as they are all written in the same form.
      if (when > velocity[id]["last_ordered_at"].get<std::string>()) {
        velocity[id]["last_ordered_at"] = when;
      }
    }
  }
  Json products = Json::array();
  for (const auto& id : productIds) {
    // A product that is no longer found drops out of the list, though its velocity entry remains.
    if (auto product = services.documents.find(session, sellerId, "products", id)) {
      products.push_back(*product);
    }
  }
  const auto now = services.clock.now();
  const auto day = std::chrono::hours(24);
  // The two 30-day spans meet without overlapping: an order 10 days old counts in spent_last_30d,
  // one 45 days old in spent_prior_30d, and one 70 days old in total_spent alone.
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

  api.get("/suppliers", Access::signedIn(), [&services](RequestContext& context) {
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
      std::map<std::string, std::vector<Json>> ordersOf;
      std::int64_t pendingOrders = 0, spent = 0;
      // One query fetches up to 1000 orders, which are then grouped by supplier, instead of one
      // query for each row of the page.
      auto purchaseOrders = services.documents.list(session, seller, kPurchaseOrders, everyOrder);
      for (auto& order : purchaseOrders.items) {
        pendingOrders += isActivePurchaseOrder(textOf(order, "status")) ? 1 : 0;
        // The status is read before this line because the move leaves the order without its
        // content.
        ordersOf[textOf(order, "supplier_id")].push_back(std::move(order));
      }
      Json suppliers = Json::array();
      for (auto& supplier : page.items) {
        // Indexing the map gives a supplier without orders an empty list, and so zero figures.
        suppliers.push_back(withFigures(supplier, ordersOf[textOf(supplier, "_id")]));
      }
      // Covers the suppliers outside the current page too, so the total does not change with
      // paging or search.
      for (const auto& [supplierId, orders] : ordersOf) {
        spent += spentSince(orders, std::nullopt, std::nullopt);
      }
      // Carries no search text, unlike the page query, and is used for its total alone.
      ListQuery count;
      count.limit = 0;
      Json answer = pageAnswer(suppliers, page.total, paging, "suppliers");
      answer["bento"] = {
          {"total_spent", spent},
          {"pending_pos", pendingOrders},
          {"active_suppliers", services.documents.list(session, seller, kSuppliers, count).total}};
      return answer;
    }));
  });

  api.get("/suppliers/{id}", Access::signedIn(), [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      Json supplier = loadSupplier(services, session, context);
      return Json{{"supplier", withFigures(supplier, supplierPurchaseOrders(services, session,
                                                                            context.sellerId(),
                                                                            context.param("id")))}};
    }));
  });

  api.get("/suppliers/{id}/profile", Access::signedIn(), [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      return supplierProfile(services, session, context.sellerId(),
                             loadSupplier(services, session, context));
    }));
  });

  api.post("/suppliers", inventory, [&services](RequestContext& context) {
    Json fields = supplierFields(context.body(), true);
    Json created = services.db.write([&](Session& session) {
      return *services.documents.insert(session, context.sellerId(), kSuppliers, fields);
    });
    context.status(201);
    // A supplier created just now has no orders yet, so none are looked up.
    return Answer(Json{{"supplier", withFigures(created, {})}});
  });

  api.put("/suppliers/{id}", inventory, [&services](RequestContext& context) {
    Json fields = supplierFields(context.body(), false);
    return Answer(services.db.write([&](Session& session) {
      // Called for its not-found check; the returned document is not needed. It has to come before
      // the patch, whose result is dereferenced unchecked.
      loadSupplier(services, session, context);
      Json updated = *services.documents.patch(session, context.sellerId(), kSuppliers,
                                               context.param("id"), fields);
      return Json{{"supplier", withFigures(updated, supplierPurchaseOrders(services, session,
                                                                           context.sellerId(),
                                                                           context.param("id")))}};
    }));
  });

  // Purchase orders naming the supplier are not touched here.
  api.del("/suppliers/{id}", inventory, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      loadSupplier(services, session, context);
      services.documents.remove(session, context.sellerId(), kSuppliers, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });
}

}  // namespace kovrin::backend::catalogue
