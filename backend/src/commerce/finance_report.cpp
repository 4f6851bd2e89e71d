/*
 * Turns one set of orders and invoices into the finance report and into rows of text for export.
 * The report is put together from independent passes over the same orders: each works out an
 * order's shop day, drops those outside its range and adds up cents. The comparison period is cut
 * from that same list, so the inputs must hold the orders of both ranges. The summary decides for
 * itself which orders count, while the daily series, breakdowns, top products and export rows rely
 * on isPaidSale, so a change to isPaidSale may not reach the summary.
 */
#include "commerce/finance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/shop_calendar.h"

namespace kovrin::backend {
namespace {

using money::Cents;

struct Summary {
  Cents gross = 0;
  Cents discounts = 0;
  Cents refunds = 0;
  Cents shipping = 0;
  Cents tax = 0;
  Cents tips = 0;
  Cents buyerFees = 0;
  long orders = 0;
  long items = 0;
};

// Empty when the order has no readable date; callers must check before using the day, and they
// skip such orders.
std::optional<long> dayOf(const Json& order, int offset) {
  return shopDayOf(textField(order, "created_at"), offset);
}

// Prefers the stored item_count, cutting off any fraction. Without a numeric one it counts the
// entries in items, whatever their quantities, and gives 0 if items is not an array.
long itemsOf(const Json& order) {
  const Json count = order.value("item_count", Json());
  if (count.is_number()) {
    return static_cast<long>(count.get<double>());
  }
  const Json items = order.value("items", Json::array());
  return items.is_array() ? static_cast<long>(items.size()) : 0;
}

Summary summarise(const std::vector<Json>& orders, const DayRange& range, int offset) {
  Summary summary;
  for (const Json& order : orders) {
    auto day = dayOf(order, offset);
    if (!day || !range.contains(*day)) {
      continue;
    }
    // Every order that was paid counts in gross; those given back since count as refunds.
    const std::string payment = paymentStatusOf(order);
    // Refunded orders have to pass this test, or the refund below would never be recorded against
    // their gross.
    if ((payment != "paid" && payment != "refunded") || textField(order, "status") == "draft") {
      continue;
    }
    // The refund is the whole order total; the order also stays in gross and in the order count.
    if (isRefunded(order) || isCancelled(order)) {
      summary.refunds += centsField(order, "total");
    }
    // Gross is before discounts, so that discounts show what they cost.
    summary.gross += centsField(order, "total") + centsField(order, "discount");
    summary.discounts += centsField(order, "discount");
    summary.shipping += centsField(order, "shipping_cost");
    summary.tax += centsField(order, "tax");
    summary.tips += centsField(order, "tip");
    summary.buyerFees += centsField(order, "service_fee");
    summary.orders += 1;
    summary.items += itemsOf(order);
  }
  return summary;
}

// Derives net and take-home from the raw sums. An order with total 900 and discount 100 adds 1000
// to gross, so net is 1000 - 100 = 900; once refunded, another 900 comes off and net is 0. The
// average is taken after discounts but before refunds, drops fractions of a cent, and is 0 without
// orders.
Json summaryJson(const Summary& s) {
  const Cents net = s.gross - s.discounts - s.refunds;
  // Gateway fees are what M-Pesa and the card provider keep: the fee the buyer paid.
  return {{"gross_sales_cents", s.gross},
          {"orders", s.orders},
          {"orders_count", s.orders},
          {"avg_order_value_cents", s.orders > 0 ? (s.gross - s.discounts) / s.orders : 0},
          {"items_sold", s.items},
          {"discounts_cents", s.discounts},
          {"refunds_cents", s.refunds},
          {"net_sales_cents", net},
          {"shipping_cents", s.shipping},
          {"tax_cents", s.tax},
          {"tips_cents", s.tips},
          {"fees_cents", 0},
          {"fees_estimated_cents", 0},
          {"gateway_fees_cents", s.buyerFees},
          {"gateway_fees_incomplete_orders", 0},
          {"fees_incomplete_orders", 0},
          {"buyer_fees_cents", s.buyerFees},
          {"take_home_cents", net - s.buyerFees}};
}

Json changePct(Cents now, Cents before) {
  // No percentage exists against zero, so the answer is null rather than a number.
  if (before == 0) {
    return nullptr;
  }
  // Scaling by 1000 before rounding and dividing by 10 after keeps one decimal: from 300 to 1000
  // gives 2333.3, rounded to 2333, so 233.3.
  return std::round(static_cast<double>(now - before) * 1000.0 / static_cast<double>(before)) /
         10.0;
}

struct Group {
  long orders = 0;
  long items = 0;
  Cents revenue = 0;
};

// Sums the paid sales of one range under the label that key returns for each order.
template <typename Key>
std::map<std::string, Group> groupBy(const std::vector<Json>& orders, const DayRange& range,
                                     int offset, Key key) {
  std::map<std::string, Group> groups;
  for (const Json& order : orders) {
    auto day = dayOf(order, offset);
    if (!day || !range.contains(*day) || !isPaidSale(order)) {
      continue;
    }
    // The first order with a label creates its zeroed group.
    Group& group = groups[key(order)];
    group.orders += 1;
    group.items += itemsOf(order);
    group.revenue += centsField(order, "total");
  }
  return groups;
}

// Lists the groups of the selected range by falling revenue, with name as the JSON field that
// holds the label. A label seen in the comparison range alone gets no row.
template <typename Key>
Json breakdown(const ReportInputs& inputs, const char* name, Key key) {
  const auto now = groupBy(inputs.orders, inputs.selection.range, inputs.offsetMinutes, key);
  std::map<std::string, Group> before;
  if (inputs.selection.compare) {
    before = groupBy(inputs.orders, *inputs.selection.compare, inputs.offsetMinutes, key);
  }
  // A map cannot be sorted by value, so its entries are copied to a vector first.
  std::vector<std::pair<std::string, Group>> rows(now.begin(), now.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.second.revenue > b.second.revenue; });
  Json list = Json::array();
  for (const auto& [label, group] : rows) {
    Json row = {{name, label},
                {"orders", group.orders},
                {"items", group.items},
                {"revenue_cents", group.revenue}};
    if (inputs.selection.compare) {
      // A label missing from the earlier range counts as 0 there, which changePct turns into null.
      auto earlier = before.find(label);
      row["change_pct"] =
          changePct(group.revenue, earlier == before.end() ? 0 : earlier->second.revenue);
    }
    list.push_back(row);
  }
  return list;
}

Json topProducts(const ReportInputs& inputs) {
  struct Product {
    std::string title;
    long quantity = 0;
    Cents revenue = 0;
  };
  std::map<std::string, Product> products;
  for (const Json& order : inputs.orders) {
    auto day = dayOf(order, inputs.offsetMinutes);
    if (!day || !inputs.selection.range.contains(*day) || !isPaidSale(order)) {
      continue;
    }
    for (const Json& item : order.value("items", Json::array())) {
      // Items without a product id are grouped by title instead; the prefix keeps such keys
      // recognisable when the rows are written.
      const std::string id = textField(item, "product_id").empty()
                                 ? "title:" + textField(item, "title")
                                 : textField(item, "product_id");
      Product& product = products[id];
      // The title of the last item read wins, so a renamed product still makes one row.
      product.title = textField(item, "title");
      product.quantity += static_cast<long>(numberField(item, "quantity"));
      // Revenue here is per item, after the item's own discount; shipping and other order-level
      // amounts are not added.
      product.revenue += centsField(item, "subtotal") - centsField(item, "discount");
    }
  }
  std::vector<std::pair<std::string, Product>> rows(products.begin(), products.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.second.revenue > b.second.revenue; });
  Json list = Json::array();
  for (std::size_t i = 0; i < rows.size() && i < 10; ++i) {
    const auto& [id, product] = rows[i];
    // A key made from a title is no product id, so the row carries null instead.
    list.push_back({{"product_id", id.rfind("title:", 0) == 0 ? Json() : Json(id)},
                    {"title", product.title},
                    {"quantity", product.quantity},
                    {"revenue_cents", product.revenue}});
  }
  return list;
}

// Gives a point for each hour of a one-day range and otherwise one for each day, zeros included,
// so a chart has no gaps.
Json dailyJson(const ReportInputs& inputs) {
  const DayRange& range = inputs.selection.range;
  Json daily = Json::array();
  if (range.length() == 1) {
    std::vector<Cents> hours(24, 0);
    for (const Json& order : inputs.orders) {
      auto day = dayOf(order, inputs.offsetMinutes);
      if (day && *day == range.first && isPaidSale(order)) {
        // The slot is the shop's local hour, which must lie between 0 and 23 to stay inside the
        // vector.
        hours[static_cast<std::size_t>(shopHourOf(
            textField(order, "created_at"), inputs.offsetMinutes))] += centsField(order, "total");
      }
    }
    for (int hour = 0; hour < 24; ++hour) {
      char label[8];
      // Hour 9 becomes T09:00, appended to the day text.
      std::snprintf(label, sizeof label, "T%02d:00", hour);
      daily.push_back({{"date", dayText(range.first) + label},
                       {"total_cents", hours[static_cast<std::size_t>(hour)]}});
    }
    return daily;
  }
  std::vector<Cents> days(static_cast<std::size_t>(range.length()), 0);
  for (const Json& order : inputs.orders) {
    auto day = dayOf(order, inputs.offsetMinutes);
    if (day && range.contains(*day) && isPaidSale(order)) {
      // The range check above keeps this index between 0 and length - 1.
      days[static_cast<std::size_t>(*day - range.first)] += centsField(order, "total");
    }
  }
  for (long day = range.first; day <= range.last; ++day) {
    daily.push_back({{"date", dayText(day)},
                     {"total_cents", days[static_cast<std::size_t>(day - range.first)]}});
  }
  return daily;
}

}  // namespace

// The earliest and latest sale times come from all the orders passed in, not just the selected
// range, and are null when there is no paid sale.
Json financeReport(const ReportInputs& inputs) {
  const ReportSelection& selection = inputs.selection;
  std::string earliest;
  std::string latest;
  for (const Json& order : inputs.orders) {
    if (!isPaidSale(order)) {
      continue;
    }
    const std::string at = textField(order, "created_at");
    // Empty text sorts before any other, so the first order needs its own test here; latest needs
    // none.
    if (earliest.empty() || at < earliest) {
      earliest = at;
    }
    if (at > latest) {
      latest = at;
    }
  }
  Json report = {
      {"currency", inputs.currency},
      {"range_label", selection.range.label},
      {"start", dayText(selection.range.first)},
      {"end", dayText(selection.range.last)},
      {"granularity", selection.range.length() == 1 ? "hour" : "day"},
      {"earliest_order_at", earliest.empty() ? Json() : Json(earliest)},
      {"last_order_at", latest.empty() ? Json() : Json(latest)},
      {"summary", summaryJson(summarise(inputs.orders, selection.range, inputs.offsetMinutes))},
      {"daily", dailyJson(inputs)},
      {"by_location", breakdown(inputs, "name", [](const Json& o) { return saleLocation(o); })},
      {"by_payment", breakdown(inputs, "method", [](const Json& o) { return saleMethod(o); })},
      {"by_channel", breakdown(inputs, "channel", [](const Json& o) { return saleChannel(o); })},
      {"top_products", topProducts(inputs)},
      {"unpaid", unpaidBalances(inputs)},
      {"compare", selection.compareKind}};
  // The comparison key is present only when a second range was chosen.
  if (selection.compare) {
    report["comparison"] = {{"range_label", selection.compare->label},
                            {"start", dayText(selection.compare->first)},
                            {"end", dayText(selection.compare->last)},
                            {"summary", summaryJson(summarise(inputs.orders, *selection.compare,
                                                              inputs.offsetMinutes))}};
  }
  return report;
}

// The header row comes first, even without sales, and the cells below must keep its column order.
std::vector<std::vector<std::string>> reportRows(const ReportInputs& inputs) {
  std::vector<std::vector<std::string>> rows = {{"Date", "Order", "Channel", "Payment method",
                                                 "Location", "Items", "Subtotal", "Discount",
                                                 "Shipping", "Tax", "Fees", "Total", "Currency"}};
  for (const Json& order : inputs.orders) {
    auto day = dayOf(order, inputs.offsetMinutes);
    if (!day || !inputs.selection.range.contains(*day) || !isPaidSale(order)) {
      continue;
    }
    rows.push_back(
        {textField(order, "created_at"), textField(order, "order_number"), saleChannel(order),
         saleMethod(order), saleLocation(order), std::to_string(itemsOf(order)),
         money::centsToDecimal(centsField(order, "subtotal")),
         money::centsToDecimal(centsField(order, "discount")),
         money::centsToDecimal(centsField(order, "shipping_cost")),
         money::centsToDecimal(centsField(order, "tax")),
         money::centsToDecimal(centsField(order, "service_fee")),
         money::centsToDecimal(centsField(order, "total")),
         textField(order, "currency").empty() ? inputs.currency : textField(order, "currency")});
  }
  return rows;
}

}  // namespace kovrin::backend
