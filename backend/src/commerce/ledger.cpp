/*
 * Derives ledger entries from the orders themselves, with no stored ledger behind them. Each paid
 * order gives a sale, possibly a fee and possibly a refund, after which the list is filtered by
 * type and sorted newest first.
 */
#include "commerce/ledger.h"

#include <algorithm>
#include <map>

#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"

namespace kovrin::backend {
namespace {

// An order yields at most one entry of each type, so the type joined to the order's id is unique.
// Amounts are signed cents: fees and refunds are passed in as negatives.
Json entry(const Json& order, const std::string& type, money::Cents amount,
           const std::string& description, const std::string& date) {
  const std::string id = textField(order, "_id");
  return {{"_id", type + "-" + id},
          {"type", type},
          {"amount_cents", amount},
          {"currency", textField(order, "currency").empty() ? "KES" : textField(order, "currency")},
          {"description", description},
          {"date", date},
          {"created_at", date},
          {"order_id", id},
          {"order_number", textField(order, "order_number")},
          {"method", saleMethod(order)}};
}

}  // namespace

std::vector<Json> ledgerEntries(const std::vector<Json>& orders, const std::string& type) {
  static const std::map<std::string, std::string> kMethods = {
      {"mpesa", "M-Pesa"}, {"card", "Card"}, {"cash", "Cash"}, {"other", "Other"}};
  std::vector<Json> entries;
  for (const Json& order : orders) {
    const Json payment = order.value("payment", Json::object());
    // A refunded order still counts as once paid, so its sale stays in the ledger beside the
    // refund. Unpaid orders and drafts give no entries.
    const bool wasPaid = paymentStatusOf(order) == "paid" || isRefunded(order);
    if (!wasPaid || textField(order, "status") == "draft") {
      continue;
    }
    const std::string number = textField(order, "order_number");
    const std::string paidAt = textField(payment, "paid_at").empty()
                                   ? textField(order, "created_at")
                                   : textField(payment, "paid_at");
    const money::Cents total = centsField(order, "total");
    const std::string method = saleMethod(order);
    // at() throws for a key not in the map, so a new method returned by saleMethod needs an entry
    // in kMethods.
    entries.push_back(
        entry(order, "sale", total, "Sale " + number + " · " + kMethods.at(method), paidAt));
    const money::Cents fee = centsField(order, "service_fee");
    if (fee > 0 && (method == "mpesa" || method == "card")) {
      entries.push_back(
          entry(order, "fee", -fee, kMethods.at(method) + " fee on " + number, paidAt));
    }
    // The refund reverses the full total and leaves the fee in place: a sale of 10000 with a fee
    // of 300 nets -300 after the refund.
    if (isCancelled(order) || isRefunded(order)) {
      const std::string at = textField(order, "cancelled_at").empty()
                                 ? textField(order, "updated_at")
                                 : textField(order, "cancelled_at");
      entries.push_back(entry(order, "refund", -total, "Refund of " + number, at));
    }
  }
  if (!type.empty() && type != "all") {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Json& e) { return e["type"] != type; }),
                  entries.end());
  }
  // Dates are compared as text, so they must share one ISO layout. The stable sort keeps entries
  // with equal dates in the order they were added, sale before fee.
  std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
    return a["date"].get<std::string>() > b["date"].get<std::string>();
  });
  return entries;
}

}  // namespace kovrin::backend
