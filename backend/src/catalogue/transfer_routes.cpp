/*
 * Moves stock between two locations of one store by way of a transfer that goes from draft to
 * in_transit and ends as completed or disputed. The routes load the transfer, check its status and
 * pass it to a helper that shares their database session. A draft only checks stock; sending takes
 * the units from the origin, and receiving adds them to the destination in one or more batches. In
 * between, the units are counted only on the transfer's lines, as what was sent less what has been
 * accounted for.
 */
#include <chrono>
#include <map>
#include <set>

#include "catalogue/catalogue_routes.h"
#include "catalogue/counters.h"
#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/product_query.h"
#include "catalogue/stock_moves.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr const char* kTransfers = "transfers";

std::int64_t lineNumber(const Json& line, const char* field) {
  return stockNumber(line, field);
}

// Units of a line still on the way. With 10 sent, 6 received and 1 damaged, 3 remain. Missing
// units count as accounted for, so a line can be finished without everything arriving, and the
// result never drops below 0.
std::int64_t remainingOf(const Json& line) {
  const std::int64_t accounted = lineNumber(line, "received_quantity") +
                                 lineNumber(line, "damaged_quantity") +
                                 lineNumber(line, "missing_quantity");
  return std::max<std::int64_t>(0, lineNumber(line, "sent_quantity") - accounted);
}

Json activeLocation(Services& services, Session& session, const std::string& sellerId,
                    const Json& body, const char* field) {
  const std::string id = requiredText(body, field);
  auto location = findLocation(services, session, sellerId, id);
  if (!location) {
    throw badRequest(std::string(field) + " names no location of this store (got \"" + id + "\")");
  }
  // A location without an `active` field counts as active; only an explicit false is refused.
  if (location->value("active", true) == false) {
    throw badRequest(std::string(field) + " names the inactive location " +
                     textOf(*location, "name"));
  }
  return *location;
}

// Asking for exactly what is available passes: with 5 at the origin, 5 may go and 6 gives the 409.
// It only compares, so the caller has to take the stock itself.
void refuseShortStock(const Json& product, const Json& line, const std::string& path,
                      const LocationRef& origin, const LocationRef& fallback) {
  const std::int64_t available = availableAt(product, origin.id, fallback.id);
  const std::int64_t wanted = lineNumber(line, "sent_quantity");
  if (wanted > available) {
    throw HttpError(409,
                    path + ".sent_quantity " + std::to_string(wanted) + " of " +
                        textOf(product, "title") + " is more than the " +
                        std::to_string(available) + " available at " + origin.name,
                    "insufficient_stock");
  }
}

// Checks the route, courier and manifest of a draft and fills in the names and the
// product details of each line.
Json draftFields(Services& services, Session& session, const std::string& sellerId,
                 const Json& body) {
  Json origin = activeLocation(services, session, sellerId, body, "origin_location_id");
  Json destination = activeLocation(services, session, sellerId, body, "destination_location_id");
  // Compares the ids of the locations that were found. Without this check a transfer could take
  // units from a place and return them to the same one.
  if (origin["_id"] == destination["_id"]) {
    throw badRequest("destination_location_id must differ from origin_location_id");
  }
  // The names are copied into the transfer, and sending and receiving later use these copies
  // instead of loading the locations again.
  Json transfer = {{"origin_location_id", origin["_id"]},
                   {"origin_name", textOf(origin, "name")},
                   {"destination_location_id", destination["_id"]},
                   {"destination_name", textOf(destination, "name")}};
  for (const char* field : {"courier_name", "courier_phone", "vehicle_plate", "notes"}) {
    // A field the body leaves out is stored as empty text, so a draft has all four.
    std::string text = trim(textField(body, field).value_or(""));
    transfer[field] = std::string(field) == "vehicle_plate" ? upperCase(text) : text;
  }

  const Json* lines = arrayField(body, "line_items");
  if (!lines || lines->empty()) {
    throw badRequest("line_items must list at least one product");
  }
  const LocationRef from = locationRef(origin);
  const LocationRef fallback = defaultLocation(services, session, sellerId);
  Json checked = Json::array();
  std::set<std::string> seen;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string path = itemPath("line_items", i);
    const Json& line = (*lines)[i];
    if (!line.is_object()) {
      throw badRequest(path + " must be an object");
    }
    const std::string productId = requiredText(line, "product_id", path);
    // A missing quantity becomes 0 and is then refused by the same check as an explicit 0.
    const std::int64_t quantity = quantityField(line, "sent_quantity", path).value_or(0);
    if (quantity <= 0) {
      throw badRequest(path + ".sent_quantity must be 1 or more (got " + std::to_string(quantity) +
                       ")");
    }
    // One line per product is a rule the later steps rely on: receiveBatch finds lines by product
    // id, and two lines for one product would hide the first from it. It also means the stock
    // check of a line covers all that the transfer takes of that product.
    if (!seen.insert(productId).second) {
      throw badRequest(path + ".product_id lists " + productId + " a second time");
    }
    auto product = services.documents.find(session, sellerId, "products", productId);
    if (!product) {
      throw badRequest(path + ".product_id names no product of this store (got \"" + productId +
                       "\")");
    }
    // Title, sku and image are copies from the time the draft was saved, so the line can still be
    // shown and named in messages after the product is deleted. The three outcome counts start at
    // 0 whatever the body says.
    Json entry = {{"product_id", productId},        {"title", textOf(*product, "title")},
                  {"sku", textOf(*product, "sku")}, {"image", ""},
                  {"sent_quantity", quantity},      {"received_quantity", 0},
                  {"damaged_quantity", 0},          {"missing_quantity", 0}};
    // The thumbnail wins whenever it is an object, even if it has no url; the first of the images
    // is used only without such a thumbnail.
    if (auto thumbnail = product->find("thumbnail");
        thumbnail != product->end() && thumbnail->is_object()) {
      entry["image"] = textOf(*thumbnail, "url");
    } else if (auto images = product->find("images");
               images != product->end() && images->is_array() && !images->empty()) {
      entry["image"] = textOf((*images)[0], "url");
    }
    // Nothing is reserved here. Two drafts may each list the same 5 units, and the one sent second
    // is then stopped by the repeated check in sendTransfer.
    refuseShortStock(*product, entry, path, from, fallback);
    total += quantity;
    checked.push_back(std::move(entry));
  }
  // The result has no id, number or status: creating adds the last two, and editing keeps the
  // stored ones.
  transfer["line_items"] = checked;
  transfer["total_items"] = total;
  transfer["total_received"] = 0;
  transfer["total_damaged"] = 0;
  transfer["total_missing"] = 0;
  return transfer;
}

Json loadTransfer(Services& services, Session& session, const RequestContext& context) {
  auto transfer =
      services.documents.find(session, context.sellerId(), kTransfers, context.param("id"));
  if (!transfer) {
    throw notFound("Transfer not found");
  }
  return *transfer;
}

// Guards each step of a transfer's life. A second send finds in_transit where draft is wanted and
// gets the 409, so the stock is not taken from the origin twice.
void requireStatus(const Json& transfer, const std::string& wanted, const std::string& action) {
  const std::string status = textOf(transfer, "status");
  if (status != wanted) {
    throw HttpError(
        409,
        "Only a transfer that is " + wanted + " can be " + action + " (this one is " + status + ")",
        "invalid_status");
  }
}

// Takes every line's units from the origin and marks the transfer as on its way. The caller must
// have checked that it is still a draft, since this function does not look at the status.
Json sendTransfer(Services& services, Session& session, const std::string& sellerId,
                  Json transfer) {
  const LocationRef origin{textOf(transfer, "origin_location_id"), textOf(transfer, "origin_name")};
  const LocationRef fallback = defaultLocation(services, session, sellerId);
  const Json& lines = transfer["line_items"];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string productId = textOf(lines[i], "product_id");
    // The product is loaded afresh because its stock may have changed, or the product may be gone,
    // since the draft was saved.
    auto product = services.documents.find(session, sellerId, "products", productId);
    if (!product) {
      throw HttpError(409, "Product " + textOf(lines[i], "title") + " no longer exists",
                      "product_missing");
    }
    refuseShortStock(*product, lines[i], itemPath("line_items", i), origin, fallback);
    // The negative amount takes the units away: a line of 8 changes the origin by -8. The
    // destination gets nothing until receiveBatch runs.
    adjustProductStock(services, session, sellerId, productId, origin, "",
                       -lineNumber(lines[i], "sent_quantity"));
  }
  transfer["status"] = "in_transit";
  transfer["sent_at"] = isoTime(services.clock.now());
  return services.documents.upsert(session, sellerId, kTransfers, transfer);
}

// Books one batch of a delivery. It may run several times for the same transfer, each time for
// part of the lines or part of their units, until nothing remains.
Json receiveBatch(Services& services, Session& session, const std::string& sellerId, Json transfer,
                  const Json& body) {
  const Json* batch = arrayField(body, "line_items");
  if (!batch || batch->empty()) {
    throw badRequest("line_items must declare at least one line");
  }
  // Maps each product id to the position of its line, so batch entries may come in any order and
  // may leave lines out.
  std::map<std::string, std::size_t> lineOf;
  for (std::size_t i = 0; i < transfer["line_items"].size(); ++i) {
    lineOf[textOf(transfer["line_items"][i], "product_id")] = i;
  }
  const LocationRef destination{textOf(transfer, "destination_location_id"),
                                textOf(transfer, "destination_name")};
  std::set<std::string> seen;
  Json declared = Json::array();
  std::int64_t declaredUnits = 0;
  for (std::size_t i = 0; i < batch->size(); ++i) {
    const std::string path = itemPath("line_items", i);
    const Json& entry = (*batch)[i];
    if (!entry.is_object()) {
      throw badRequest(path + " must be an object");
    }
    const std::string productId = requiredText(entry, "product_id", path);
    auto found = lineOf.find(productId);
    if (found == lineOf.end()) {
      throw badRequest(path + ".product_id " + productId + " is not on this transfer");
    }
    if (!seen.insert(productId).second) {
      throw badRequest(path + ".product_id lists " + productId + " a second time");
    }
    const std::int64_t intact = quantityField(entry, "received_quantity", path).value_or(0);
    const std::int64_t damaged = quantityField(entry, "damaged_quantity", path).value_or(0);
    const std::int64_t missing = quantityField(entry, "missing_quantity", path).value_or(0);
    // A reference into this function's own copy of the transfer: the additions below change that
    // copy, and only the upsert at the end stores them.
    Json& line = transfer["line_items"][found->second];
    const std::int64_t remaining = remainingOf(line);
    // The three counts share one limit. With 3 units remaining, 2 intact and 1 missing pass, while
    // 2 intact and 2 missing are refused. An entry that leaves out a count declares 0 for it.
    if (intact + damaged + missing > remaining) {
      throw badRequest(path + " declares " + std::to_string(intact + damaged + missing) +
                       " units of " + textOf(line, "title") + " but only " +
                       std::to_string(remaining) + " remain");
    }
    line["received_quantity"] = lineNumber(line, "received_quantity") + intact;
    line["damaged_quantity"] = lineNumber(line, "damaged_quantity") + damaged;
    line["missing_quantity"] = lineNumber(line, "missing_quantity") + missing;
    declaredUnits += intact + damaged + missing;
    // Holds this batch's counts alone, while the line above holds the running totals.
    // transferMetrics needs the separate counts to date a loss by its batch.
    declared.push_back({{"product_id", productId},
                        {"received_quantity", intact},
                        {"damaged_quantity", damaged},
                        {"missing_quantity", missing}});
    // A product deleted while its units travelled has no stock left to add them to.
    if (services.documents.find(session, sellerId, "products", productId)) {
      // Only intact and damaged units reach the destination's stock. Missing ones are counted on
      // the line but added nowhere, as they already left the origin on sending.
      if (intact > 0) {
        adjustProductStock(services, session, sellerId, productId, destination, "", intact);
      }
      if (damaged > 0) {
        // Damaged units did arrive, so they are added to the destination, but in the Unavailable
        // bucket, apart from the intact ones.
        adjustProductStock(services, session, sellerId, productId, destination, "", damaged,
                           StockBucket::Unavailable);
      }
    }
  }
  // A single entry may declare 0 as long as another has units; this refuses a batch that would
  // record nothing at all.
  if (declaredUnits == 0) {
    throw badRequest("line_items must declare at least one unit");
  }

  // The totals are summed again from the lines, so they cover earlier batches too. One line with
  // units remaining is enough to keep the transfer open.
  std::int64_t received = 0, damaged = 0, missing = 0;
  bool closed = true;
  for (const auto& line : transfer["line_items"]) {
    received += lineNumber(line, "received_quantity");
    damaged += lineNumber(line, "damaged_quantity");
    missing += lineNumber(line, "missing_quantity");
    closed = closed && remainingOf(line) == 0;
  }
  transfer["total_received"] = received;
  transfer["total_damaged"] = damaged;
  transfer["total_missing"] = missing;
  const std::string now = isoTime(services.clock.now());
  if (!transfer.contains("batches") || !transfer["batches"].is_array()) {
    transfer["batches"] = Json::array();
  }
  transfer["batches"].push_back({{"received_at", now}, {"line_items", declared}});
  // While units remain, the status stays in_transit and the receive route accepts another batch.
  // With 10 sent, 6 received first, then 3 received and 1 damaged, the second batch closes the
  // transfer as disputed.
  if (closed) {
    // Units lost or damaged on the way leave the transfer open to question.
    transfer["status"] = damaged + missing > 0 ? "disputed" : "completed";
    transfer["received_at"] = now;
  }
  return services.documents.upsert(session, sellerId, kTransfers, transfer);
}

Json transferMetrics(Services& services, Session& session, const std::string& sellerId) {
  ListQuery all;
  all.limit = 1000;
  const auto transfers = services.documents.list(session, sellerId, kTransfers, all).items;
  // A sliding window of 720 hours back from now, not a calendar month.
  const auto since = services.clock.now() - std::chrono::hours(24 * 30);
  std::int64_t inTransit = 0, discrepancies = 0;
  for (const auto& transfer : transfers) {
    const auto lines = transfer.value("line_items", Json::array());
    if (textOf(transfer, "status") == "in_transit") {
      for (const auto& line : lines) {
        // Only what is still to be declared counts: a transfer of 10 with 6 received adds 4.
        inTransit += remainingOf(line);
      }
    }
    // Losses are dated by batch and not by transfer, so an old batch can fall outside the window
    // while a later one of the same transfer counts. The status does not matter here.
    for (const auto& batch : transfer.value("batches", Json::array())) {
      // A batch whose time cannot be read is left out of the figure.
      auto when = parseIsoTime(textOf(batch, "received_at"));
      if (!when || *when < since) {
        continue;
      }
      for (const auto& line : batch.value("line_items", Json::array())) {
        discrepancies +=
            lineNumber(line, "damaged_quantity") + lineNumber(line, "missing_quantity");
      }
    }
  }
  std::int64_t activeLocations = 0;
  for (const auto& location : sellerLocations(services, session, sellerId)) {
    // Treats a missing `active` field as true, the same rule as activeLocation.
    activeLocations += location.value("active", true) != false ? 1 : 0;
  }
  return {{"stock_in_transit", inTransit},
          {"active_locations", activeLocations},
          {"discrepancies_30d", discrepancies}};
}

}  // namespace

// Every route here needs manage_inventory. The handlers keep a reference to `services`, which must
// therefore outlive the registered routes.
void registerTransferRoutes(Api& api, Services& services) {
  const Access inventory = Access::needs("manage_inventory");

  api.get(
      "/transfers/locations/{locationId}/products", inventory,
      [&services](RequestContext& context) {
        return Answer(services.db.write([&](Session& session) {
          const std::string seller = context.sellerId();
          auto location = findLocation(services, session, seller, context.param("locationId"));
          if (!location) {
            throw notFound("Location not found");
          }
          const LocationRef fallback = defaultLocation(services, session, seller);
          ProductQuery query;
          query.sellerId = seller;
          query.search = searchFrom(context);
          query.sortField = "title";
          query.descending = false;
          query.limit = 1000;
          Json products = Json::array();
          const ListPage found = findProducts(session, query);
          for (const auto& product : found.items) {
            // Only the thumbnail is used here; unlike draftFields, there is no fall back to the
            // product's images. Products with nothing available at the location are not filtered
            // out.
            Json image = product.value("thumbnail", Json());
            products.push_back({{"_id", product["_id"]},
                                {"title", textOf(product, "title")},
                                {"sku", textOf(product, "sku")},
                                {"image", image.is_object() ? textOf(image, "url") : ""},
                                {"available_at_location",
                                 availableAt(product, context.param("locationId"), fallback.id)}});
          }
          return Json{{"products", products}, {"location", *location}};
        }));
      });

  api.get("/transfers", inventory, [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 50);
    ListQuery query;
    query.search = searchFrom(context);
    query.searchFields = {"transfer_no",  "origin_name",   "destination_name",
                          "courier_name", "courier_phone", "vehicle_plate"};
    // An empty status and the word "all" both mean no filter.
    if (auto status = context.query("status"); status && !status->empty() && *status != "all") {
      query.equals["status"] = *status;
    }
    query.limit = paging.limit;
    query.offset = paging.offset();
    return Answer(services.db.write([&](Session& session) {
      auto page = services.documents.list(session, context.sellerId(), kTransfers, query);
      Json answer = pageAnswer(page.items, page.total, paging, "transfers");
      // The metrics are given neither the query nor the paging, so they stay the same whatever
      // search, status or page was asked for.
      answer["metrics"] = transferMetrics(services, session, context.sellerId());
      return answer;
    }));
  });

  api.get("/transfers/{id}", inventory, [&services](RequestContext& context) {
    return Answer(services.db.read(
        [&](Session& session) { return loadTransfer(services, session, context); }));
  });

  api.post("/transfers", inventory, [&services](RequestContext& context) {
    const Json& body = context.body();
    Json created = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json transfer = draftFields(services, session, seller, body);
      // The number is drawn only after the draft has passed its checks, so a refused body does not
      // use one up.
      transfer["transfer_no"] = displayNumber("TR-", nextNumber(session, seller, "transfer"));
      transfer["status"] = "draft";
      return *services.documents.insert(session, seller, kTransfers, transfer);
    });
    context.status(201);
    return Answer(created);
  });

  api.put("/transfers/{id}", inventory, [&services](RequestContext& context) {
    const Json& body = context.body();
    return Answer(services.db.write([&](Session& session) {
      Json transfer = loadTransfer(services, session, context);
      requireStatus(transfer, "draft", "edited");
      // Laying the body over the stored transfer lets a partial edit pass the full draft checks: a
      // body with only notes keeps its route and lines. A line_items in the body replaces the
      // whole list and is not merged line by line.
      Json merged = transfer;
      for (const auto& [key, value] : body.items()) {
        merged[key] = value;
      }
      Json fields = draftFields(services, session, context.sellerId(), merged);
      // Only the fields draftFields built are taken over, so an `_id`, status or transfer_no in
      // the body has no effect.
      transfer.update(fields);
      return services.documents.upsert(session, context.sellerId(), kTransfers, transfer);
    }));
  });

  api.del("/transfers/{id}", inventory, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      Json transfer = loadTransfer(services, session, context);
      // A draft has moved no stock, so deleting it leaves nothing to put back. After sending, that
      // would no longer hold.
      requireStatus(transfer, "draft", "deleted");
      services.documents.remove(session, context.sellerId(), kTransfers, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });

  api.post("/transfers/{id}/send", inventory, [&services](RequestContext& context) {
    return Answer(services.db.write([&](Session& session) {
      Json transfer = loadTransfer(services, session, context);
      requireStatus(transfer, "draft", "sent");
      return sendTransfer(services, session, context.sellerId(), std::move(transfer));
    }));
  });

  api.post("/transfers/{id}/receive", inventory, [&services](RequestContext& context) {
    const Json& body = context.body();
    return Answer(services.db.write([&](Session& session) {
      Json transfer = loadTransfer(services, session, context);
      // Refuses drafts, whose units never left the origin, and closed transfers, which have
      // nothing left to declare.
      requireStatus(transfer, "in_transit", "received");
      return receiveBatch(services, session, context.sellerId(), std::move(transfer), body);
    }));
  });
}

}  // namespace kovrin::backend::catalogue
