// The money figures of the home dashboard and the finance screens, worked out from a store
// whose orders are known to the cent.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

using namespace std::chrono_literals;

// Checks the money and order figures of the dashboard, finance and analytics endpoints against one
// small set of orders. The suite's setup starts a backend, opens a shop and creates five orders:
// 1,000 kept, 500 cancelled, 300 and 200 sold offline, and 500 still owed. The tests share that
// server and shop and add no orders, so they can run in any order; a new order in the setup would
// shift expected values in nearly all of them. Sales go in as whole currency units, while fields
// ending in _cents come back multiplied by 100.
class CommerceFigures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<BackendProcess>();
    httplib::Client client = server_->client();
    shop_ = openShop(client, "figures@figures.test");
    const std::string oil =
        addProduct(client, shop_, {{"title", "Cooking oil 1L"}, {"price", 500}, {"stock", 8}});

    // Today: a cash sale of 1,000 and a sale of 500 that was cancelled afterwards.
    expectCreated(sellAtTill(client, shop_, {{{"product_id", oil}, {"quantity", 2}}}));
    // The zero discount leaves the price at 500, the amount that later appears as the refund.
    JsonAnswer cancelled = sellAtTill(client, shop_, {{{"product_id", oil}, {"quantity", 1}}},
                                      {{"discount_type", "amount"}, {"discount", 0}});
    expectCreated(cancelled);
    // The cancellation puts the bottle back in stock and adds a refund to the ledger, while the
    // sale itself stays in the gross figures.
    request(client, "POST", "/orders/" + cancelled.body["order_id"].get<std::string>() + "/cancel",
            nullptr, shop_.token);
    // Sales made offline two and ten days ago, pushed only now: they count on their own days.
    pushOffline(client, "figures-two-days", 150, 2, -48h);
    // 240 hours is ten days: outside the 7-day figures, inside the 30-day ones, and within the
    // week before that the report compares with.
    pushOffline(client, "figures-ten-days", 100, 2, -240h);
    // An order the customer pays later: pending, in no sales figure.
    expectCreated(request(client, "POST", "/orders/seller",
                          {{"items", {{{"product_id", oil}, {"price", 500}, {"quantity", 1}}}},
                           {"payment_due_later", true}},
                          shop_.token));
  }
  static void TearDownTestSuite() { server_.reset(); }

  // The fatal assertion leaves only this helper, not its caller, so the setup carries on after a
  // failure. Such assertions also require a function returning void.
  static void expectCreated(const JsonAnswer& answer) {
    ASSERT_EQ(answer.status, 201) << answer.raw;
  }

  // Age is negative for the past. The uuid must differ per sale, since the message id is derived
  // from it as well.
  static void pushOffline(httplib::Client& client, const std::string& uuid, double price,
                          int quantity, std::chrono::milliseconds age) {
    Json sale = offlineSale(uuid, shop_.sellerId, price, quantity);
    sale["created_at"] = isoFromNow(age);
    // Both times are set alike, so the sale falls on the same day whichever of them a figure goes
    // by.
    sale["time_of_supply"] = sale["created_at"];
    // A push reports on each record separately, so the check reads the status of the one record
    // sent.
    JsonAnswer pushed = push(client, shop_.token, {upsertOf("m-" + uuid, "orders", sale)});
    ASSERT_EQ(pushed.body["results"][0]["status"], "ok") << pushed.raw;
  }

  // Made anew for each test. This works because the suite's setup fills the static server before
  // the first fixture object is constructed.
  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
  static Shop shop_;
};

std::unique_ptr<BackendProcess> CommerceFigures::server_;
Shop CommerceFigures::shop_;

double sumOfLast(const Json& values, std::size_t count) {
  double sum = 0;
  // Taking the smaller of count and size keeps the unsigned subtraction from wrapping when fewer
  // values exist than asked for. For 30 values and a count of 7 the sum starts at index 23; an
  // empty array gives 0.
  for (std::size_t i = values.size() - std::min(count, values.size()); i < values.size(); ++i) {
    sum += values[i].get<double>();
  }
  return sum;
}

TEST_F(CommerceFigures, DashboardCountsAndSalesFromTheOrders) {
  const Json dashboard = getJson(client_, shop_, "/sellers/me/dashboard");
  // The cancelled and the pending order are included in this count, unlike in the sales figures.
  EXPECT_EQ(dashboard["total_orders"], 5);
  EXPECT_EQ(dashboard["pending_orders"], 1);
  EXPECT_EQ(dashboard["total_products"], 1);
  EXPECT_EQ(dashboard["low_stock"], 1) << "8 bottles less 2 sold and 1 owed leaves 5";
  EXPECT_EQ(dashboard["recent_orders"].size(), 5u);

  const Json& sparkline = dashboard["sparkline"];
  // Days run from oldest to newest, so index 29 is today, 27 two days ago and 19 ten days ago. The
  // size is asserted first because the lines below index into the array.
  ASSERT_EQ(sparkline.size(), 30u);
  EXPECT_DOUBLE_EQ(sparkline[29].get<double>(), 1000) << "today: the kept sale only";
  EXPECT_DOUBLE_EQ(sparkline[27].get<double>(), 300) << "the offline sale of two days ago";
  EXPECT_DOUBLE_EQ(sparkline[19].get<double>(), 200) << "the offline sale of ten days ago";
  // 1000 + 300 fall in the last seven days; the 200 of ten days ago joins them in the 30-day sum.
  EXPECT_DOUBLE_EQ(sumOfLast(sparkline, 7), 1300);
  EXPECT_DOUBLE_EQ(sumOfLast(sparkline, 30), 1500);
  EXPECT_EQ(dashboard["sales"]["today_cents"], 100000);
  EXPECT_EQ(dashboard["sales"]["week_cents"], 130000);
  EXPECT_EQ(dashboard["sales"]["month_cents"], 150000);
}

TEST_F(CommerceFigures, FinanceSummaryLedgerAndReportAgree) {
  const Json summary = getJson(client_, shop_, "/sellers/me/finance/summary");
  EXPECT_EQ(summary["today_cash_cents"], 100000);
  EXPECT_EQ(summary["today_mpesa_cents"], 0);
  EXPECT_DOUBLE_EQ(sumOfLast(summary["sparkline"], 30), 1500);

  const Json ledger = getJson(client_, shop_, "/sellers/me/transactions?limit=2");
  EXPECT_EQ(ledger["total"], 5) << "four paid sales and the refund of the cancelled one";
  // The total covers the whole ledger, not the page: 5 entries at 2 a page need 3 pages.
  EXPECT_EQ(ledger["pages"], 3);
  EXPECT_EQ(ledger["transactions"].size(), 2u);
  const Json refunds = getJson(client_, shop_, "/sellers/me/transactions?type=refund");
  ASSERT_EQ(refunds["transactions"].size(), 1u);
  // Refunds are stored as negative amounts, so adding up the ledger gives the net.
  EXPECT_EQ(refunds["transactions"][0]["amount_cents"], -50000);

  const Json week = getJson(client_, shop_, "/sellers/me/finance/reports?period=7d");
  const Json& s = week["summary"];
  // Gross keeps the cancelled sale: 1000 + 500 + 300 = 1800. Taking off the refund of 500 leaves
  // 1300 net, the same sum the dashboard shows for the week.
  EXPECT_EQ(s["gross_sales_cents"], 180000);
  EXPECT_EQ(s["refunds_cents"], 50000);
  EXPECT_EQ(s["net_sales_cents"], 130000);
  EXPECT_EQ(week["daily"].size(), 7u);
  EXPECT_EQ(week["by_payment"][0]["method"], "cash");
  EXPECT_EQ(week["by_payment"][0]["revenue_cents"], 130000);
  // The owed order shows up here and in none of the sales sums.
  EXPECT_EQ(week["unpaid"]["total_count"], 1);
  EXPECT_EQ(week["unpaid"]["total_cents"], 50000);
  // The comparison window holds the sale of ten days ago.
  EXPECT_EQ(week["comparison"]["summary"]["net_sales_cents"], 20000);

  const Json today =
      getJson(client_, shop_, "/sellers/me/finance/reports?period=today&compare=none");
  // A single day is broken down by hour, so the series named daily has 24 entries.
  EXPECT_EQ(today["granularity"], "hour");
  EXPECT_EQ(today["daily"].size(), 24u);
  EXPECT_FALSE(today.contains("comparison"));

  // An unknown period, a day that does not exist, an end before its start and an unknown
  // comparison must each be refused, not replaced by a default.
  for (const char* bad : {"period=fortnight", "start=2026-02-30&end=2026-03-01",
                          "start=2026-03-05&end=2026-03-01", "compare=lastyear"}) {
    JsonAnswer refused = request(client_, "GET", std::string("/sellers/me/finance/reports?") + bad,
                                 nullptr, shop_.token);
    EXPECT_EQ(refused.status, 400) << bad << ": " << refused.raw;
  }

  // The exports are not JSON, so they are fetched with the plain client, which needs the full path
  // and the token header written out.
  httplib::Headers headers = {{"Authorization", "Bearer " + shop_.token}};
  auto csv =
      client_.Get("/api/v1/sellers/me/finance/reports/export?period=30d&format=csv", headers);
  // The result is empty when no response came back, so it must be tested before it is
  // dereferenced.
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->status, 200);
  // Heading and the three kept sales of the month.
  EXPECT_EQ(std::count(csv->body.begin(), csv->body.end(), '\n'), 4) << csv->body;
  auto pdf =
      client_.Get("/api/v1/sellers/me/finance/reports/export?period=30d&format=pdf", headers);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->body.rfind("%PDF-", 0), 0u);
}

TEST_F(CommerceFigures, StaffWithoutAnalyticsSeeNoMoney) {
  // This member may manage orders but was not given analytics, so counts are visible and money is
  // not.
  const SignedIn cashier =
      addStaff(client_, shop_.token, "cashier@figures.test", {"manage_orders"});
  JsonAnswer dashboard = request(client_, "GET", "/sellers/me/dashboard", nullptr, cashier.token);
  ASSERT_EQ(dashboard.status, 200) << dashboard.raw;
  EXPECT_EQ(dashboard.body["total_orders"], 5);
  EXPECT_EQ(dashboard.body["can_view_sales"], false);
  // The money fields must be absent altogether; a zero would read as a day without sales.
  EXPECT_FALSE(dashboard.body.contains("sparkline"));
  EXPECT_FALSE(dashboard.body.contains("sales"));
  for (const char* path : {"/sellers/me/finance/summary", "/sellers/me/transactions",
                           "/sellers/me/finance/reports", "/sellers/me/analytics"}) {
    EXPECT_EQ(request(client_, "GET", path, nullptr, cashier.token).status, 403) << path;
  }
}

TEST_F(CommerceFigures, AnalyticsCountRealOrders) {
  const Json report = getJson(client_, shop_, "/sellers/me/analytics?period=7d");
  // The week holds four orders: 1,000 kept, 500 cancelled, 300 offline and 500 owed. Without the
  // cancelled one, three remain.
  EXPECT_EQ(report["total_orders"]["value"], 3)
      << "today's two and the one owed; cancelled left out";
  // The owed order counts as an order but brings no revenue yet, hence 1000 + 300.
  EXPECT_DOUBLE_EQ(report["total_revenue"]["value"].get<double>(), 1300);
  EXPECT_EQ(report["daily_orders"].size(), 7u);
  // Cancelled orders are left out of the total but still appear in the breakdown by status.
  EXPECT_EQ(report["order_status"]["cancelled"], 1);
  EXPECT_EQ(
      request(client_, "GET", "/sellers/me/analytics?period=365d", nullptr, shop_.token).status,
      400);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
