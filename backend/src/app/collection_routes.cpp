/*
 * Turns a table of collection descriptions into HTTP routes that list, read, create, change and
 * delete documents. Each handler runs its document call inside a db read or write callback and
 * passes the seller id from the request context, which ties the call to that seller. List requests
 * go through listQueryFrom before the lookup and through listAnswer after it. An empty or false
 * result becomes a 404 once the db call has returned.
 */
#include "app/collection_routes.h"

#include "app/routes.h"

namespace kovrin::backend {

ListQuery listQueryFrom(const RequestContext& context, const CollectionRoutes& routes) {
  ListQuery query;
  query.searchFields = routes.searchFields;
  // A q that is present wins over search; with neither, the search text is empty.
  query.search = context.query("q").value_or(context.query("search").value_or(""));
  query.limit = context.queryInt("limit", 50, 1, 1000);
  const int page = context.queryInt("page", 1, 1, 1000000);
  // With page at most 1000000 and limit at most 1000, the offset peaks at 999999000, which still
  // fits a 32-bit int.
  query.offset = (page - 1) * query.limit;
  if (auto sort = context.query("sort"); sort && !sort->empty()) {
    // "-created_at" or sort=created_at&order=asc
    query.descending = sort->front() == '-';
    query.sortField = query.descending ? sort->substr(1) : *sort;
    // An order parameter overrides the minus sign: sort=-created_at with order=asc sorts
    // ascending, and a value other than "asc" means descending. Without a sort, order is not
    // looked at.
    if (auto order = context.query("order")) {
      query.descending = *order != "asc";
    }
  }
  for (const auto& filter : routes.filters) {
    // "all" counts as no filter, like an absent or empty value, so status=all lists every status.
    if (auto value = context.query(filter); value && !value->empty() && *value != "all") {
      query.equals[filter] = *value;
    }
  }
  return query;
}

// The page number is worked back from the offset: limit 20 and offset 40 give 40 / 20 + 1 = 3. The
// max keeps a limit of 0 from dividing by zero.
Json listAnswer(const ListPage& page, const ListQuery& query, const std::string& listKey) {
  Json items = page.items;
  Json answer = {{"items", items},
                 {"total", page.total},
                 {"page", query.offset / std::max(1, query.limit) + 1},
                 {"limit", query.limit}};
  // A listKey of "items" just writes the same array to the same key again.
  if (!listKey.empty()) {
    answer[listKey] = items;
  }
  return answer;
}

void registerCollection(Api& api, Services& services, const CollectionRoutes& routes) {
  const std::string single = routes.path + "/{id}";
  // The handlers copy routes because they run long after the caller's table is gone; services is
  // held by reference and must outlive the api.
  api.get(routes.path, routes.read, [&services, routes](RequestContext& context) -> Answer {
    ListQuery query = listQueryFrom(context, routes);
    ListPage page = services.db.read([&](Session& session) {
      return services.documents.list(session, context.sellerId(), routes.collection, query);
    });
    return listAnswer(page, query, routes.listKey);
  });
  api.get(single, routes.read, [&services, routes](RequestContext& context) -> Answer {
    auto document = services.db.read([&](Session& session) {
      return services.documents.find(session, context.sellerId(), routes.collection,
                                     context.param("id"));
    });
    if (!document) {
      throw notFound("Not found");
    }
    return *document;
  });
  api.post(routes.path, routes.write, [&services, routes](RequestContext& context) -> Answer {
    Json body = context.body();
    // An _id sent by the client is dropped before the insert.
    body.erase("_id");
    auto created = services.db.write([&](Session& session) {
      return services.documents.insert(session, context.sellerId(), routes.collection, body);
    });
    context.status(201);
    return *created;
  });
  // PUT and PATCH share this handler, so a PUT also goes through documents.patch.
  auto update = [&services, routes](RequestContext& context) -> Answer {
    auto updated = services.db.write([&](Session& session) {
      return services.documents.patch(session, context.sellerId(), routes.collection,
                                      context.param("id"), context.body());
    });
    if (!updated) {
      throw notFound("Not found");
    }
    return *updated;
  };
  api.put(single, routes.write, update);
  api.patch(single, routes.write, update);
  api.del(single, routes.write, [&services, routes](RequestContext& context) -> Answer {
    const bool removed = services.db.write([&](Session& session) {
      return services.documents.remove(session, context.sellerId(), routes.collection,
                                       context.param("id"));
    });
    if (!removed) {
      throw notFound("Not found");
    }
    return Json{{"success", true}, {"_id", context.param("id")}};
  });
}

void registerCollectionRoutes(Api& api, Services& services) {
  const Access settings = Access::needs("manage_settings");
  const Access orders = Access::needs("manage_orders");
  // Fields are filled by position, in the order CollectionRoutes declares them. Read and write
  // access have the same type, so swapping them would still compile. Rows that stop at the list
  // key keep the default filter, status.
  const std::vector<CollectionRoutes> plain = {
      {"/vouchers",
       "vouchers",
       Access::signedIn(),
       settings,
       {"code", "name"},
       "vouchers",
       {"status", "type"}},
      {"/discounts",
       "discounts",
       Access::signedIn(),
       settings,
       {"title", "name"},
       "discounts",
       {"status", "type"}},
      // A gift card's code is spendable money: read by who may sell with it.
      {"/gift-cards", "gift_cards", orders, orders, {"code", "recipient_email"}, "gift_cards"},
      {"/menus", "menus", Access::signedIn(), settings, {"title", "handle"}, "menus"},
      {"/pages", "pages", Access::signedIn(), settings, {"title", "handle"}, "pages"},
      {"/sellers/me/themes", "themes", Access::signedIn(), settings, {"name"}, "themes"},
      {"/sellers/me/media", "media", Access::signedIn(), settings, {"filename", "alt"}, "media"},
      {"/sellers/me/programs", "programs", Access::signedIn(), settings, {"name"}, "programs"},
      {"/sellers/me/whatsapp-recipients",
       "whatsapp_recipients",
       Access::signedIn(),
       settings,
       {"phone", "name"},
       "items"},
  };
  for (const auto& routes : plain) {
    registerCollection(api, services, routes);
  }
}

}  // namespace kovrin::backend
