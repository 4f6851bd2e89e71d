// Money at the till through the simulated outside world: KRA eTIMS receipts, M-Pesa
// prompts, card checkout pages and voucher codes.
#include <gtest/gtest.h>

#include <memory>

#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

// The tests here share one backend process, and nearly all of them open their own shop on it, so
// products, orders and vouchers do not mix. The eTIMS and M-Pesa switches are set without a shop
// and stay on the server, so a test that changes one affects what runs after it until SetUp sets
// both again.
class CommercePayments : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built. That order matters, because the initialiser of
  // client_ dereferences server_.
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }
  // A test that stops at a failed ASSERT can leave a switch on "fail". Setting both here gives the
  // next test a known start.
  void SetUp() override { setSwitches(client_, {{"etims", "succeed"}, {"mpesa", "succeed"}}); }

  static std::string uniqueEmail(const std::string& name) {
    static int counter = 0;
    return name + "-" + std::to_string(++counter) + "@payments.test";
  }

  // Returns the shop and hands the product id back through productId. The price of 500 shillings
  // and the stock are what the amounts below are worked out from: two bottles come to 1,000.
  Shop shopWithProduct(const std::string& name, std::string& productId, int stock = 10) {
    Shop shop = openShop(client_, uniqueEmail(name));
    productId =
        addProduct(client_, shop, {{"title", "Cooking oil 1L"}, {"price", 500}, {"stock", stock}});
    return shop;
  }

  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
};

// Null until SetUpTestSuite fills it.
std::unique_ptr<BackendProcess> CommercePayments::server_;

// Failures count as settled too, so a refused receipt ends the wait and the assertion after it
// reports the status. A missing status reads as "" and keeps the wait going.
bool etimsSettled(const Json& order) {
  const std::string status = order.value("etims_sync_status", "");
  return status == "synced" || status == "failed" || status == "failed_permanent";
}

// A "pending" payment, or an answer without a status, is not settled. Callers must still check
// which of the two outcomes they got.
bool paymentSettled(const Json& answer) {
  return answer.value("status", "") == "paid" || answer.value("status", "") == "failed";
}

TEST_F(CommercePayments, PaidSaleGetsItsEtimsReceiptAMomentLater) {
  std::string oil;
  const Shop shop = shopWithProduct("etims", oil);
  JsonAnswer sale = sellAtTill(client_, shop, {{{"product_id", oil}, {"quantity", 2}}},
                               {{"tax_id", "A123456789Z"}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  // The till gets its answer before eTIMS has been heard from, and the receipt fields are read
  // only after the wait below.
  EXPECT_EQ(sale.body["order"]["etims_sync_status"], "pending");

  const std::string path = "/orders/" + sale.body["order_id"].get<std::string>();
  const Json order = waitForJson(client_, shop, path, etimsSettled);
  ASSERT_EQ(order.value("etims_sync_status", ""), "synced") << order.dump();
  // rfind with position 0 can match only at the start of the text, so this checks the prefix and
  // not just that KRACU occurs somewhere.
  EXPECT_EQ(order["etims_cu_number"].get<std::string>().rfind("KRACU", 0), 0u);
  EXPECT_FALSE(order["etims_invoice_number"].get<std::string>().empty());
  EXPECT_FALSE(order.value("etims_synced_at", "").empty());
  // The verification link is served by this server and names the sale.
  const std::string link = order["etims_qr_url"];
  // Drops scheme and host, because client_ is already bound to this server and needs only the
  // path. With no "/dev/" in the link, substr throws and the test fails here.
  const std::string local = link.substr(link.find("/dev/"));
  auto page = client_.Get(local.c_str());
  // The result is empty when the request itself failed, so it has to be checked before page is
  // dereferenced.
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find(order["etims_invoice_number"].get<std::string>()), std::string::npos);

  JsonAnswer again = request(client_, "POST", path + "/retry-etims", nullptr, shop.token);
  EXPECT_EQ(again.status, 409) << "a synced receipt is not sent twice: " << again.raw;
}

TEST_F(CommercePayments, FailedEtimsCanBeRetried) {
  std::string oil;
  const Shop shop = shopWithProduct("etims-fail", oil);
  // Must come before the sale, since recording the sale is what queues the receipt.
  setSwitches(client_, {{"etims", "fail"}});
  JsonAnswer sale = sellAtTill(client_, shop, {{{"product_id", oil}, {"quantity", 1}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  const std::string path = "/orders/" + sale.body["order_id"].get<std::string>();

  Json order = waitForJson(client_, shop, path, etimsSettled);
  // etimsSettled also lets "failed_permanent" through; this failure has to be the plain "failed".
  ASSERT_EQ(order.value("etims_sync_status", ""), "failed") << order.dump();
  EXPECT_FALSE(order.value("etims_last_error", "").empty());
  // contains() looks without touching the object, while [] on this non-const Json would add the
  // key.
  EXPECT_FALSE(order.contains("etims_cu_number"));

  // The switch goes back before the retry, or the new attempt would meet the same refusal.
  setSwitches(client_, {{"etims", "succeed"}});
  JsonAnswer retried = request(client_, "POST", path + "/retry-etims", nullptr, shop.token);
  ASSERT_EQ(retried.status, 200) << retried.raw;
  // The retry only queues the receipt again, so its outcome has to be waited for like the first
  // one.
  EXPECT_EQ(retried.body["etims_sync_status"], "pending");
  // Waits for "synced" alone, so an order that still reads "failed" does not end the wait.
  order = waitForJson(client_, shop, path,
                      [](const Json& o) { return o.value("etims_sync_status", "") == "synced"; });
  EXPECT_EQ(order.value("etims_sync_status", ""), "synced") << order.dump();
  // Read with [] because value() with a string default throws on a stored null. An absent key
  // passes as well.
  EXPECT_TRUE(order["etims_last_error"].is_null());

  // An unpaid order has no receipt to retry.
  JsonAnswer unpaid = request(client_, "POST", "/orders/seller",
                              {{"items", {{{"product_id", oil}, {"price", 500}, {"quantity", 1}}}},
                               {"payment_due_later", true}},
                              shop.token);
  EXPECT_EQ(
      request(client_, "POST", "/orders/" + unpaid.body["_id"].get<std::string>() + "/retry-etims",
              nullptr, shop.token)
          .status,
      409);
}

// Uses a server of its own, since killing the shared one would take it away from the other tests.
// The receipt must be picked up again from what was stored before the kill, without any retry
// request.
TEST_F(CommercePayments, PendingReceiptsSurviveAServerCrash) {
  // eTIMS answers slowly here, so the sale is still waiting when the server dies.
  std::vector<std::string> slow = BackendProcess::testArguments();
  // 600,000 ms is ten minutes, far longer than the steps up to the kill, so the receipt cannot
  // have been synced by then.
  slow.insert(slow.end(), {"--etims-delay-ms", "600000"});
  BackendProcess server(slow);
  httplib::Client client = server.client();
  const Shop shop = openShop(client, "crash@payments.test");
  const std::string oil = addProduct(client, shop, {{"title", "Cooking oil 1L"}, {"price", 500}});
  JsonAnswer sale = sellAtTill(client, shop, {{{"product_id", oil}, {"quantity", 1}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;

  server.kill9();
  // The short delay lets the waiting receipt go through while the test polls. The shop's token
  // comes from before the kill, so the polling also needs the sign-in to outlast it.
  server.restart({"--etims-delay-ms", "150"});
  httplib::Client again = server.client();
  const Json order =
      waitForJson(again, shop, "/orders/" + sale.body["order_id"].get<std::string>(), etimsSettled);
  EXPECT_EQ(order.value("etims_sync_status", ""), "synced") << order.dump();
}

TEST_F(CommercePayments, MpesaPromptBecomesPaidAndOnlyThenTakesStock) {
  std::string oil;
  const Shop shop = shopWithProduct("mpesa", oil, 10);
  JsonAnswer checkout = request(
      client_, "POST", "/sellers/me/pos/checkout",
      {{"items", {{{"product_id", oil}, {"quantity", 2}}}}, {"phone", "0712 345 678"}}, shop.token);
  ASSERT_EQ(checkout.status, 201) << checkout.raw;
  EXPECT_EQ(checkout.body["status"], "pending");
  // 1,000 shillings with the 1.5 % M-Pesa fee passed to the buyer.
  EXPECT_DOUBLE_EQ(checkout.body["amount"].get<double>(), 1015);
  EXPECT_EQ(getJson(client_, shop, "/products/" + oil)["stock"], 10)
      << "nothing leaves the shelf before the money arrives";

  const std::string orderId = checkout.body["order_id"];
  // The prompt is answered after the checkout has returned, so the till learns the outcome by
  // polling this address.
  const Json status = waitForJson(
      client_, shop, "/sellers/me/pos/orders/" + orderId + "/payment-status", paymentSettled);
  ASSERT_EQ(status.value("status", ""), "paid") << status.dump();
  EXPECT_EQ(status["mpesa_receipt"].get<std::string>().size(), 10u);
  EXPECT_EQ(status["order_number"], checkout.body["order_number"]);

  const Json order = getJson(client_, shop, "/orders/" + orderId);
  EXPECT_EQ(order["payment"]["method"], "mpesa");
  // Any status will do, because the receipt may already have moved on from "pending" when the
  // order is read.
  EXPECT_NE(order.value("etims_sync_status", ""), "") << "a paid prompt is queued for eTIMS";
  // 10 in stock less the 2 sold, taken once the payment is in.
  EXPECT_EQ(getJson(client_, shop, "/products/" + oil)["stock"], 8);
}

TEST_F(CommercePayments, FailedPromptReportsWhyAndCanBeSentAgain) {
  std::string oil;
  const Shop shop = shopWithProduct("mpesa-fail", oil, 10);
  // Set before the checkout, which is what sends the prompt.
  setSwitches(client_, {{"mpesa", "fail"}});
  JsonAnswer checkout =
      request(client_, "POST", "/sellers/me/pos/checkout",
              {{"items", {{{"product_id", oil}, {"quantity", 1}}}}, {"phone", "+254 712 345 678"}},
              shop.token);
  ASSERT_EQ(checkout.status, 201) << checkout.raw;
  // Kept for both waits: the retry works on the same order, so its status is read at the same
  // address.
  const std::string statusPath =
      "/sellers/me/pos/orders/" + checkout.body["order_id"].get<std::string>() + "/payment-status";
  Json status = waitForJson(client_, shop, statusPath, paymentSettled);
  ASSERT_EQ(status.value("status", ""), "failed") << status.dump();
  EXPECT_EQ(status["failure_reason"], "Request cancelled by user");
  // A failed payment leaves the stock at 10, and the retry below then takes it to 9, so one sale
  // is counted once over two attempts.
  EXPECT_EQ(getJson(client_, shop, "/products/" + oil)["stock"], 10);

  setSwitches(client_, {{"mpesa", "succeed"}});
  // The body is empty: the phone number is not sent again, so the backend has to work from the
  // order it holds.
  JsonAnswer retried = request(
      client_, "POST",
      "/sellers/me/pos/orders/" + checkout.body["order_id"].get<std::string>() + "/retry-stk",
      Json::object(), shop.token);
  ASSERT_EQ(retried.status, 200) << retried.raw;
  // The wait below depends on this. Were the order still "failed", paymentSettled would accept the
  // old outcome at once.
  EXPECT_EQ(retried.body["status"], "pending");
  status = waitForJson(client_, shop, statusPath, paymentSettled);
  EXPECT_EQ(status.value("status", ""), "paid") << status.dump();
  EXPECT_EQ(getJson(client_, shop, "/products/" + oil)["stock"], 9);

  JsonAnswer badPhone = request(
      client_, "POST", "/sellers/me/pos/checkout",
      {{"items", {{{"product_id", oil}, {"quantity", 1}}}}, {"phone", "12345"}}, shop.token);
  EXPECT_EQ(badPhone.status, 400);
  EXPECT_NE(badPhone.body.value("error", "").find("phone"), std::string::npos) << badPhone.raw;
}

TEST_F(CommercePayments, CardCheckoutPageSettlesThePayment) {
  std::string oil;
  const Shop shop = shopWithProduct("card", oil);
  // Each round makes a new checkout, so the cancelled payment and the paid one are separate
  // orders. Holding button as std::string makes the comparison with "pay" below compare text and
  // not pointers.
  for (const std::string button : {"cancel", "pay"}) {
    JsonAnswer checkout = request(
        client_, "POST", "/sellers/me/pos/checkout",
        {{"items", {{{"product_id", oil}, {"quantity", 1}}}}, {"method", "card"}}, shop.token);
    ASSERT_EQ(checkout.status, 201) << checkout.raw;
    const std::string url = checkout.body.value("authorization_url", "");
    // Stops the test before the substr below, which would throw if the page address were missing.
    ASSERT_NE(url.find("/dev/pay/"), std::string::npos) << checkout.raw;
    const std::string page = url.substr(url.find("/dev/pay/"));
    auto shown = client_.Get(page.c_str());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body.find(checkout.body["order_number"].get<std::string>()),
              std::string::npos);

    // Posting to the page's own address plus the button name stands for the buyer's press; the
    // body is empty.
    auto pressed =
        client_.Post((page + "/" + button).c_str(), "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->status, 200);
    // Read once without waiting: the payment has to be settled by the time the press is answered.
    const Json status =
        getJson(client_, shop,
                "/sellers/me/pos/orders/" + checkout.body["order_id"].get<std::string>() +
                    "/payment-status");
    EXPECT_EQ(status["status"], button == "pay" ? "paid" : "failed") << status.dump();
  }
}

// Card payments become ready with a payout method, as the simulated provider grants them:
// the seller record that the till reads says so, and the card checkout then charges the
// card fee that the till shows.
TEST_F(CommercePayments, APayoutMethodMakesCardPaymentsReady) {
  // Kept in a variable because the same owner signs in again further down.
  const std::string email = uniqueEmail("card-ready");
  const Shop shop = openShop(client_, email);
  const std::string rice =
      addProduct(client_, shop, {{"title", "Pishori rice 2kg"}, {"price", 1000}});
  // Every call places a new card order for one bag of rice and gives the amount charged, so it can
  // be compared before, during and after readiness. A missing amount becomes 0 and matches none of
  // them.
  const auto cardCharge = [&] {
    JsonAnswer checkout = request(
        client_, "POST", "/sellers/me/pos/checkout",
        {{"items", {{{"product_id", rice}, {"quantity", 1}}}}, {"method", "card"}}, shop.token);
    EXPECT_EQ(checkout.status, 201) << checkout.raw;
    return checkout.body.value("amount", 0.0);
  };
  const auto sellerFlag = [&] {
    return getJson(client_, shop, "/sellers/me").value("split_payments", Json());
  };
  const auto readiness = [&](const JsonAnswer& answer) {
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.body.value("split_payments_ready", Json());
  };

  // Accepts false as well as a missing flag, which sellerFlag gives as null. After the payout
  // method is deleted the flag must be an explicit false.
  EXPECT_NE(sellerFlag(), Json(true));
  EXPECT_EQ(readiness(request(client_, "GET", "/sellers/me/payout-settings", nullptr, shop.token)),
            Json(false));
  EXPECT_EQ(cardCharge(), 1000.0) << "no card fee before card payments are ready";

  // The registration wizard's M-Pesa number, saved right after registering.
  EXPECT_EQ(
      readiness(request(
          client_, "PUT", "/sellers/me/payout-settings",
          {{"payout_method", "mpesa"}, {"mpesa_type", "personal"}, {"mpesa_phone", "0712 345 678"}},
          shop.token)),
      Json(true));
  // Asked for again with GET, to show that the readiness was stored and not just part of the
  // answer to the PUT.
  EXPECT_EQ(readiness(request(client_, "GET", "/sellers/me/payout-settings", nullptr, shop.token)),
            Json(true));
  EXPECT_EQ(sellerFlag(), Json(true));
  EXPECT_EQ(signIn(client_, email, "Till-pass-2026!").seller.value("split_payments", Json()),
            Json(true))
      << "a till signing in later reads the flag from its session";
  // A fee switch is not a payout method and leaves readiness as it is.
  EXPECT_EQ(readiness(request(client_, "PUT", "/sellers/me/payout-settings",
                              {{"pass_fees_to_buyer", true}}, shop.token)),
            Json(true));
  // 1,000 plus 2.9 % is 1,029. By now the shop has a payout method and pass_fees_to_buyer is on.
  EXPECT_EQ(cardCharge(), 1029.0) << "the 2.9% card fee the till shows";

  // Removing the payout settings takes the owner's password in the body, besides the token.
  EXPECT_EQ(readiness(request(client_, "DELETE", "/sellers/me/payout-settings",
                              {{"password", "Till-pass-2026!"}}, shop.token)),
            Json(false));
  EXPECT_EQ(sellerFlag(), Json(false));
  EXPECT_EQ(cardCharge(), 1000.0);
}

// One row of the voucher table. A null refusal means the code is accepted and discount is checked;
// otherwise only the refusal is checked and discount is left at 0.
struct VoucherCase {
  const char* name;
  // Sent to POST /vouchers before the check. Null means that no such voucher is created.
  Json voucher;
  std::string code;     // as typed at the till
  long subtotal;        // cents
  long discount;        // cents, when accepted
  const char* refusal;  // error code, when refused
};

TEST_F(CommercePayments, VoucherValidation) {
  std::string oil;
  const Shop shop = shopWithProduct("vouchers", oil);
  // Worked amounts in cents: 10 % of 250,000 is 25,000, and the code typed in lower case still
  // matches. 50 % of 100,000 would be 50,000 but max_discount holds it at 20,000. A fixed 50,000
  // on a cart of 30,000 gives 30,000, so the total cannot go below zero. A minimum of 50,000
  // accepts exactly 50,000 and refuses 49,999. A voucher used 3 times out of 3 is used up.
  const std::vector<VoucherCase> cases = {
      {"percentage",
       {{"code", "TENOFF"}, {"discount_type", "percentage"}, {"discount_value", 10}},
       "tenoff",
       250000,
       25000,
       nullptr},
      {"percentage under its cap",
       {{"code", "CAPPED"},
        {"discount_type", "percentage"},
        {"discount_value", 50},
        {"max_discount", 20000}},
       "CAPPED",
       100000,
       20000,
       nullptr},
      {"fixed amount above the cart",
       {{"code", "BIGFIX"}, {"discount_type", "fixed_amount"}, {"discount_value", 50000}},
       "BIGFIX",
       30000,
       30000,
       nullptr},
      {"at the minimum",
       {{"code", "MIN500"},
        {"discount_type", "fixed_amount"},
        {"discount_value", 5000},
        {"min_order_value", 50000}},
       "MIN500",
       50000,
       5000,
       nullptr},
      {"under the minimum",
       {{"code", "MIN501"},
        {"discount_type", "fixed_amount"},
        {"discount_value", 5000},
        {"min_order_value", 50000}},
       "MIN501",
       49999,
       0,
       "voucher_minimum"},
      {"inactive",
       {{"code", "SLEEPY"},
        {"discount_type", "percentage"},
        {"discount_value", 10},
        {"is_active", false}},
       "SLEEPY",
       100000,
       0,
       "voucher_inactive"},
      {"expired",
       {{"code", "OLDIES"},
        {"discount_type", "percentage"},
        {"discount_value", 10},
        {"valid_until", "2020-01-31T00:00:00.000Z"}},
       "OLDIES",
       100000,
       0,
       "voucher_expired"},
      {"not started",
       {{"code", "FUTURE"},
        {"discount_type", "percentage"},
        {"discount_value", 10},
        {"valid_from", "2999-01-01"}},
       "FUTURE",
       100000,
       0,
       "voucher_not_started"},
      {"used up",
       {{"code", "USEDUP"},
        {"discount_type", "percentage"},
        {"discount_value", 10},
        {"usage_limit", 3},
        {"used_count", 3}},
       "USEDUP",
       100000,
       0,
       "voucher_depleted"},
      {"unknown", Json(), "NOSUCH", 100000, 0, "voucher_not_found"},
  };
  for (const auto& c : cases) {
    if (!c.voucher.is_null()) {
      Json voucher = c.voucher;
      // emplace adds the key only when it is absent, so the inactive case keeps its false and the
      // others become active.
      voucher.emplace("is_active", true);
      ASSERT_EQ(request(client_, "POST", "/vouchers", voucher, shop.token).status, 201) << c.name;
    }
  }
  for (const auto& c : cases) {
    JsonAnswer answer = request(client_, "POST", "/sellers/me/pos/voucher/validate",
                                {{"code", c.code}, {"subtotal", c.subtotal}}, shop.token);
    if (c.refusal == nullptr) {
      EXPECT_EQ(answer.status, 200) << c.name << ": " << answer.raw;
      // The default of -1 keeps a missing discount from passing as a real amount.
      EXPECT_EQ(answer.body.value("discount", -1L), c.discount) << c.name;
    } else {
      EXPECT_EQ(answer.status, 400) << c.name << ": " << answer.raw;
      EXPECT_EQ(answer.body.value("error_code", ""), c.refusal) << c.name << ": " << answer.raw;
      EXPECT_NE(answer.body.value("error", "").find(c.code), std::string::npos)
          << c.name << ": the message names the code: " << answer.raw;
    }
  }

  // A sale with the code gets the discount worked out again by the backend and counts a use.
  JsonAnswer sale =
      sellAtTill(client_, shop, {{{"product_id", oil}, {"quantity", 2}}},
                 {{"discount_type", "voucher"}, {"coupon_code", "TENOFF"}, {"discount", 999}});
  // The till claims a discount of 999, but 10 % of 2 x 500 is 100, which leaves 900. These amounts
  // are in shillings, unlike the cents in the table.
  ASSERT_EQ(sale.status, 201) << sale.raw;
  EXPECT_DOUBLE_EQ(sale.body["order"]["discount"].get<double>(), 100);
  EXPECT_DOUBLE_EQ(sale.body["total"].get<double>(), 900);
  const Json vouchers = getJson(client_, shop, "/vouchers?limit=50");
  for (const auto& voucher : vouchers["vouchers"]) {
    if (voucher["code"] == "TENOFF") {
      // TENOFF was also validated once in the loop above, so a count of 1 shows that validating
      // does not use up a voucher.
      EXPECT_EQ(voucher.value("used_count", 0), 1);
    }
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
