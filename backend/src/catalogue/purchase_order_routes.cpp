/*
 * Serves the buyer's side of purchase orders: listing, reading, PDF, creating, changing, deleting,
 * sending, receiving and fulfilling. Handlers that work on one order load it through loadOrder,
 * which ties it to the caller's store, and those that change it do so inside a single database
 * write. Goods reach stock on two paths, receiveGoods for declared quantities and fulfilOrder for
 * all that is still open; both update the order's lines and the product stock together and then
 * save the order. Sending is left to sendPurchaseOrder.
 */
#include <set>

#include "catalogue/catalogue_routes.h"
#include "catalogue/counters.h"
#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/purchase_order_links.h"
#include "catalogue/purchase_orders.h"
#include "catalogue/stock_moves.h"
#include "catalogue/store_contact.h"

namespace kovrin::backend::catalogue {
namespace {

// The order as the console reads it: the record itself, and again under
// `purchase_order` for the screens that look there.
Json orderAnswer(const Json& order) {
  // The nested copy is taken from `order`, not from `answer`, so it does not contain itself. The
  // doubling exists only in the response and must not be saved.
  Json answer = order;
  answer["purchase_order"] = order;
  return answer;
}

// Searches under the caller's own seller id, so another store's order gives the same 404 as one
// that does not exist. Call it inside the session that will change the order.
Json loadOrder(Services& services, Session& session, const RequestContext& context) {
  auto order =
      services.documents.find(session, context.sellerId(), kPurchaseOrders, context.param("id"));
  if (!order) {
    throw notFound("Purchase order not found");
  }
  return *order;
}
// Line of the order that a received entry declares: the same position when the
// product matches, else the first line of that product (and variant) not yet declared.
std::size_t matchLine(const Json& lines, const Json& entry, std::size_t position,
                      const std::set<std::size_t>& used, const std::string& path) {
  const std::string productId = requiredText(entry, "product_id", path);
  const std::string variantId = textField(entry, "variant_id", path).value_or("");
  auto fits = [&](std::size_t i) {
    return !used.count(i) && textOf(lines[i], "product_id") == productId &&
           (variantId.empty() || textOf(lines[i], "variant_id") == variantId);
  };
  // Trying the same position first keeps apart two lines of one product when the entries come in
  // the order of the lines.
  if (position < lines.size() && fits(position)) {
    return position;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (fits(i)) {
      return i;
    }
  }
  // Also reached when the product is on the order but all its fitting lines were taken by earlier
  // entries.
  throw badRequest(path + ".product_id " + productId + " is not on this purchase order");
}

// Units still open on a line. Damaged and rejected units count as dealt with: ordered 10, received
// 6, damaged 1, rejected 1 leaves 2. Received 8 and damaged 3 would give -1, which is raised to 0
// so that no caller takes stock away.
std::int64_t outstanding(const Json& line) {
  return std::max<std::int64_t>(
      0, stockNumber(line, "ordered_quantity") - stockNumber(line, "received_quantity") -
             stockNumber(line, "damaged_quantity") - stockNumber(line, "rejected_quantity"));
}

// Falls back to the seller's default location when the order's own destination cannot be found,
// for instance because it was removed after ordering.
LocationRef destinationOf(Services& services, Session& session, const std::string& sellerId,
                          const Json& order) {
  if (auto location =
          findLocation(services, session, sellerId, textOf(order, "destination_location_id"))) {
    return locationRef(*location);
  }
  return defaultLocation(services, session, sellerId);
}

// Puts units of one line into stock at the destination. Units of zero or less are ignored, so
// callers may pass a line that has nothing to add.
void addToStock(Services& services, Session& session, const std::string& sellerId,
                const LocationRef& destination, const Json& line, std::int64_t units) {
  const std::string productId = textOf(line, "product_id");
  // Goods of a product deleted since ordering have nowhere to go.
  if (units > 0 && services.documents.find(session, sellerId, "products", productId)) {
    adjustProductStock(services, session, sellerId, productId, destination,
                       textOf(line, "variant_id"), units);
  }
}

// Books one delivery against the order. Stock is adjusted while the entries are still being
// checked, so a later bad entry throws after earlier ones were added; this must run inside a write
// that is undone on an exception.
Json receiveGoods(Services& services, Session& session, const std::string& sellerId, Json order,
                  const Json& body) {
  const std::string status = textOf(order, "status", "draft");
  // Lists the states that refuse goods; all others pass, so goods may arrive while the supplier's
  // approval is still pending. A new closed state has to be added here.
  if (status == "draft" || status == "cancelled" || status == "supplier_declined" ||
      status == "fulfilled" || status == "closed_paid") {
    throw HttpError(409, "Goods cannot be received on a purchase order that is " + status,
                    "invalid_status");
  }
  const Json* entries = arrayField(body, "line_items");
  if (!entries || entries->empty()) {
    throw badRequest("line_items must declare the received goods");
  }
  const LocationRef destination = destinationOf(services, session, sellerId, order);
  // A reference into `order`, so the quantities changed below are the ones saved at the end.
  Json& lines = order["line_items"];
  std::set<std::size_t> used;
  std::int64_t declared = 0;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const std::string path = itemPath("line_items", i);
    const Json& entry = (*entries)[i];
    if (!entry.is_object()) {
      throw badRequest(path + " must be an object");
    }
    const std::size_t index = matchLine(lines, entry, i, used, path);
    // Marks the line as taken, so two entries of one request cannot both add to it.
    used.insert(index);
    Json& line = lines[index];
    const std::int64_t received = quantityField(entry, "received_quantity", path).value_or(0);
    const std::int64_t damaged = quantityField(entry, "damaged_quantity", path).value_or(0);
    const std::int64_t rejected = quantityField(entry, "rejected_quantity", path).value_or(0);
    // The limit for received units looks at received ones only: ordered 10, received 6, damaged 2
    // still allows 4, although outstanding() gives 2. Good units can thus replace damaged ones
    // while the order is open.
    const std::int64_t remaining = std::max<std::int64_t>(
        0, stockNumber(line, "ordered_quantity") - stockNumber(line, "received_quantity"));
    if (received > remaining) {
      throw badRequest(path + ".received_quantity " + std::to_string(received) + " of " +
                       textOf(line, "title") + " is more than the " + std::to_string(remaining) +
                       " still expected");
    }
    // The entry's figures belong to this delivery alone and are added to the running totals: 6
    // received earlier and 3 now makes 9.
    line["received_quantity"] = stockNumber(line, "received_quantity") + received;
    line["damaged_quantity"] = stockNumber(line, "damaged_quantity") + damaged;
    line["rejected_quantity"] = stockNumber(line, "rejected_quantity") + rejected;
    declared += received + damaged + rejected;
    // Only the received units go into stock; damaged and rejected ones are just recorded on the
    // line.
    addToStock(services, session, sellerId, destination, line, received);
  }
  // Entries holding nothing but zeros are refused, so an empty receipt cannot change the status or
  // `received_at`.
  if (declared == 0) {
    throw badRequest("line_items declares no received, damaged or rejected units");
  }
  // Looks at all lines of the order, not just those declared now, so a line left out of this
  // delivery keeps the order at partially_received while it has open units.
  bool complete = true;
  for (const auto& line : lines) {
    complete = complete && outstanding(line) == 0;
  }
  const std::string now = isoTime(services.clock.now());
  order["status"] = complete ? "fulfilled" : "partially_received";
  order["received_at"] = now;
  if (complete) {
    order["fulfilled_at"] = now;
  }
  return services.documents.upsert(session, sellerId, kPurchaseOrders, order);
}

// Marking an order fulfilled takes every outstanding unit into stock and settles it.
Json fulfilOrder(Services& services, Session& session, const std::string& sellerId, Json order) {
  const std::string status = textOf(order, "status");
  if (status != "supplier_accepted" && status != "partially_received") {
    throw HttpError(409,
                    "Only an accepted or partially received purchase order can be marked "
                    "fulfilled (this one is " +
                        status + ")",
                    "invalid_status");
  }
  const LocationRef destination = destinationOf(services, session, sellerId, order);
  for (auto& line : order["line_items"]) {
    // Read before the line is changed, as the same figure goes into the line and into stock.
    // Ordered 10, received 4, damaged 1 gives 5 units, and received becomes 9, which leaves
    // nothing outstanding.
    const std::int64_t units = outstanding(line);
    line["received_quantity"] = stockNumber(line, "received_quantity") + units;
    addToStock(services, session, sellerId, destination, line, units);
  }
  const std::string now = isoTime(services.clock.now());
  order["status"] = "fulfilled";
  order["fulfilled_at"] = now;
  // Set only on this path; an order completed through receiveGoods gets `fulfilled_at` but no
  // `settled_at`.
  order["settled_at"] = now;
  return services.documents.upsert(session, sellerId, kPurchaseOrders, order);
}
}  // namespace

void registerPurchaseOrderRoutes(Api& api, Services& services) {
  const Access inventory = Access::needs("manage_inventory");
  // Has to come first: "/purchase-orders/incoming" also fits the pattern "/purchase-orders/{id}"
  // and would otherwise be taken for an order with the id "incoming".
  registerSupplierLinkRoutes(api, services);

  api.get("/purchase-orders", inventory, [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 100);
    const SortOrder sort = sortFrom(context, "created_at");
    ListQuery query;
    query.search = searchFrom(context);
    query.searchFields = {"po_number", "supplier_name", "destination_name", "reference_number"};
    for (const char* filter : {"status", "supplier_id"}) {
      // An empty value and "all" mean the same as leaving the filter out.
      if (auto value = context.query(filter); value && !value->empty() && *value != "all") {
        query.equals[filter] = *value;
      }
    }
    query.sortField = sort.field;
    query.descending = sort.descending;
    query.limit = paging.limit;
    query.offset = paging.offset();
    ListPage page = services.db.read([&](Session& session) {
      return services.documents.list(session, context.sellerId(), kPurchaseOrders, query);
    });
    return Answer(pageAnswer(page.items, page.total, paging, "purchase_orders"));
  });

  api.get("/purchase-orders/{id}", inventory, [&services](RequestContext& context) {
    return Answer(orderAnswer(
        services.db.read([&](Session& session) { return loadOrder(services, session, context); })));
  });

  api.get("/purchase-orders/{id}/pdf", inventory, [&services](RequestContext& context) {
    // The PDF is built inside the read because it needs both the order and the store's name; the
    // response is filled only afterwards, so a missing order still ends in the usual 404.
    std::string pdf = services.db.read([&](Session& session) {
      Json order = loadOrder(services, session, context);
      return purchaseOrderPdf(order, storeContact(services, session, context.sellerId()).name);
    });
    context.response.status = 200;
    context.response.set_content(pdf, "application/pdf");
    context.response.set_header("Content-Disposition",
                                "attachment; filename=\"purchase-order.pdf\"");
    // The body was already written to `context.response`, so an empty RawResponse is returned in
    // place of a JSON answer.
    return Answer(RawResponse{});
  });

  api.post("/purchase-orders", inventory, [&services](RequestContext& context) {
    const Json& body = context.body();
    const bool email = boolField(body, "send_email_to_vendor").value_or(false);
    Json answer = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json fields = body;
      // Overrides whatever status the body carries, so an order cannot be created as accepted or
      // fulfilled.
      fields["status"] = "draft";
      Json order = normalisePurchaseOrder(services, session, seller, fields, std::nullopt);
      // Assigned after normalising, so a number sent in the body does not stand and a refused body
      // never gets this far.
      order["po_number"] = displayNumber("PO-", nextNumber(session, seller, "purchase_order"));
      // Stored before any sending, because sendPurchaseOrder writes the order's `_id` into its
      // link and delivery rows.
      order = *services.documents.insert(session, seller, kPurchaseOrders, order);
      if (!email) {
        return orderAnswer(order);
      }
      // Sending turns the new draft into pending_supplier_approval; without the flag it stays a
      // draft and the answer has no `method`.
      SentOrder sent = sendPurchaseOrder(services, session, seller, order);
      Json both = orderAnswer(sent.order);
      both["method"] = sent.method;
      return both;
    });
    context.status(201);
    return Answer(answer);
  });

  api.put("/purchase-orders/{id}", inventory, [&services](RequestContext& context) {
    const Json& body = context.body();
    const bool email = boolField(body, "send_email_to_vendor").value_or(false);
    return Answer(services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json existing = loadOrder(services, session, context);
      Json order = normalisePurchaseOrder(services, session, seller, body, existing);
      order = services.documents.upsert(session, seller, kPurchaseOrders, order);
      // The changed order is saved first, then sent, and sending saves it again with its token and
      // times. The send method is dropped here, unlike on creation.
      if (email) {
        order = sendPurchaseOrder(services, session, seller, order).order;
      }
      return orderAnswer(order);
    }));
  });

  api.del("/purchase-orders/{id}", inventory, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      // Called only for its 404, so deleting an unknown order fails and does not report success.
      loadOrder(services, session, context);
      services.documents.remove(session, context.sellerId(), kPurchaseOrders, context.param("id"));
      // Removes the share link and the delivery rows along with the order they point to. Both
      // statements take the seller id and then the order id, which lets one pair of bindings serve
      // both.
      for (const char* sql :
           {"DELETE FROM po_share_links WHERE seller_id = ? AND po_id = ?",
            "DELETE FROM po_deliveries WHERE sender_seller_id = ? AND po_id = ?"}) {
        auto statement = session.prepare(sql);
        statement.bind(1, context.sellerId()).bind(2, context.param("id"));
        statement.run();
      }
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });

  api.post("/purchase-orders/{id}/send", inventory, [&services](RequestContext& context) {
    // Loading and sending share one write, so the status and token that sendPurchaseOrder checks
    // are the ones it then updates.
    return Answer(services.db.write([&](Session& session) {
      return sendAnswer(sendPurchaseOrder(services, session, context.sellerId(),
                                          loadOrder(services, session, context)));
    }));
  });

  api.post("/purchase-orders/{id}/receive", inventory, [&services](RequestContext& context) {
    const Json& body = context.body();
    // The order is loaded inside the write, so the limit on received units is worked out from the
    // quantities that this same write changes.
    return Answer(orderAnswer(services.db.write([&](Session& session) {
      return receiveGoods(services, session, context.sellerId(),
                          loadOrder(services, session, context), body);
    })));
  });

  api.post("/purchase-orders/{id}/fulfill", inventory, [&services](RequestContext& context) {
    // Loaded in the same write as well: once fulfilled, a repeated request fails the status check
    // and adds no stock a second time.
    return Answer(orderAnswer(services.db.write([&](Session& session) {
      return fulfilOrder(services, session, context.sellerId(),
                         loadOrder(services, session, context));
    })));
  });
}

}  // namespace kovrin::backend::catalogue
