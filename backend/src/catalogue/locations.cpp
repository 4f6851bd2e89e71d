/*
 * Serves the routes under /sellers/me/locations and gives other catalogue code lookups of a
 * seller's stock locations. Requests that change something pass a rights check, then have their
 * fields checked outside the transaction, and only then open a write in which the documents are
 * read and changed together. The default flag is shared state spread over the seller's location
 * documents, so a write that sets it on one also clears it on the others. Deleting goes through
 * stock and transfer checks first, then cleans the products that still mention the location, and
 * last hands the default flag on if needed.
 */
#include "catalogue/locations.h"

#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {
namespace {

// The ascending order matters to callers: the front of the list is the oldest location, which is
// what defaultLocation() falls back to and what takes over when the default is deleted. Locations
// past the first 1000 are not returned.
ListQuery allLocations() {
  ListQuery query;
  query.sortField = "created_at";
  query.descending = false;
  query.limit = 1000;
  return query;
}

// Locations are store settings, and the product and purchase-order editors create them
// in place: either right will do.
void requireLocationRights(const RequestContext& context) {
  const Identity& caller = context.identity();
  if (!caller.can("manage_inventory") && !caller.can("manage_settings")) {
    throw HttpError(403, "You don't have permission to do this", "permission_denied",
                    "Missing permission: manage_inventory or manage_settings");
  }
}

// The location fields a request may set, checked; `creating` requires the name.
Json locationFields(const Json& body, bool creating) {
  Json fields = Json::object();
  // On an update an absent name is left out of the result, so the patch leaves the stored one
  // alone. A name sent as null still enters this branch and is refused as missing.
  if (creating || body.contains("name")) {
    fields["name"] = requiredTextUpTo(body, "name", 100);
  }
  // Absent and null fields add no key here. On create the preset value then stands, and on update
  // the stored one does.
  for (const char* field : {"address", "city", "country"}) {
    if (auto text = textField(body, field)) {
      fields[field] = trim(*text);
    }
  }
  for (const char* field : {"default", "active"}) {
    if (auto flag = boolField(body, field)) {
      fields[field] = *flag;
    }
  }
  // Both ends are allowed: latitude 90 passes, while 90.5 answers "latitude must lie between -90
  // and 90 (got 90.5)". The cast to int below keeps the limit from printing as 90.000000.
  const std::pair<const char*, double> bounds[] = {{"latitude", 90.0}, {"longitude", 180.0}};
  for (const auto& [field, limit] : bounds) {
    if (auto value = numberField(body, field)) {
      if (*value < -limit || *value > limit) {
        throw badRequest(std::string(field) + " must lie between -" +
                         std::to_string(static_cast<int>(limit)) + " and " +
                         std::to_string(static_cast<int>(limit)) + " (got " + shownValue(*value) +
                         ")");
      }
      fields[field] = *value;
    }
  }
  return fields;
}

// Makes `keepId` the only default location.
void clearOtherDefaults(Services& services, Session& session, const std::string& sellerId,
                        const std::string& keepId) {
  // Run this in the same write transaction that set the flag on `keepId`, otherwise readers could
  // see two defaults. Only locations that carry the flag are patched, so the others are not
  // rewritten.
  const auto locations = services.documents.list(session, sellerId, kLocations, allLocations());
  for (const auto& location : locations.items) {
    if (textOf(location, "_id") != keepId && location.value("default", false) == true) {
      services.documents.patch(session, sellerId, kLocations, textOf(location, "_id"),
                               {{"default", false}});
    }
  }
}

// The SQL passed in must use ?1 for the seller and ?2 for the location. A numbered parameter may
// appear more than once and is still bound once, as in the transfers query below.
std::int64_t countRows(Session& session, const std::string& sql, const std::string& sellerId,
                       const std::string& locationId) {
  auto statement = session.prepare(sql);
  statement.bind(1, sellerId).bind(2, locationId);
  const std::int64_t count = statement.step() ? statement.integer(0) : 0;
  statement.reset();
  return count;
}

// Throws 409 when the location still matters to stock, and otherwise changes nothing. Run it
// before dropEmptyEntries(), which discards a location's entries without looking at their
// quantities.
void refuseDeletingLocationInUse(Session& session, const std::string& sellerId,
                                 const Json& location) {
  const std::string id = textOf(location, "_id");
  const std::string name = textOf(location, "name");
  // json_each gives one row per stock entry of a product. An entry blocks the deletion when any of
  // its three quantities differs from 0, so available -2 blocks it as much as available 5, and a
  // quantity missing from the entry counts as 0.
  const std::int64_t holding =
      countRows(session,
                "SELECT COUNT(*) FROM documents d, json_each(d.body, '$.inventory_locations') e "
                "WHERE d.seller_id = ?1 AND d.collection = 'products' AND d.deleted = 0 "
                "AND json_extract(e.value, '$.location_id') = ?2 "
                "AND (IFNULL(json_extract(e.value, '$.available'), 0) != 0 "
                "OR IFNULL(json_extract(e.value, '$.committed'), 0) != 0 "
                "OR IFNULL(json_extract(e.value, '$.unavailable'), 0) != 0)",
                sellerId, id);
  if (holding > 0) {
    throw HttpError(409,
                    "Move the stock out of " + name + " before deleting it (" +
                        std::to_string(holding) + " products hold units there)",
                    "location_has_stock");
  }
  // Units on the way may be in no location's entry, so transfers are checked separately, at either
  // end. Only the status in_transit counts; a transfer in another status does not hold the
  // location back.
  const std::int64_t moving =
      countRows(session,
                "SELECT COUNT(*) FROM documents WHERE seller_id = ?1 AND collection = 'transfers' "
                "AND deleted = 0 AND json_extract(body, '$.status') = 'in_transit' "
                "AND (json_extract(body, '$.origin_location_id') = ?2 "
                "OR json_extract(body, '$.destination_location_id') = ?2)",
                sellerId, id);
  if (moving > 0) {
    throw HttpError(409, "Stock is in transit to or from " + name + "; receive it first",
                    "location_in_transit");
  }
}

// Products keep no empty stock entry for a location that is gone; the editor sends the
// entries back on every save and an unknown location would refuse it.
void dropEmptyEntries(Services& services, Session& session, const std::string& sellerId,
                      const std::string& locationId) {
  // DISTINCT because a product with two entries for this location would come back twice and be
  // rewritten twice.
  auto statement = session.prepare(
      "SELECT DISTINCT d.id FROM documents d, json_each(d.body, '$.inventory_locations') e "
      "WHERE d.seller_id = ?1 AND d.collection = 'products' AND d.deleted = 0 "
      "AND json_extract(e.value, '$.location_id') = ?2");
  statement.bind(1, sellerId).bind(2, locationId);
  // The ids are gathered before any product is saved, since SQLite leaves it undefined whether
  // rows changed during a running SELECT show up in it.
  std::vector<std::string> ids;
  while (statement.step()) {
    ids.push_back(statement.text(0));
  }
  for (const auto& id : ids) {
    // The id was read as a live product in this same transaction, so the result is used without a
    // check.
    Json product = *services.documents.find(session, sellerId, "products", id);
    Json kept = Json::array();
    for (const auto& entry : product["inventory_locations"]) {
      if (textOf(entry, "location_id") != locationId) {
        kept.push_back(entry);
      }
    }
    product["inventory_locations"] = kept;
    // Has to follow the assignment above, so that it works from the shortened list of entries.
    recomputeStock(product);
    services.documents.upsert(session, sellerId, "products", product);
  }
}

}  // namespace

// The result is never empty, which defaultLocation() relies on when it takes the front. A new
// location is appended to the page just read, so the caller gets it without a second query.
std::vector<Json> sellerLocations(Services& services, Session& session,
                                  const std::string& sellerId) {
  auto page = services.documents.list(session, sellerId, kLocations, allLocations());
  if (page.items.empty()) {
    auto created = services.documents.insert(session, sellerId, kLocations,
                                             {{"name", "Main location"},
                                              {"address", ""},
                                              {"city", ""},
                                              {"country", "KE"},
                                              {"default", true},
                                              {"active", true},
                                              {"latitude", 0},
                                              {"longitude", 0}});
    page.items.push_back(*created);
  }
  return page.items;
}

LocationRef locationRef(const Json& location) {
  return {textOf(location, "_id"), textOf(location, "name")};
}

// When no location carries the flag, the oldest one stands in for this call; the flag itself is
// not written.
LocationRef defaultLocation(Services& services, Session& session, const std::string& sellerId) {
  const auto locations = sellerLocations(services, session, sellerId);
  for (const auto& location : locations) {
    if (location.value("default", false) == true) {
      return locationRef(location);
    }
  }
  return locationRef(locations.front());
}

std::optional<Json> findLocation(Services& services, Session& session, const std::string& sellerId,
                                 const std::string& locationId) {
  return services.documents.find(session, sellerId, kLocations, locationId);
}

void registerLocationRoutes(Api& api, Services& services) {
  // A read route that opens a write transaction, because the first listing for a seller may insert
  // the main location.
  api.get("/sellers/me/locations", Access::signedIn(), [&services](RequestContext& context) {
    return Answer(Json{{"locations", services.db.write([&](Session& session) {
                          return sellerLocations(services, session, context.sellerId());
                        })}});
  });

  api.get("/sellers/me/locations/{id}", Access::signedIn(), [&services](RequestContext& context) {
    auto location = services.db.read([&](Session& session) {
      return findLocation(services, session, context.sellerId(), context.param("id"));
    });
    if (!location) {
      throw notFound("Location not found");
    }
    return Answer(Json{{"location", *location}});
  });

  api.post("/sellers/me/locations", Access::signedIn(), [&services](RequestContext& context) {
    // The route asks only for a signed-in caller, so the rights are checked here, before the body
    // is looked at.
    requireLocationRights(context);
    Json fields = locationFields(context.body(), true);
    Json created = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      // Lists the documents directly, as sellerLocations() would insert a main location beside the
      // one being created.
      const bool first =
          services.documents.list(session, seller, kLocations, allLocations()).items.empty();
      Json location = {{"address", ""},  {"city", ""},    {"country", "KE"},
                       {"active", true}, {"latitude", 0}, {"longitude", 0}};
      location.update(fields);
      // The first location becomes the default even when the request says "default": false. Later
      // ones do so only when asked.
      location["default"] = first || fields.value("default", false);
      Json stored = *services.documents.insert(session, seller, kLocations, location);
      if (stored["default"] == true) {
        clearOtherDefaults(services, session, seller, stored["_id"]);
      }
      return stored;
    });
    context.status(201);
    return Answer(Json{{"location", created}});
  });

  api.put("/sellers/me/locations/{id}", Access::signedIn(), [&services](RequestContext& context) {
    requireLocationRights(context);
    Json fields = locationFields(context.body(), false);
    Json updated = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      auto existing = findLocation(services, session, seller, context.param("id"));
      if (!existing) {
        throw notFound("Location not found");
      }
      // The default stays the default until another location takes the flag.
      if (existing->value("default", false) == true) {
        // Sending "default": false for the current default therefore has no effect. To move the
        // flag, set it on another location, and clearOtherDefaults() takes it off this one.
        fields["default"] = true;
      }
      Json stored =
          *services.documents.patch(session, seller, kLocations, context.param("id"), fields);
      if (stored.value("default", false) == true) {
        clearOtherDefaults(services, session, seller, stored["_id"]);
      }
      return stored;
    });
    return Answer(Json{{"location", updated}});
  });

  api.del("/sellers/me/locations/{id}", Access::signedIn(), [&services](RequestContext& context) {
    requireLocationRights(context);
    services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      auto existing = findLocation(services, session, seller, context.param("id"));
      if (!existing) {
        throw notFound("Location not found");
      }
      // Read before the removal, so it still contains the location being deleted: a size of 1
      // means it is the last one. The refusals all come before the first write.
      const auto all = sellerLocations(services, session, seller);
      if (all.size() <= 1) {
        throw HttpError(409, "A store needs at least one location", "last_location");
      }
      refuseDeletingLocationInUse(session, seller, *existing);
      dropEmptyEntries(services, session, seller, context.param("id"));
      services.documents.remove(session, seller, kLocations, context.param("id"));
      if (existing->value("default", false) == true) {
        // Keep one default: the oldest remaining location takes over.
        for (const auto& location : all) {
          // With A, B and C from oldest to newest and A the deleted default, the loop skips A,
          // flags B and stops.
          if (textOf(location, "_id") != context.param("id")) {
            services.documents.patch(session, seller, kLocations, textOf(location, "_id"),
                                     {{"default", true}});
            break;
          }
        }
      }
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });
}

}  // namespace kovrin::backend::catalogue
