/*
 * Carries out what staff do to one order: cancel, fulfil, archive, annotate, tag, mark as paid,
 * retry its eTIMS receipt, quote shipping and mail the customer. The handlers share one path:
 * onOrder loads the caller's order inside a write transaction, the action refuses with a 409 or
 * 400 if the order's state does not allow it, and the changed fields are gathered and stored. Most
 * end in patchOrder, while marking as paid goes through markOrderPaid. The actions that need a pay
 * link have payLinkFor add it to the fields before they are saved.
 */
#include <set>

#include "commerce/commerce_routes.h"
#include "commerce/money.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/stock.h"
#include "commerce/text_format.h"
#include "sim/etims.h"
#include "sim/payments.h"

namespace kovrin::backend {
namespace {

// Runs an action on the caller's order in one write transaction; 404 for orders of other
// sellers as for missing ones.
template <typename Action>
Answer onOrder(Services& services, RequestContext& context, Action action) {
  // The order is loaded and changed in the same transaction, so the state an action checks is the
  // state it updates. An action must therefore use the session it is given.
  return services.db.write([&](Session& session) -> Json {
    auto order = findOrder(services, session, context.sellerId(), context.param("id"));
    if (!order) {
      throw notFound("Order not found");
    }
    return action(session, *order);
  });
}

// Returns the order as stored after the change, which most actions send back as their answer.
// `fields` holds only what changes.
Json patchOrder(Services& services, Session& session, const RequestContext& context,
                const Json& order, const Json& fields) {
  auto stored = services.documents.patch(session, context.sellerId(), "orders",
                                         textField(order, "_id"), fields);
  if (!stored) {
    throw notFound("Order not found");
  }
  return *stored;
}

// The customer's own address comes first, then the one given for shipping. Empty when neither
// exists; callers must check for that before sending.
std::string customerEmail(const Json& order) {
  const std::string email = textField(order.value("customer", Json::object()), "email");
  return email.empty() ? textField(order.value("shipping_address", Json::object()), "email")
                       : email;
}

std::string customerFirstName(const Json& order) {
  std::string name = textField(order.value("customer", Json::object()), "first_name");
  if (name.empty()) {
    name = textField(order.value("shipping_address", Json::object()), "full_name");
    // Keeps the text before the first space, so "Jane Doe" gives "Jane". A name without a space is
    // kept whole, because find then returns npos.
    name = name.substr(0, name.find(' '));
  }
  // The fallback completes the greeting as "Hi there,".
  return name.empty() ? "there" : name;
}

// Writes one line per item and then the total, such as "- Mug x 2: KES 1,250.00". The amount is
// the item's subtotal as stored, not multiplied by the quantity again. There is no line break
// after the total; callers add their own.
std::string orderLines(const Json& order) {
  std::string lines;
  const std::string currency =
      textField(order, "currency").empty() ? "KES" : textField(order, "currency");
  for (const Json& item : order.value("items", Json::array())) {
    lines += "- " + textField(item, "title") + " x " + item.value("quantity", Json(0)).dump() +
             ": " + money::formatMoney(money::toCents(item.value("subtotal", 0.0)), currency) +
             "\n";
  }
  return lines +
         "Total: " + money::formatMoney(money::toCents(order.value("total", 0.0)), currency);
}

// A pay link for an unpaid order, made once and kept on the order.
std::string payLinkFor(Services& services, Session& session, const std::string& sellerId,
                       const Json& order, Json& fields) {
  std::string url = textField(order, "pay_url");
  // An existing link is reused and `fields` is left alone. A new one is only put into `fields`, so
  // the caller has to call this before patchOrder and pass the same object on, or the link would
  // not be kept on the order.
  if (url.empty()) {
    const std::string reference =
        startPayment(services, session, sellerId, textField(order, "_id"), PaymentKind::PayLink);
    url = paymentPageUrl(services, reference);
    fields["pay_url"] = url;
  }
  return url;
}

}  // namespace

void registerOrderActionRoutes(Api& api, Services& services) {
  const Access orders = Access::needs("manage_orders");

  api.post("/orders/{id}/cancel", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      // Refusing a second cancellation comes before the stock is touched, so goods are not put
      // back twice.
      if (isCancelled(order)) {
        throw conflict("Order " + textField(order, "order_number") + " is already cancelled");
      }
      const std::string now = isoTime(services.clock.now());
      // What the order took from the shelves goes back, once.
      returnStock(services, session, context.sellerId(), order.value("stock_movements", Json()));
      // The movements are emptied in the same update that cancels the order, so nothing is left on
      // it that could be returned again.
      return patchOrder(
          services, session, context, order,
          {{"status", "cancelled"},
           {"cancelled", true},
           {"cancelled_at", now},
           {"stock_movements", Json::array()},
           {"timeline", appendTimeline(order, timelineEvent("cancelled", "Order cancelled", now,
                                                            actorName(context)))}});
    });
  });

  api.post("/orders/{id}/fulfill", orders, [&services](RequestContext& context) -> Answer {
    const Json body = context.body();
    return onOrder(services, context, [&](Session& session, const Json& order) {
      if (isCancelled(order)) {
        throw conflict("Order " + textField(order, "order_number") + " is cancelled");
      }
      if (textField(order, "fulfillment_status") == "fulfilled") {
        throw conflict("Order " + textField(order, "order_number") + " is already fulfilled");
      }
      const std::string now = isoTime(services.clock.now());
      Json items = order.value("items", Json::array());
      // The items are marked on a copy and saved together with the order's own fulfilment status,
      // so the two agree.
      for (Json& item : items) {
        item["fulfilled"] = true;
      }
      Json fields = {
          {"fulfillment_status", "fulfilled"},
          {"fulfilled_at", now},
          {"items", items},
          {"timeline", appendTimeline(order, timelineEvent("fulfilled", "Order fulfilled", now,
                                                           actorName(context)))}};
      const std::string status = textField(order, "status");
      // Only an order at an early stage moves on to "fulfilled": "processing" changes, while
      // "awaiting_shipping_quote" or any other value stays. fulfillment_status is set in either
      // case.
      if (status.empty() || status == "pending" || status == "confirmed" ||
          status == "processing") {
        fields["status"] = "fulfilled";
      }
      // These details are optional: a missing key or a value that is not a text is skipped without
      // an error, and what the order already has stays.
      for (const char* field : {"tracking_number", "carrier", "delivery_method"}) {
        if (body.contains(field) && body[field].is_string()) {
          fields[field] = trimmed(body[field].get<std::string>());
        }
      }
      return patchOrder(services, session, context, order, fields);
    });
  });

  api.post("/orders/{id}/archive", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      // An order without the field counts as not archived. Only the flag, its date and the
      // timeline change, so the order keeps its status.
      if (order.value("archived", Json(false)) == Json(true)) {
        throw conflict("Order " + textField(order, "order_number") + " is already archived");
      }
      const std::string now = isoTime(services.clock.now());
      return patchOrder(
          services, session, context, order,
          {{"archived", true},
           {"archived_at", now},
           {"timeline", appendTimeline(order, timelineEvent("archived", "Order archived", now,
                                                            actorName(context)))}});
    });
  });

  api.post("/orders/{id}/unarchive", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      // The mirror of archiving: an order that lacks the flag or has it false is refused, so the
      // timeline gets no entry for a change that did not happen.
      if (order.value("archived", Json(false)) != Json(true)) {
        throw conflict("Order " + textField(order, "order_number") + " is not archived");
      }
      const std::string now = isoTime(services.clock.now());
      return patchOrder(
          services, session, context, order,
          {{"archived", false},
           {"archived_at", nullptr},
           {"timeline", appendTimeline(order, timelineEvent("unarchived", "Order unarchived", now,
                                                            actorName(context)))}});
    });
  });

  api.post("/orders/{id}/notes", orders, [&services](RequestContext& context) -> Answer {
    const std::string note = context.requireString("note");
    if (note.size() > 5000) {
      throw badRequest("note is too long (at most 5000 characters)");
    }
    return onOrder(services, context, [&](Session& session, const Json& order) {
      const std::string now = isoTime(services.clock.now());
      Json notes = order.value("internal_notes", Json::array());
      // If internal_notes holds something other than a list, it is replaced by an empty one so
      // that push_back works.
      if (!notes.is_array()) {
        notes = Json::array();
      }
      notes.push_back({{"_id", newObjectId()},
                       {"type", "note"},
                       {"message", note},
                       {"created_at", now},
                       {"author", actorName(context)}});
      // The note is stored twice: as an entry with author and time in internal_notes, and as plain
      // text in `notes`, where each new one goes on its own line below the earlier ones.
      const std::string existing = textField(order, "notes");
      return patchOrder(
          services, session, context, order,
          {{"internal_notes", notes}, {"notes", existing.empty() ? note : existing + "\n" + note}});
    });
  });

  api.patch("/orders/{id}", orders, [&services](RequestContext& context) -> Answer {
    const Json& body = context.body();
    // The whole body is checked before the order is loaded, so a single bad or unknown key refuses
    // the request and none of the other changes are made.
    Json fields = Json::object();
    for (const auto& [key, value] : body.items()) {
      if (key == "tags") {
        if (!value.is_array()) {
          throw badRequest("tags must be a list of texts");
        }
        Json tags = Json::array();
        std::set<std::string> seen;
        for (const auto& tag : value) {
          if (!tag.is_string()) {
            throw badRequest("tags must be a list of texts");
          }
          const std::string text = trimmed(tag.get<std::string>());
          // Empty tags and repeats are dropped after trimming, and the first order is kept: ["
          // vip", "vip", "", "gift"] becomes ["vip", "gift"]. Comparison is by exact text, so
          // "VIP" would be a tag of its own.
          if (!text.empty() && seen.insert(text).second) {
            tags.push_back(text);
          }
        }
        // The list replaces the order's tags rather than adding to them, so an empty list removes
        // them all.
        fields["tags"] = tags;
      } else if (key == "flagged") {
        if (!value.is_boolean()) {
          throw badRequest("flagged must be true or false");
        }
        fields["flagged"] = value;
      } else {
        throw badRequest("Field " + key + " cannot be changed here");
      }
    }
    return onOrder(services, context, [&](Session& session, const Json& order) {
      return patchOrder(services, session, context, order, fields);
    });
  });

  api.post("/orders/{id}/mark-paid", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      // Keeps the payment method the order already names and falls back to cash. The constant
      // order is indexed with ["payment"] only after a method was found there, because indexing a
      // constant object by a missing key is not allowed.
      Json payment = {{"method", textField(order.value("payment", Json::object()), "method").empty()
                                     ? "cash"
                                     : textField(order["payment"], "method")},
                      {"marked_paid_by", actorName(context)}};
      return markOrderPaid(services, session, context.sellerId(), order, payment,
                           actorName(context));
    });
  });

  api.post("/orders/{id}/retry-etims", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      const std::string number = textField(order, "order_number");
      // Three states are turned away, each with its own message: unpaid, already synced, and still
      // pending. Any other sync status, an empty one included, may be queued.
      if (paymentStatusOf(order) != "paid") {
        throw conflict("Order " + number + " is not paid; only paid sales get an eTIMS receipt");
      }
      const std::string status = textField(order, "etims_sync_status");
      if (status == "synced") {
        throw conflict("Order " + number + " already has its eTIMS receipt");
      }
      if (status == "pending") {
        throw conflict("The eTIMS receipt of order " + number + " is already being processed");
      }
      // The order is constant here, so a copy is queued. Only the four eTIMS fields are carried
      // from it into the update; any other difference in the copy is dropped.
      Json fiscal = order;
      queueFiscalisation(services, context.sellerId(), fiscal);
      Json fields = Json::object();
      for (const char* field :
           {"etims_sync_status", "etims_submission_id", "etims_attempts", "etims_last_error"}) {
        fields[field] = fiscal[field];
      }
      return patchOrder(services, session, context, order, fields);
    });
  });

  api.post("/orders/{id}/shipping-quote", orders, [&services](RequestContext& context) -> Answer {
    auto cost = money::optionalAmount(context.body(), "shipping_cost", "shipping_cost");
    // Zero is a valid quote and means free shipping; only a missing or null cost is refused here.
    // Negative amounts were already refused by optionalAmount.
    if (!cost) {
      throw badRequest("shipping_cost is required");
    }
    return onOrder(services, context, [&](Session& session, const Json& order) {
      if (isCancelled(order) || paymentStatusOf(order) == "paid") {
        throw conflict("Order " + textField(order, "order_number") +
                       " is paid or cancelled; its shipping can no longer change");
      }
      const money::Cents old = money::toCents(order.value("shipping_cost", 0.0));
      // Swaps the old shipping for the new one and leaves the rest of the total alone. With a
      // total of 1500, old shipping of 200 and a quote of 350, it is 150000 - 20000 + 35000 =
      // 165000 cents, or 1650. An order without shipping_cost counts as 0, so the quote is simply
      // added.
      const money::Cents total =
          money::toCents(order.value("total", 0.0)) - old + money::toCents(*cost);
      Json fields = {{"shipping_cost", money::fromCents(money::toCents(*cost))},
                     {"total", money::fromCents(total)}};
      // The quote is what such an order was waiting for, so it becomes pending; any other status
      // is kept.
      if (textField(order, "status") == "awaiting_shipping_quote") {
        fields["status"] = "pending";
      }
      Json updated = order;
      // Blanking the link on a copy makes payLinkFor start a new payment even when the order
      // already has a link. The new link reaches the order through `fields`.
      updated["pay_url"] = nullptr;
      payLinkFor(services, session, context.sellerId(), updated, fields);
      return patchOrder(services, session, context, order, fields);
    });
  });

  api.post("/orders/{id}/send-invoice", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      const std::string email = customerEmail(order);
      if (email.empty()) {
        throw badRequest("Order " + textField(order, "order_number") +
                         " has no customer e-mail to send the invoice to");
      }
      const SellerSettings seller = readSellerSettings(services, session, context.sellerId());
      Json fields = {{"invoice_sent_at", isoTime(services.clock.now())}};
      std::string body = "Hi " + customerFirstName(order) + ",\n\nHere is your invoice for order " +
                         textField(order, "order_number") + ".\n\n" + orderLines(order) + "\n";
      // A paid or cancelled order still gets its invoice, but without a pay link. The link has to
      // be made before the patch below, which saves it along with invoice_sent_at.
      if (paymentStatusOf(order) != "paid" && !isCancelled(order)) {
        body += "\nPay securely here: " +
                payLinkFor(services, session, context.sellerId(), order, fields) + "\n";
      }
      // The store's name goes in the subject, with "your store" standing in when the seller has
      // not set one.
      services.mailbox.send({"", "email", email,
                             "Invoice " + textField(order, "order_number") + " from " +
                                 (seller.storeName.empty() ? "your store" : seller.storeName),
                             body, "", ""});
      // invoice_sent_at is overwritten each time, so it tells when the invoice was last sent;
      // sending it again is allowed.
      return Json{{"success", true},
                  {"sent_to", email},
                  {"order", patchOrder(services, session, context, order, fields)}};
    });
  });

  api.post("/orders/{id}/send-recovery", orders, [&services](RequestContext& context) -> Answer {
    return onOrder(services, context, [&](Session& session, const Json& order) {
      // Checked before any link is made or mail sent, so no payment is started for an order that
      // is settled or cancelled.
      if (paymentStatusOf(order) == "paid" || isCancelled(order)) {
        throw conflict("Order " + textField(order, "order_number") +
                       " is paid or cancelled; there is nothing to recover");
      }
      const std::string email = customerEmail(order);
      if (email.empty()) {
        throw badRequest("Checkout " + textField(order, "order_number") + " has no e-mail address");
      }
      const SellerSettings seller = readSellerSettings(services, session, context.sellerId());
      Json fields = {{"recovery_email_sent", true},
                     {"recovery_email_sent_at", isoTime(services.clock.now())}};
      // Needed before the message, which contains it, and before the patch, which stores it. If an
      // earlier invoice or reminder already made a link, the customer gets the same one again.
      const std::string link = payLinkFor(services, session, context.sellerId(), order, fields);
      services.mailbox.send(
          {"", "email", email,
           "You left something in your cart at " +
               (seller.storeName.empty() ? std::string("our store") : seller.storeName),
           "Hi " + customerFirstName(order) +
               ",\n\nWe noticed you didn't finish your order. Your items are still waiting:\n\n" +
               orderLines(order) + "\n\nComplete your purchase here: " + link + "\n",
           "", ""});
      // The patch saves the reminder's flag and time, plus the pay link if it was new.
      return Json{{"success", true},
                  {"order", patchOrder(services, session, context, order, fields)}};
    });
  });
}

}  // namespace kovrin::backend
