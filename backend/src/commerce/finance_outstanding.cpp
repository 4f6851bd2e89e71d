/*
 * Builds the unpaid section of the finance report. Unpaid orders and open invoices are first
 * brought into one common shape and sorted by amount, largest first. A single pass over that list
 * then adds up the totals, credit sales, due state and age, and takes the first entries as the top
 * lists, which relies on the sort. Apart from the period credit figures, nothing here is limited
 * to the selected range.
 */
#include <algorithm>
#include <map>

#include "commerce/finance_report.h"
#include "commerce/sale_facts.h"
#include "commerce/shop_calendar.h"

namespace kovrin::backend {
namespace {

using money::Cents;

// An unpaid order or invoice as the outstanding list shows it.
struct Outstanding {
  // Ready-made JSON for the top lists; the fields below repeat what the sums need, so they need
  // not read it back.
  Json item;
  Cents amount = 0;
  long day = 0;
  // Set for invoices alone; orders carry no due date here and stay false.
  bool overdue = false;
  bool creditSale = false;  // goods already handed over
};

std::vector<Outstanding> outstanding(const ReportInputs& inputs) {
  std::vector<Outstanding> all;
  for (const Json& order : inputs.orders) {
    if (!isOutstanding(order) || !textField(order, "invoice_id").empty()) {
      continue;  // orders billed on an invoice count through the invoice
    }
    const std::string status = textField(order, "status");
    // Any one of these states marks the goods as handed over, which turns an unpaid order into a
    // credit sale.
    const bool handedOver = status == "delivered" || status == "fulfilled" ||
                            status == "completed" ||
                            textField(order, "fulfillment_status") == "fulfilled";
    Outstanding entry;
    entry.amount = centsField(order, "total");
    // An unreadable date becomes day 0, so the entry still counts in the totals.
    entry.day = shopDayOf(textField(order, "created_at"), inputs.offsetMinutes).value_or(0);
    entry.creditSale = handedOver;
    entry.item = {
        {"kind", "order"},
        {"id", order.value("_id", "")},
        {"number", order.value("order_number", "")},
        {"amount_cents", entry.amount},
        {"currency", order.value("currency", inputs.currency)},
        {"created_at", order.value("created_at", "")},
        {"customer", order.value("shipping_address", Json::object()).value("full_name", "")}};
    all.push_back(entry);
  }
  for (const Json& invoice : inputs.invoices) {
    const std::string status = textField(invoice, "stored_status");
    // Invoices in any other stored state add nothing to the balance.
    if (status != "sent" && status != "viewed") {
      continue;
    }
    Outstanding entry;
    entry.amount = centsField(invoice, "total");
    entry.day = shopDayOf(textField(invoice, "issue_date"), inputs.offsetMinutes).value_or(0);
    const std::string due = textField(invoice, "due_date");
    // This compares text, so both values need a format whose text order is time order. An invoice
    // without a due date is never overdue.
    entry.overdue = !due.empty() && due < inputs.now;
    entry.item = {{"kind", "invoice"},
                  {"id", invoice.value("_id", "")},
                  {"number", invoice.value("invoice_number", "")},
                  {"amount_cents", entry.amount},
                  {"currency", invoice.value("currency", inputs.currency)},
                  {"created_at", invoice.value("issue_date", "")},
                  {"customer", invoice.value("customer", Json::object()).value("name", "")}};
    all.push_back(entry);
  }
  std::sort(all.begin(), all.end(),
            [](const Outstanding& a, const Outstanding& b) { return a.amount > b.amount; });
  return all;
}

}  // namespace

Json unpaidBalances(const ReportInputs& inputs) {
  const std::vector<Outstanding> all = outstanding(inputs);
  const long today = shopDayOf(inputs.now, inputs.offsetMinutes).value_or(0);
  Cents total = 0;
  Cents credit = 0;
  long creditCount = 0;
  Cents periodCredit = 0;
  long periodCount = 0;
  Json periodTop = Json::array();
  Cents awaiting = 0;
  long awaitingCount = 0;
  Cents overdue = 0;
  long overdueCount = 0;
  std::map<std::string, Cents> aging = {{"0_30", 0}, {"31_60", 0}, {"60_plus", 0}};
  Json top = Json::array();
  for (const Outstanding& entry : all) {
    total += entry.amount;
    // Credit sales overlap the due split below: a delivered order of 5000 and an overdue invoice
    // of 3000 give total 8000, credit 5000, awaiting 5000 and overdue 3000.
    if (entry.creditSale) {
      credit += entry.amount;
      ++creditCount;
      if (inputs.selection.range.contains(entry.day)) {
        periodCredit += entry.amount;
        ++periodCount;
        // The list is sorted, so the first two matches are the largest of the period.
        if (periodTop.size() < 2) {
          periodTop.push_back(entry.item);
        }
      }
    }
    if (entry.overdue) {
      overdue += entry.amount;
      ++overdueCount;
    } else {
      awaiting += entry.amount;
      ++awaitingCount;
    }
    const long age = today - entry.day;
    // Both limits are inclusive: age 30 falls in 0_30, 31 and 60 in 31_60, and 61 in 60_plus.
    aging[age <= 30 ? "0_30" : age <= 60 ? "31_60" : "60_plus"] += entry.amount;
    if (top.size() < 10) {
      top.push_back(entry.item);
    }
  }
  Json buckets = Json::array();
  if (awaitingCount > 0) {
    buckets.push_back(
        {{"bucket", "awaiting_payment"}, {"count", awaitingCount}, {"amount_cents", awaiting}});
  }
  if (overdueCount > 0) {
    buckets.push_back({{"bucket", "overdue"}, {"count", overdueCount}, {"amount_cents", overdue}});
  }
  Json agingList = Json::array();
  // Aging lists its three buckets even at zero, unlike the due buckets above, which are left out
  // when empty.
  for (const char* bucket : {"0_30", "31_60", "60_plus"}) {
    agingList.push_back({{"bucket", bucket}, {"amount_cents", aging[bucket]}});
  }
  return {{"total_cents", total},
          {"total_count", static_cast<long>(all.size())},
          {"credit_sales", {{"count", creditCount}, {"total_cents", credit}}},
          {"period_credit_sales",
           {{"count", periodCount}, {"total_cents", periodCredit}, {"top_orders", periodTop}}},
          {"top_outstanding", top},
          {"buckets", buckets},
          {"aging", agingList}};
}

}  // namespace kovrin::backend
