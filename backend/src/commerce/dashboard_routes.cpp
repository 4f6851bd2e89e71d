/*
 * Answers the home screen with one JSON object, built in a single read session from product
 * counts, order lists and paid sales. The product counts and the flags go out to any signed-in
 * caller; two permissions then decide on the order block and the sales block. The sales come from
 * one load of 30 days of orders, which dailySales turns into daily totals whose tail is summed for
 * today, the week and the month.
 */
#include <numeric>

#include "catalogue/product_query.h"
#include "commerce/commerce_routes.h"
#include "commerce/daily_sales.h"
#include "commerce/order_query.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/shop_calendar.h"

namespace kovrin::backend {
namespace {

// One statement serves both counts. Bound as 0, the flag makes `? = 0` true, so the count takes
// products of any status; bound as 1, the status and stock conditions decide.
long countProducts(Session& session, const std::string& sellerId, bool lowStockOnly) {
  // Low on stock: an active product at or under its own alert level (5 when it has none).
  auto statement = session.prepare(
      "SELECT COUNT(*) FROM documents WHERE seller_id = ? AND collection = 'products' AND "
      "deleted = 0 AND (? = 0 OR (coalesce(json_extract(body, '$.status'), 'active') = 'active' "
      "AND " +
      std::string(catalogue::kLowStockCondition) + "))");
  statement.bind(1, sellerId).bind(2, lowStockOnly ? 1 : 0);
  long count = 0;
  if (statement.step()) {
    count = static_cast<long>(statement.integer(0));
  }
  // One row is stepped, so the statement is still open here and the reset ends it.
  statement.reset();
  return count;
}

// Adds the last `last` values, the newest days. The clamp keeps the start inside the vector:
// asking for 7 of 3 values adds those 3.
money::Cents sum(const std::vector<money::Cents>& values, std::size_t last) {
  last = std::min(last, values.size());
  return std::accumulate(values.end() - static_cast<long>(last), values.end(), money::Cents{0});
}

}  // namespace

void registerDashboardRoutes(Api& api, Services& services) {
  // Figures of the home screen, each shown to whom its own list route would show it:
  // order counts and recent orders need manage_orders (GET /orders), sales, revenue and
  // the sparkline need view_analytics; product counts are every member's.
  api.get(
      "/sellers/me/dashboard", Access::signedIn(), [&services](RequestContext& context) -> Answer {
        const bool showOrders = context.identity().can("manage_orders");
        const bool showMoney = context.identity().can("view_analytics");
        return services.db.read([&](Session& session) {
          const std::string seller = context.sellerId();
          const SellerSettings settings = readSellerSettings(services, session, seller);
          Json answer = {{"currency", settings.currency},
                         {"total_products", countProducts(session, seller, false)},
                         {"low_stock", countProducts(session, seller, true)},
                         {"payout_method_configured", settings.payoutConfigured},
                         {"can_view_orders", showOrders},
                         {"can_view_sales", showMoney}};
          if (showOrders) {
            OrderFilter recent;
            recent.limit = 5;
            OrderPage latest = listOrders(session, seller, recent, services.clock.now());
            // Still to fulfil: a counter sale handed over but paid later stays pending,
            // and is nothing to act on.
            OrderFilter pending;
            // Just `total` is read from this page, so a limit of one order is enough.
            pending.status = "pending";
            pending.filter = "unfulfilled";
            pending.limit = 1;
            answer["total_orders"] = latest.total;
            answer["pending_orders"] =
                listOrders(session, seller, pending, services.clock.now()).total;
            answer["recent_orders"] = latest.orders;
          }
          // Without the permission `sales` and `sparkline` are absent rather than zero;
          // `can_view_sales` tells the client which case it has.
          if (!showMoney) {
            return answer;
          }
          const int offset = zoneOffsetMinutes(settings.timezone);
          const long today = shopDay(services.clock.now(), offset);
          // 29 days back plus today makes 30 shop days, the same 30 that dailySales is given; the
          // two numbers must change together.
          const std::vector<Json> orders =
              ordersBetween(session, seller, dayStartIso(today - 29, offset), "");
          const std::vector<money::Cents> daily = dailySales(orders, today, 30, offset);
          long paidToday = 0;
          for (const Json& order : orders) {
            // Days are counted in shop time: with an offset of 180 minutes, 22:00 UTC already
            // belongs to the next day.
            if (isPaidSale(order) && shopDayOf(textField(order, "created_at"), offset) == today) {
              ++paidToday;
            }
          }
          answer["sparkline"] = inShillings(daily);
          // Week and month are rolling windows of 7 and 30 days ending today, not calendar
          // periods.
          answer["sales"] = {{"today_cents", sum(daily, 1)},
                             {"week_cents", sum(daily, 7)},
                             {"month_cents", sum(daily, 30)},
                             {"today", money::fromCents(sum(daily, 1))},
                             {"week", money::fromCents(sum(daily, 7))},
                             {"month", money::fromCents(sum(daily, 30))},
                             {"orders_today", paidToday}};
          return answer;
        });
      });
}

}  // namespace kovrin::backend
