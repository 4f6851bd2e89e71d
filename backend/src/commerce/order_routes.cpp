/*
 * Serves the order endpoints of the seller's app: list, abandoned checkouts, single order, create,
 * draft edit, draft delete and invoice PDF. Each handler checks and converts the request, then
 * works inside one services.db read or write callback, so that what it checks and what it stores
 * share a session. Lookups use the seller id from the request context, not one from the body.
 * Wrong input and state conflicts leave as thrown HTTP errors. A draft moves on in one of two
 * ways: a create that names it replaces it with an order, or it is deleted.
 */
#include <algorithm>
#include <cctype>

#include "commerce/commerce_routes.h"
#include "commerce/invoice_pdf.h"
#include "commerce/order_amounts.h"
#include "commerce/order_body.h"
#include "commerce/order_lifecycle.h"
#include "commerce/order_query.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/text_format.h"

namespace kovrin::backend {
namespace {

// Turns the query string into an OrderFilter. Without `sort` the newest orders come first, and
// `order` alone has no effect.
OrderFilter filterFrom(const RequestContext& context) {
  OrderFilter filter;
  filter.status = context.query("status").value_or("");
  filter.filter = context.query("filter").value_or("all");
  filter.unpaidBucket = context.query("unpaid_bucket").value_or("");
  filter.search = context.query("search").value_or(context.query("q").value_or(""));
  filter.createdAfter = context.query("created_after").value_or("");
  filter.createdBefore = context.query("created_before").value_or("");
  filter.customerId = context.query("customer_id").value_or("");
  filter.limit = context.queryInt("limit", 20, 1, 200);
  const int page = context.queryInt("page", 1, 1, 1000000);
  // Page 3 at 20 a page skips 40 rows. At the bounds given above the largest offset is 999999 *
  // 200 = 199999800, which fits an int.
  filter.offset = (page - 1) * filter.limit;
  if (auto sort = context.query("sort"); sort && !sort->empty()) {
    // "-total" sorts downwards and "total" upwards, unless `order` is given too: then it decides,
    // and any word but "asc" means downwards.
    filter.descending = sort->front() == '-';
    std::string field = filter.descending ? sort->substr(1) : *sort;
    if (auto order = context.query("order")) {
      filter.descending = *order != "asc";
    }
    if (field == "date") {
      field = "created_at";
    } else if (field == "order") {
      field = "order_number";
    }
    // listOrders falls back to created_at for a field it does not know, so a wrong name has to be
    // refused here.
    if (field != "created_at" && field != "total" && field != "order_number") {
      throw badRequest("sort must be created_at, total or order_number (got \"" + field + "\")");
    }
    filter.sortField = field;
  }
  return filter;
}

Json pageAnswer(const OrderPage& page, const OrderFilter& filter, const char* key) {
  // Rounds up: 41 orders at 20 a page give (41 + 19) / 20 = 3 pages, and no orders give 0. The
  // limit must not be zero.
  const long pages = (page.total + filter.limit - 1) / filter.limit;
  return {{key, page.orders},
          {"total", page.total},
          {"page", filter.offset / filter.limit + 1},
          {"limit", filter.limit},
          {"pages", pages},
          // The order printer pages through the whole list by this count.
          {"total_pages", pages}};
}

// The path id may also be the `client_uuid` of an offline sale, since findOrder takes both.
// Handlers that need the real id must read `_id` from the order returned.
Json requireOrder(Services& services, Session& session, const RequestContext& context) {
  auto order = findOrder(services, session, context.sellerId(), context.param("id"));
  if (!order) {
    throw notFound("Order not found");
  }
  return *order;
}

}  // namespace

std::string actorName(const RequestContext& context) {
  return context.identity().isOwner() ? "Store owner" : "Staff member";
}

// The handlers keep a reference to `services`, so it must outlive the Api they are registered
// with.
void registerOrderRoutes(Api& api, Services& services) {
  const Access orders = Access::needs("manage_orders");

  api.get("/orders", orders, [&services](RequestContext& context) -> Answer {
    const OrderFilter filter = filterFrom(context);
    OrderPage page = services.db.read([&](Session& session) {
      return listOrders(session, context.sellerId(), filter, services.clock.now());
    });
    return pageAnswer(page, filter, "orders");
  });

  // Before /orders/{id}, which would take "abandoned" for an id.
  api.get("/orders/abandoned", orders, [&services](RequestContext& context) -> Answer {
    // Reads the usual paging, search and sort, then overwrites the three choices that would change
    // what the list is about.
    OrderFilter filter = filterFrom(context);
    filter.status.clear();
    filter.filter = "all";
    filter.unpaidBucket = "abandoned";
    OrderPage page = services.db.read([&](Session& session) {
      return listOrders(session, context.sellerId(), filter, services.clock.now());
    });
    return pageAnswer(page, filter, "checkouts");
  });

  api.get("/orders/{id}", orders, [&services](RequestContext& context) -> Answer {
    return services.db.read(
        [&](Session& session) { return requireOrder(services, session, context); });
  });

  // A create with a `client_uuid` already recorded (sent again after a time-out, or
  // pushed from the offline queue first) answers that order with 200. `draft_id` names the
  // draft this create completes: it is removed with the same write, and a draft completed
  // or deleted already answers 409, so that it is never completed twice.
  api.post("/orders/seller", orders, [&services](RequestContext& context) -> Answer {
    bool recordedBefore = false;
    Json order = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      // The body is checked before the lookup, so a repeated request with a wrong body still
      // answers 400.
      Json built = orderFromCreateBody(services, session, seller, context.body());
      // This has to come before the draft checks. A create sent again finds the order it recorded
      // the first time and answers 200; checked the other way round, its draft would already be
      // gone and it would get 409.
      if (auto existing = findOrder(services, session, seller, textField(built, "client_uuid"))) {
        recordedBefore = true;
        return *existing;
      }
      // Read now, because `built` is moved into recordOrderWith below.
      const bool draft = built["status"] == "draft";
      const std::string draftId = trimmed(optionalText(context.body(), "draft_id", "draft_id"));
      if (!draftId.empty()) {
        if (draft) {
          throw badRequest("draft_id completes a draft; a draft is saved with PUT /orders/" +
                           draftId + "/draft");
        }
        // Looks up by document id, so unlike the path id of the other routes a `client_uuid` is
        // not tried here.
        auto completed = services.documents.find(session, seller, "orders", draftId);
        if (!completed) {
          throw conflict("Draft " + draftId + " no longer exists: it was completed or deleted");
        }
        if (textField(*completed, "status") != "draft") {
          throw conflict("Order " + textField(*completed, "order_number") +
                         " is not a draft: it was completed already");
        }
      }
      // The last option is takeStock: a draft leaves the goods on the shelf, while any other order
      // takes them at once.
      Json recorded = recordOrderWith(services, session, seller, std::move(built),
                                      {OrderSource::Manual, false, !draft});
      // Removed after recording, so when recordOrderWith throws, this line is not reached and the
      // draft is kept.
      if (!draftId.empty()) {
        services.documents.remove(session, seller, "orders", draftId);
      }
      return recorded;
    });
    context.status(recordedBefore ? 200 : 201);
    return Json{{"order", order}, {"_id", order["_id"]}, {"order_number", order["order_number"]}};
  });

  api.put("/orders/{id}/draft", orders, [&services](RequestContext& context) -> Answer {
    return services.db.write([&](Session& session) {
      const Json existing = requireOrder(services, session, context);
      if (existing.value("status", "") != "draft") {
        throw conflict("Order " + existing.value("order_number", "") +
                       " is not a draft and can no longer be edited");
      }
      // A copy, since the status is set on it below.
      Json body = context.body();
      if (body.is_object() && body.contains("draft_id")) {
        throw badRequest("draft_id is for completing a draft with POST /orders/seller");
      }
      // Whatever status was sent, the edit stays a draft; completing one goes through POST
      // /orders/seller.
      body["status"] = "draft";
      Json draft = orderFromCreateBody(services, session, context.sellerId(), body);
      // The draft keeps the client id it was first saved under.
      draft.erase("client_uuid");
      // The edit is stored directly and not through recordOrderWith, so the amounts have to be
      // totalled here.
      checkOrderAmounts(draft);
      // The edit replaces the draft's content whole; its identity and number stay.
      for (const char* kept : {"_id", "order_number", "order_seq", "seller_id", "source", "channel",
                               "created_at", "time_of_supply", "client_uuid"}) {
        // Copies what the stored draft has and adds no nulls for what it lacks. A draft saved
        // without a `client_uuid` therefore stays without one, even if the edit sent it.
        if (existing.contains(kept)) {
          draft[kept] = existing[kept];
        }
      }
      // Neither flag is carried over, so editing an archived draft brings it back among the live
      // ones.
      draft["cancelled"] = false;
      draft["archived"] = false;
      // The `_id` copied above makes this replace the stored draft.
      Json stored = services.documents.upsert(session, context.sellerId(), "orders", draft);
      return stored;
    });
  });

  api.del("/orders/{id}", orders, [&services](RequestContext& context) -> Answer {
    return services.db.write([&](Session& session) {
      const Json existing = requireOrder(services, session, context);
      // Other orders may hold stock or a payment, so they are cancelled and stay on record.
      if (existing.value("status", "") != "draft") {
        throw conflict("Only draft orders can be deleted; cancel order " +
                       existing.value("order_number", "") + " instead");
      }
      // Taken from the stored order, because the path may have held its `client_uuid`.
      const std::string id = existing["_id"];
      services.documents.remove(session, context.sellerId(), "orders", id);
      return Json{{"success", true}, {"_id", id}};
    });
  });

  api.get("/orders/{id}/invoice-pdf", orders, [&services](RequestContext& context) -> Answer {
    // Order and settings are read together; the PDF is drawn after the callback returns, so the
    // read does not last longer for it.
    auto [order, seller] = services.db.read([&](Session& session) {
      return std::pair(requireOrder(services, session, context),
                       readSellerSettings(services, session, context.sellerId()));
    });
    const std::string pdf = orderInvoicePdf(order, seller);
    std::string name = order.value("order_number", "order");
    // Keeps letters, digits and hyphens, so no quote or line break gets into the header: "A/10 2"
    // becomes "A102". The lambda takes unsigned char because isalnum is undefined for negative
    // values.
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](unsigned char c) { return std::isalnum(c) == 0 && c != '-'; }),
               name.end());
    context.response.set_header("Content-Disposition",
                                "attachment; filename=\"invoice-" + name + ".pdf\"");
    context.response.set_content(pdf, "application/pdf");
    // The PDF is already set on the response, so the returned value carries no data.
    return RawResponse{};
  });
}

}  // namespace kovrin::backend
