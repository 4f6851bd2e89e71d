/*
 * Reads the state of a stored order from its JSON and moves an order to paid. The small readers
 * give missing or malformed fields a default, so callers need not check the shape of the record
 * first. markOrderPaid uses them to refuse a cancelled or paid order, then collects the payment,
 * stock movements, status, eTIMS fields and timeline into one set of fields and writes it with a
 * single patch. The order passed in is never changed; the stored result is returned.
 */
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/text_format.h"

#include <algorithm>
#include <cctype>

#include "commerce/money.h"
#include "commerce/notifications.h"
#include "commerce/stock.h"
#include "http/http_error.h"
#include "sim/etims.h"

namespace kovrin::backend {
namespace {}  // namespace

// The document id is tried first and the client uuid only when that finds nothing. An empty key
// gives no order without a query.
std::optional<Json> findOrder(Services& services, Session& session, const std::string& sellerId,
                              const std::string& idOrClientUuid) {
  if (idOrClientUuid.empty()) {
    return std::nullopt;
  }
  if (auto order = services.documents.find(session, sellerId, "orders", idOrClientUuid)) {
    return order;
  }
  return services.documents.findOrderByClientUuid(session, sellerId, idOrClientUuid);
}

// Either sign is enough: the flag set to a JSON true, or the status in one of its two spellings.
bool isCancelled(const Json& order) {
  return order.value("cancelled", Json(false)) == Json(true) ||
         textField(order, "status") == "cancelled" || textField(order, "status") == "canceled";
}

std::string paymentStatusOf(const Json& order) {
  // A payment that is missing, not an object or without a status counts as pending.
  const Json payment = order.value("payment", Json::object());
  const std::string status = payment.is_object() ? textField(payment, "status") : std::string();
  return status.empty() ? "pending" : status;
}

// A channel stored on the order wins and is returned unchanged. After that the platform is asked
// before the source, so a till order is "Point of Sale" whatever its source says.
std::string channelLabel(const Json& order) {
  if (auto channel = textField(order, "channel"); !channel.empty()) {
    return channel;
  }
  const std::string platform = lowerCase(textField(order, "platform"));
  if (platform == "pos" || platform == "pos-offline") {
    return "Point of Sale";
  }
  if (lowerCase(textField(order, "source")) == "seller_app") {
    return "Manual";
  }
  return "Online Store";
}

Json timelineEvent(const std::string& status, const std::string& message, const std::string& at,
                   const std::string& actor) {
  Json event = {{"_id", newObjectId()},
                {"type", status},
                {"status", status},
                {"message", message},
                {"created_at", at}};
  if (!actor.empty()) {
    event["actor_name"] = actor;
  }
  return event;
}

// Works on a copy and returns the whole list. A timeline that is not a list is dropped and started
// anew.
Json appendTimeline(const Json& order, const Json& event) {
  Json timeline = order.value("timeline", Json::array());
  if (!timeline.is_array()) {
    timeline = Json::array();
  }
  timeline.push_back(event);
  return timeline;
}

Json markOrderPaid(Services& services, Session& session, const std::string& sellerId,
                   const Json& order, const Json& payment, const std::string& actor) {
  // Both checks look at the order as passed in and do not read it again, so the caller must hand
  // over a current copy.
  if (isCancelled(order)) {
    throw conflict("Order " + textField(order, "order_number") + " is cancelled");
  }
  if (paymentStatusOf(order) == "paid") {
    throw conflict("Order " + textField(order, "order_number") + " is already paid");
  }
  const std::string now = isoTime(services.clock.now());
  Json merged = order.value("payment", Json::object());
  if (!merged.is_object()) {
    merged = Json::object();
  }
  // The new fields are laid over the old ones, so details of an earlier attempt stay unless they
  // are overwritten. Status and paid_at are set after the loop so that the given payment cannot
  // override them, and an old failure reason is removed.
  for (const auto& [key, value] : payment.items()) {
    merged[key] = value;
  }
  merged["status"] = "paid";
  merged["paid_at"] = now;
  merged.erase("failure_reason");

  Json fields = {{"payment", merged}};
  // The mere presence of stock_movements, even as an empty list, means the stock was already
  // taken; this keeps it from being taken twice.
  if (!order.contains("stock_movements") && textField(order, "status") != "draft") {
    fields["stock_movements"] = takeStock(services, session, sellerId, order);
  }
  if (textField(order, "status") == "awaiting_shipping_quote" ||
      textField(order, "status") == "draft") {
    fields["status"] = "pending";
  }
  // The order is const, so the fiscal fields are prepared on a copy and only these four are
  // carried into the patch. One that is absent from the copy is written as null.
  Json fiscal = order;
  queueFiscalisation(services, sellerId, fiscal);
  for (const char* field :
       {"etims_sync_status", "etims_submission_id", "etims_attempts", "etims_last_error"}) {
    fields[field] = fiscal[field];
  }
  const std::string method = textField(merged, "method");
  fields["timeline"] = appendTimeline(
      order,
      timelineEvent("paid", method.empty() ? "Payment received" : "Payment received by " + method,
                    now, actor));
  auto stored =
      services.documents.patch(session, sellerId, "orders", textField(order, "_id"), fields);
  if (!stored) {
    throw notFound("Order not found");
  }
  return *stored;
}

}  // namespace kovrin::backend
