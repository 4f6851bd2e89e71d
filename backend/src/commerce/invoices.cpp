/*
 * Holds the invoice state changes that come from payment and viewing, plus the status worked out
 * for display. "overdue" is set only on the returned copy, while the stored state moves from sent
 * to viewed or paid through patches. Each patch also writes the extended history.
 */
#include "commerce/invoices.h"

#include <cmath>

#include "commerce/money.h"
#include "commerce/notifications.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "http/http_error.h"

namespace kovrin::backend {
namespace {

// Returns the history with one entry added and leaves the invoice as it was. An events value that
// is not a list is replaced by an empty one, as push_back needs an array.
Json withEvent(const Json& invoice, const std::string& action, const std::string& note,
               const std::string& at) {
  Json events = invoice.value("events", Json::array());
  if (!events.is_array()) {
    events = Json::array();
  }
  events.push_back({{"action", action}, {"note", note}, {"timestamp", at}});
  return events;
}

}  // namespace

// Works on its own copy, so the extra display fields stay out of the caller's document. Any
// days_overdue already there is dropped first, so an old count cannot show on an invoice that is
// no longer late.
Json invoiceForDisplay(Json invoice, const std::string& now) {
  const std::string stored = textField(invoice, "stored_status");
  invoice["status"] = stored.empty() ? "draft" : stored;
  invoice.erase("days_overdue");
  const std::string due = textField(invoice, "due_date");
  // Compares the times as text, which gives the right order only while both use the same ISO
  // layout.
  if ((stored == "sent" || stored == "viewed") && !due.empty() && due < now) {
    invoice["status"] = "overdue";
    auto dueAt = parseIsoTime(due);
    auto nowAt = parseIsoTime(now);
    if (dueAt && nowAt) {
      // Counts full days: 60 hours late gives 2, and less than 24 hours gives 0.
      invoice["days_overdue"] = static_cast<long>(
          std::chrono::duration_cast<std::chrono::hours>(*nowAt - *dueAt).count() / 24);
    }
  }
  return invoice;
}

Json payInvoice(Services& services, Session& session, const std::string& sellerId,
                const Json& invoice, const std::string& action, const std::string& actor) {
  const std::string stored = textField(invoice, "stored_status");
  const std::string number = textField(invoice, "invoice_number");
  if (stored != "sent" && stored != "viewed") {
    throw conflict("Invoice " + number + " is " + (stored.empty() ? "a draft" : stored) +
                   "; only sent invoices can be paid");
  }
  const std::string now = isoTime(services.clock.now());
  // Settles the billed orders before the invoice itself. Ids that are not text and orders not
  // found are passed over, and so are paid or cancelled orders, which keeps an order from being
  // marked paid twice.
  for (const auto& id : invoice.value("linked_order_ids", Json::array())) {
    if (!id.is_string()) {
      continue;
    }
    auto order = services.documents.find(session, sellerId, "orders", id.get<std::string>());
    if (order && paymentStatusOf(*order) != "paid" && !isCancelled(*order)) {
      markOrderPaid(services, session, sellerId, *order,
                    {{"method", "invoice"}, {"invoice_id", invoice["_id"]}}, actor);
    }
  }
  auto paid = services.documents.patch(session, sellerId, "invoices", textField(invoice, "_id"),
                                       {{"stored_status", "paid"},
                                        {"paid_at", now},
                                        {"events", withEvent(invoice, action, actor, now)}});
  // Only an online payment notifies the seller; "marked_paid" is the seller's own action.
  if (action == "paid") {
    addNotification(
        services, session, sellerId,
        {"invoice_paid", "payout", "Invoice " + number + " paid",
         money::formatMoney(centsField(invoice, "total"), textField(invoice, "currency").empty()
                                                              ? "KES"
                                                              : textField(invoice, "currency")) +
             " from " + textField(invoice.value("customer", Json::object()), "name"),
         "normal", "", "/(app)/tools/invoices/" + textField(invoice, "_id")});
  }
  return invoiceForDisplay(*paid, now);
}

// Acts only on the step from sent to viewed. A second visit finds "viewed" and returns, and a
// visit after payment cannot undo the paid state.
void noteInvoiceViewed(Services& services, Session& session, const std::string& sellerId,
                       const std::string& invoiceId) {
  auto invoice = services.documents.find(session, sellerId, "invoices", invoiceId);
  if (!invoice || textField(*invoice, "stored_status") != "sent") {
    return;
  }
  const std::string now = isoTime(services.clock.now());
  services.documents.patch(session, sellerId, "invoices", invoiceId,
                           {{"stored_status", "viewed"},
                            {"viewed_at", now},
                            {"events", withEvent(*invoice, "viewed", "", now)}});
}

}  // namespace kovrin::backend
