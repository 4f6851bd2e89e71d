// Abandoned checkouts of the demo shop's web store: the list the seller chases them from,
// and the recovery e-mail with its pay link.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "store/clock.h"
#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

// Checks the abandoned-checkout list and the recovery mail against one backend started with demo
// data. The process and the owner's token are shared by the whole suite, so mails and sent marks
// outlive the test that caused them. Tests therefore pick their checkout by customer e-mail
// through checkoutOf, and the two that try to send a recovery mail use different customers.
class CommerceAbandoned : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto arguments = BackendProcess::testArguments();
    arguments.push_back("--demo");
    server_ = std::make_unique<BackendProcess>(arguments);
    auto client = server_->client();
    owner_ = signIn(client, "demo.owner@kovrin.test", "Kovrin-Demo-2026!").token;
  }
  static void TearDownTestSuite() { server_.reset(); }

  // The default token is read at each call, not when the class is defined, so it is the one
  // SetUpTestSuite stored.
  JsonAnswer get(const std::string& path, const std::string& token = owner_) {
    return request(client_, "GET", path, nullptr, token);
  }

  // Throws when nothing matches, so a change in the demo data fails the test with the missing
  // address instead of carrying on with an empty order.
  Json checkoutOf(const std::string& email) {
    const Json all = get("/orders/abandoned?limit=50").body["checkouts"];
    for (const auto& order : all) {
      if (order["shipping_address"].value("email", "") == email) {
        return order;
      }
    }
    throw std::runtime_error("no abandoned checkout of " + email);
  }

  // Built anew for each test. The suite's setup has run by then, so the server pointer is already
  // set.
  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
  static std::string owner_;
};

std::unique_ptr<BackendProcess> CommerceAbandoned::server_;
std::string CommerceAbandoned::owner_;

TEST_F(CommerceAbandoned, OnlyUnpaidWebCheckoutsOlderThanAnHourNewestFirstPageByPage) {
  // A limit of 50 puts all five checkouts on one page, which gives the reference order for the
  // paging check below.
  const Json all = get("/orders/abandoned?limit=50").body;
  const long total = all["total"];
  ASSERT_EQ(total, 5) << all.dump().substr(0, 400);
  std::vector<std::string> ids;
  for (const auto& order : all["checkouts"]) {
    ids.push_back(order["_id"]);
    EXPECT_EQ(order["channel"], "Online Store") << order.dump();
    EXPECT_NE(order["payment"]["status"], "paid");
  }
  // The shop's other unpaid orders are no abandoned checkouts: on account at the counter,
  // taken by hand, waiting for a shipping quote, or only minutes old.
  const Json unpaid = get("/orders?filter=unpaid&limit=200").body;
  // At least 5 + 3 = 8 unpaid orders must exist, otherwise the demo data would hold too few for
  // the list to leave out.
  EXPECT_GE(unpaid["total"].get<long>(), total + 3) << unpaid.dump().substr(0, 300);

  std::vector<std::string> paged;
  // Sorts after any timestamp that starts with a year such as 2026, so the first comparison
  // passes. ISO times in one format compare as text in the order of time.
  std::string previous = "9999";
  for (int page = 1; page <= 3; ++page) {
    const Json answer = get("/orders/abandoned?limit=2&page=" + std::to_string(page)).body;
    EXPECT_EQ(answer["total"], total);
    // Five checkouts at two a page make pages of 2, 2 and 1.
    EXPECT_EQ(answer["pages"], 3);
    EXPECT_EQ(answer["checkouts"].size(), page < 3 ? 2u : 1u);
    for (const auto& order : answer["checkouts"]) {
      paged.push_back(order["_id"]);
      // Equal times are allowed, as two checkouts may share one.
      EXPECT_LE(order["created_at"].get<std::string>(), previous) << "newest first";
      previous = order["created_at"];
    }
  }
  EXPECT_EQ(paged, ids) << "the pages together are the list, each checkout once";
  EXPECT_TRUE(get("/orders/abandoned?limit=2&page=4").body["checkouts"].empty());
}

TEST_F(CommerceAbandoned, StaffNeedManageOrders) {
  // The clerk is signed in and holds another permission, so the 403 comes from the missing
  // manage_orders.
  const SignedIn clerk =
      addStaff(client_, owner_, "abandoned.clerk@example.test", {"manage_inventory"});
  JsonAnswer refused = get("/orders/abandoned", clerk.token);
  EXPECT_EQ(refused.status, 403) << refused.raw;
  const SignedIn cashier =
      addStaff(client_, owner_, "abandoned.cashier@example.test", {"manage_orders"});
  EXPECT_EQ(get("/orders/abandoned", cashier.token).status, 200);
}

TEST_F(CommerceAbandoned, ARecoveryMailCarriesThePayLinkAndMarksTheCheckoutSent) {
  const Json checkout = checkoutOf("grace.wanjala@example.test");
  ASSERT_FALSE(checkout.value("recovery_email_sent", false));
  const std::string id = checkout["_id"];
  // Taken from the server's clock, since the stamp it is compared with is the server's too.
  // Rounding down to milliseconds keeps a finer reading, say .1234, from coming out later than a
  // stamp kept as .123.
  const auto asked = std::chrono::floor<std::chrono::milliseconds>(
      *parseIsoTime(request(client_, "GET", "/dev/clock").body["now"]));

  JsonAnswer sent = request(client_, "POST", "/orders/" + id + "/send-recovery", nullptr, owner_);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  const Json order = sent.body["order"];
  EXPECT_EQ(order["recovery_email_sent"], true);
  EXPECT_GE(*parseIsoTime(order["recovery_email_sent_at"]), asked);
  const std::string link = order.value("pay_url", "");
  // Must stop the test on failure: the link is cut at this position further down, and substr
  // throws when the position is npos.
  ASSERT_NE(link.find("/dev/pay/"), std::string::npos) << order.dump();

  const Json mail =
      request(client_, "GET", "/dev/mailbox?to=grace.wanjala@example.test").body["messages"][0];
  EXPECT_NE(mail.value("subject", "").find("Mama Mboga Fresh"), std::string::npos) << mail.dump();
  const std::string body = mail.value("body", "");
  EXPECT_NE(body.find("Hi Grace"), std::string::npos) << body;
  EXPECT_NE(body.find(link), std::string::npos) << body;
  EXPECT_NE(body.find(checkout["items"][0]["title"].get<std::string>()), std::string::npos) << body;
  // The pay link opens the order's payment page.
  auto page = client_.Get(link.substr(link.find("/dev/pay/")).c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);

  // Fetched again from the server: a checkout stays on the list after its mail and only gains the
  // mark.
  EXPECT_EQ(checkoutOf("grace.wanjala@example.test")["recovery_email_sent"], true)
      << "the list shows it sent";
}

TEST_F(CommerceAbandoned, AnotherStoresCheckoutIsNotFoundAndAPaidOneHasNothingToRecover) {
  const std::string id = checkoutOf("peter.otieno@example.test")["_id"];
  const Shop other = openShop(client_, "abandoned.other@example.test");
  JsonAnswer foreign =
      request(client_, "POST", "/orders/" + id + "/send-recovery", nullptr, other.token);
  EXPECT_EQ(foreign.status, 404) << foreign.raw;
  // The refusal must come before any mail goes out. This holds on the shared server because no
  // other test here sends to this address.
  EXPECT_TRUE(request(client_, "GET", "/dev/mailbox?to=peter.otieno@example.test")
                  .body["messages"]
                  .empty());

  Json paid;
  const Json recent = get("/orders?limit=50").body["orders"];
  for (const auto& order : recent) {
    if (order["payment"]["status"] == "paid") {
      paid = order;
      break;
    }
  }
  // Stays null if no recent order was paid; stopping here keeps the next request from being built
  // without an id.
  ASSERT_TRUE(paid.is_object());
  JsonAnswer nothing =
      request(client_, "POST", "/orders/" + paid["_id"].get<std::string>() + "/send-recovery",
              nullptr, owner_);
  EXPECT_EQ(nothing.status, 409) << nothing.raw;
}

}  // namespace
}  // namespace kovrin::backend::testing_support
