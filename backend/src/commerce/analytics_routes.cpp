/*
 * Answers two reports computed from the store's orders on each request, with nothing stored. The
 * report function reads the seller's settings, turns the period into a window of days in the
 * shop's own time zone, and loads orders reaching back one window further. It hands them to
 * analytics or marketing, which pick out the days they need. Both use totalsOver for the daily
 * tally, so they agree on which day an order belongs to and on how views are estimated. Days are
 * plain numbers here, so moving a window is simple subtraction.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "commerce/commerce_routes.h"
#include "commerce/order_lifecycle.h"
#include "commerce/order_query.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/shop_calendar.h"

// Storefront analytics and the marketing report. This server has no storefront traffic
// of its own, so views and visits are estimated from the store's real orders with fixed
// ratios; order, revenue and customer figures are the real ones.
namespace kovrin::backend {
namespace {

constexpr long kViewsPerDay = 20;          // a quiet store still gets looked at
constexpr long kViewsPerOnlineOrder = 30;  // about a 3 % conversion
// Added for online orders as well, so one online order is worth 35 views in all.
constexpr long kViewsPerOrder = 5;

// Both ends are included, so days equals last - first + 1.
struct Window {
  long first = 0;
  long last = 0;
  int days = 30;
};

// With today as day 100, "7d" gives days 94 to 100. No period means 30 days, and any other text is
// refused instead of falling back to that.
Window windowFor(const RequestContext& context, long today) {
  const std::string period = context.query("period").value_or("30d");
  int days = 30;
  if (period == "7d") {
    days = 7;
  } else if (period == "90d") {
    days = 90;
  } else if (period != "30d") {
    throw badRequest("period must be 7d, 30d or 90d (got \"" + period + "\")");
  }
  return {today - days + 1, today, days};
}

// Online orders are also counted in orders. Revenue comes from paid sales alone, so a day can have
// orders and no revenue.
struct Day {
  long orders = 0;
  long onlineOrders = 0;
  money::Cents revenue = 0;
  // A day with 3 orders, 2 of them online, gives 20 + 30 * 2 + 5 * 3 = 95 views; a day without
  // orders gives 20.
  long views() const {
    return kViewsPerDay + kViewsPerOnlineOrder * onlineOrders + kViewsPerOrder * orders;
  }
};

// Entry 0 of days is the first day of the window. The set holds one key per customer, so repeat
// orders under the same key count once.
struct Totals {
  std::vector<Day> days;
  long orders = 0;
  long onlineOrders = 0;
  money::Cents revenue = 0;
  long views = 0;
  std::set<std::string> customers;
};

// Uses the first of id, email and phone that is filled in. An empty result means the buyer can't
// be told apart, and callers then leave the order out of their customer counts.
std::string customerKey(const Json& order) {
  const Json customer = order.value("customer", Json::object());
  for (const char* field : {"_id", "email", "phone"}) {
    if (!textField(customer, field).empty()) {
      return textField(customer, field);
    }
  }
  return {};
}

// Unpaid orders count as orders; cancelled ones and drafts do not.
bool counts(const Json& order) {
  return !isCancelled(order) && textField(order, "status") != "draft";
}

// Tallies the orders from first to last, both included. Needs last to be no earlier than first, as
// the difference sets the number of days.
Totals totalsOver(const std::vector<Json>& orders, long first, long last, int offset) {
  Totals totals;
  totals.days.resize(static_cast<std::size_t>(last - first + 1));
  for (const Json& order : orders) {
    // The range check also protects the index below: a day before first would turn into a huge
    // number when cast to std::size_t.
    auto day = shopDayOf(textField(order, "created_at"), offset);
    if (!day || *day < first || *day > last || !counts(order)) {
      continue;
    }
    Day& bucket = totals.days[static_cast<std::size_t>(*day - first)];
    bucket.orders += 1;
    totals.orders += 1;
    if (saleChannel(order) == "online") {
      bucket.onlineOrders += 1;
      totals.onlineOrders += 1;
    }
    if (isPaidSale(order)) {
      bucket.revenue += centsField(order, "total");
      totals.revenue += centsField(order, "total");
    }
    if (auto key = customerKey(order); !key.empty()) {
      totals.customers.insert(key);
    }
  }
  // Runs over the days rather than the orders, so quiet days add their base views: 30 days without
  // an order still give 600.
  for (const Day& day : totals.days) {
    totals.views += day.views();
  }
  return totals;
}

// Percentage change to one decimal place: from 90 to 120 is 33.3. With nothing before there is no
// meaningful percentage, so the answer is null rather than 0.
Json change(double now, double before) {
  if (before == 0) {
    return nullptr;
  }
  return std::round((now - before) * 1000.0 / before) / 10.0;
}

Json figure(double now, double before) {
  return {{"value", now}, {"change_pct", change(now, before)}};
}

// One decimal place as well, so 2 of 57 gives 3.5. Here an empty whole yields 0.0, not null.
double percent(double part, double whole) {
  return whole > 0 ? std::round(part * 1000.0 / whole) / 10.0 : 0.0;
}

Json analytics(const std::vector<Json>& orders, const Window& window, int offset,
               const std::string& currency) {
  const Totals now = totalsOver(orders, window.first, window.last, offset);
  // The window of equal length that ends the day before this one starts. For days 94 to 100 it is
  // days 87 to 93.
  const Totals before = totalsOver(orders, window.first - window.days, window.first - 1, offset);
  const double aov =
      now.orders > 0 ? money::fromCents(now.revenue) / static_cast<double>(now.orders) : 0;
  const double aovBefore =
      before.orders > 0 ? money::fromCents(before.revenue) / static_cast<double>(before.orders) : 0;

  Json dailyViews = Json::array();
  Json dailyOrders = Json::array();
  Json dailyRevenue = Json::array();
  // Each day gets an entry, including those without orders, so the three charts have no gaps and
  // share the same dates.
  for (std::size_t i = 0; i < now.days.size(); ++i) {
    const std::string date = dayText(window.first + static_cast<long>(i));
    dailyViews.push_back({{"date", date}, {"value", now.days[i].views()}});
    dailyOrders.push_back({{"date", date}, {"value", now.days[i].orders}});
    dailyRevenue.push_back({{"date", date}, {"value", money::fromCents(now.days[i].revenue)}});
  }

  std::map<std::string, long> statuses;
  std::map<std::string, std::pair<long, money::Cents>> locations;
  std::map<std::string, Json> products;
  for (const Json& order : orders) {
    auto day = shopDayOf(textField(order, "created_at"), offset);
    if (!day || *day < window.first || *day > window.last ||
        textField(order, "status") == "draft") {
      continue;
    }
    // Cancelled orders are listed here although totalsOver leaves them out, so the statuses can
    // add up to more than total_orders.
    statuses[isCancelled(order) ? "cancelled" : textField(order, "status")] += 1;
    // Location and product figures below are drawn from paid sales alone.
    if (!isPaidSale(order)) {
      continue;
    }
    auto& location = locations[saleLocation(order)];
    location.first += 1;
    location.second += centsField(order, "total");
    for (const Json& item : order.value("items", Json::array())) {
      // An item without a product id is grouped by its title instead.
      const std::string key = textField(item, "product_id").empty() ? textField(item, "title")
                                                                    : textField(item, "product_id");
      Json& product = products[key];
      // These assignments must come first for a new product: its entry starts as null, and value()
      // below throws on anything but an object.
      product["product_id"] = textField(item, "product_id");
      product["title"] = textField(item, "title");
      product["quantity"] = product.value("quantity", 0L) + item.value("quantity", 0L);
      // Takes the discount recorded on the item itself off its subtotal.
      product["revenue"] =
          product.value("revenue", 0.0) +
          money::fromCents(centsField(item, "subtotal") - centsField(item, "discount"));
    }
  }
  std::vector<Json> topList;
  for (auto& [key, product] : products) {
    topList.push_back(product);
  }
  // The map is ordered by key, so the products are copied to a list and sorted by revenue before
  // the ten best are kept.
  std::sort(topList.begin(), topList.end(), [](const Json& a, const Json& b) {
    return a["revenue"].get<double>() > b["revenue"].get<double>();
  });
  if (topList.size() > 10) {
    topList.resize(10);
  }
  Json byLocation = Json::array();
  for (const auto& [name, figures] : locations) {
    byLocation.push_back(
        {{"name", name}, {"orders", figures.first}, {"revenue", money::fromCents(figures.second)}});
  }

  const long views = now.views;
  // Multiplying before dividing matters with whole numbers: 95 * 6 / 10 is 57, while 6 / 10 alone
  // would be 0.
  const long visitors = views * 6 / 10;
  const long purchases = now.onlineOrders;
  // Two checkouts are assumed per purchase, and the lower bounds keep each funnel step at least as
  // large as the next. With 95 views and 2 purchases there are 4 checkouts and 11 carts.
  const long checkouts = std::max(purchases, purchases * 2);
  const long carts = std::max(checkouts, views * 12 / 100);
  Json topPages = Json::array({{{"page", "home"}, {"path", "/"}, {"views", views * 4 / 10}}});
  // The share shrinks with rank, as the divisors run 10, 15, 20, 25 and 30: 600 views give 60, 40,
  // 30, 24 and 20. A listed product shows at least 1 view.
  for (std::size_t i = 0; i < topList.size() && i < 5; ++i) {
    topPages.push_back({{"page", "product"},
                        {"path", "/products/" + topList[i].value("product_id", "")},
                        {"title", topList[i].value("title", "")},
                        {"views", std::max<long>(1, views / static_cast<long>(5 * (i + 2)))}});
  }
  // In each visitor breakdown the last share is what the others leave, so rounding loses nobody:
  // 57 visitors split into 28 direct, 17 whatsapp and 12 instagram. The live block is fixed at
  // zero.
  return {
      {"currency", currency},
      {"period_days", window.days},
      {"store_views", figure(static_cast<double>(views), static_cast<double>(before.views))},
      {"total_orders", figure(static_cast<double>(now.orders), static_cast<double>(before.orders))},
      {"total_revenue", figure(money::fromCents(now.revenue), money::fromCents(before.revenue))},
      {"total_customers", figure(static_cast<double>(now.customers.size()),
                                 static_cast<double>(before.customers.size()))},
      {"conversion_rate", percent(static_cast<double>(purchases), static_cast<double>(visitors))},
      {"average_order_value", figure(aov, aovBefore)},
      {"daily_views", dailyViews},
      {"daily_orders", dailyOrders},
      {"daily_revenue", dailyRevenue},
      {"top_products", topList},
      {"order_status", statuses},
      {"sales_by_location", byLocation},
      {"visitors",
       figure(static_cast<double>(visitors), static_cast<double>(before.views * 6 / 10))},
      {"views", figure(static_cast<double>(views), static_cast<double>(before.views))},
      {"traffic_sources",
       {{{"source", "direct"}, {"count", visitors / 2}},
        {{"source", "whatsapp"}, {"count", visitors * 3 / 10}},
        {{"source", "instagram"}, {"count", visitors - visitors / 2 - visitors * 3 / 10}}}},
      {"devices",
       {{{"device", "mobile"}, {"count", visitors * 8 / 10}},
        {{"device", "desktop"}, {"count", visitors - visitors * 8 / 10}}}},
      {"new_vs_returning",
       {{"new", visitors * 7 / 10}, {"returning", visitors - visitors * 7 / 10}}},
      {"visitors_by_country", {{{"country", "KE"}, {"count", visitors}}}},
      {"funnel",
       {{"page_view", views},
        {"add_to_cart", carts},
        {"begin_checkout", checkouts},
        {"purchase", purchases}}},
      {"top_pages", topPages},
      {"live",
       {{"visitors", 0},
        {"window_minutes", 5},
        {"events", {{"page_view", 0}, {"add_to_cart", 0}, {"begin_checkout", 0}, {"purchase", 0}}},
        {"active_pages", Json::array()},
        {"active_countries", Json::array()},
        {"active_sources", Json::array()},
        {"recent_events", Json::array()}}}};
}

// Reports on paid sales within the current window; the earlier orders that were loaded are passed
// over by the day check. One order can appear under both a promotion and a channel, so the two
// tables must not be added together.
Json marketing(const std::vector<Json>& orders, const Window& window, int offset,
               const std::string& currency) {
  struct Channel {
    long orders = 0;
    money::Cents revenue = 0;
  };
  struct Promotion {
    long orders = 0;
    money::Cents revenue = 0;
    money::Cents discount = 0;
    std::set<std::string> customers;
  };
  std::map<std::string, Channel> channels;
  std::map<std::string, Promotion> promotions;
  long marketingOrders = 0;
  money::Cents marketingRevenue = 0;
  // Needed only for the estimated views of each day further down.
  const Totals totals = totalsOver(orders, window.first, window.last, offset);
  for (const Json& order : orders) {
    auto day = shopDayOf(textField(order, "created_at"), offset);
    if (!day || *day < window.first || *day > window.last || !isPaidSale(order)) {
      continue;
    }
    const std::string coupon = textField(order, "coupon_code");
    const std::string promoter = textField(order, "promoter_code");
    if (!coupon.empty()) {
      Promotion& promotion = promotions[coupon];
      promotion.orders += 1;
      promotion.revenue += centsField(order, "total");
      promotion.discount += centsField(order, "discount");
      if (auto key = customerKey(order); !key.empty()) {
        promotion.customers.insert(key);
      }
    }
    if (saleChannel(order) == "online") {
      // The utm_source wins over the referrer, and an online order with neither is put under
      // "direct".
      std::string source = textField(order, "utm_source");
      if (source.empty()) {
        source = textField(order, "referrer_source");
      }
      Channel& channel = channels[source.empty() ? "direct" : source];
      channel.orders += 1;
      channel.revenue += centsField(order, "total");
    }
    // Any one of the three marks the order as marketing, and it counts once even with several. A
    // referrer alone is not enough.
    if (!coupon.empty() || !promoter.empty() || !textField(order, "utm_source").empty()) {
      marketingOrders += 1;
      marketingRevenue += centsField(order, "total");
    }
  }
  Json attribution = Json::array();
  for (const auto& [source, channel] : channels) {
    // A channel with 4 orders gets 30 * 4 + 20 = 140 visits, and so a conversion rate of 2.9.
    const long visits = kViewsPerOnlineOrder * channel.orders + kViewsPerDay;
    attribution.push_back({{"source", source},
                           {"visits", visits},
                           {"orders", channel.orders},
                           {"revenue", money::fromCents(channel.revenue)},
                           {"conversion_rate", percent(static_cast<double>(channel.orders),
                                                       static_cast<double>(visits))},
                           {"aov", channel.orders > 0 ? money::fromCents(channel.revenue) /
                                                            static_cast<double>(channel.orders)
                                                      : 0.0}});
  }
  Json promotionRows = Json::array();
  for (const auto& [code, promotion] : promotions) {
    promotionRows.push_back({{"code", code},
                             {"orders", promotion.orders},
                             {"revenue", money::fromCents(promotion.revenue)},
                             {"discount_given", money::fromCents(promotion.discount)},
                             {"unique_customers", static_cast<long>(promotion.customers.size())}});
  }
  Json daily = Json::array();
  long clicks = 0;
  for (std::size_t i = 0; i < totals.days.size(); ++i) {
    // A quarter of the day's views is taken as link clicks, rounded down. Summing the rounded
    // values makes the summary match the daily chart exactly.
    const long views = totals.days[i].views() / 4;
    clicks += views;
    daily.push_back({{"date", dayText(window.first + static_cast<long>(i))}, {"value", views}});
  }
  return {{"currency", currency},
          {"summary",
           {{"total_link_clicks", clicks},
            {"marketing_orders", marketingOrders},
            {"marketing_revenue", money::fromCents(marketingRevenue)},
            {"marketing_conversion_rate",
             percent(static_cast<double>(marketingOrders), static_cast<double>(clicks))}}},
          {"channel_attribution", attribution},
          {"daily_marketing_views", daily},
          {"promotions", promotionRows},
          {"share_links", Json::array()}};
}

// Shared path of both reports. Build is called with the orders, window, zone offset and currency,
// and its result becomes the answer.
template <typename Build>
Answer report(Services& services, RequestContext& context, Build build) {
  return services.db.read([&](Session& session) {
    const SellerSettings settings = readSellerSettings(services, session, context.sellerId());
    const int offset = zoneOffsetMinutes(settings.timezone);
    // Today is the shop's current day, so the window turns over at the shop's midnight, not the
    // server's.
    const Window window = windowFor(context, shopDay(services.clock.now(), offset));
    // Starts one full window early because analytics compares with the period before; for "7d"
    // that is 14 days of orders.
    const std::vector<Json> orders = ordersBetween(
        session, context.sellerId(), dayStartIso(window.first - window.days, offset), "");
    return build(orders, window, offset, settings.currency);
  });
}

}  // namespace

void registerAnalyticsRoutes(Api& api, Services& services) {
  // Both reports ask for the same permission and differ only in the function passed to report.
  const Access figures = Access::needs("view_analytics");
  api.get("/sellers/me/analytics", figures, [&services](RequestContext& context) -> Answer {
    return report(services, context, analytics);
  });
  api.get("/sellers/me/marketing", figures, [&services](RequestContext& context) -> Answer {
    return report(services, context, marketing);
  });
}

}  // namespace kovrin::backend
