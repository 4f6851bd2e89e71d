/*
 * Buckets paid orders into one total per shop day and turns such totals into a JSON array, keeping
 * the oldest day first.
 */
#include "commerce/daily_sales.h"

#include "commerce/sale_facts.h"
#include "commerce/shop_calendar.h"

namespace kovrin::backend {

std::vector<money::Cents> dailySales(const std::vector<Json>& orders, long lastDay, int days,
                                     int offsetMinutes) {
  std::vector<money::Cents> totals(static_cast<std::size_t>(days), 0);
  const long firstDay = lastDay - days + 1;
  for (const Json& order : orders) {
    if (!isPaidSale(order)) {
      continue;
    }
    auto day = shopDayOf(textField(order, "created_at"), offsetMinutes);
    if (day && *day >= firstDay && *day <= lastDay) {
      // The offset from firstDay is the index: with lastDay 100 and days 30, firstDay is 71, so
      // day 100 goes to slot 29.
      totals[static_cast<std::size_t>(*day - firstDay)] += centsField(order, "total");
    }
  }
  return totals;
}

Json inShillings(const std::vector<money::Cents>& cents) {
  Json values = Json::array();
  for (money::Cents value : cents) {
    values.push_back(money::fromCents(value));
  }
  return values;
}

}  // namespace kovrin::backend
