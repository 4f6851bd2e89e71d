// Orders as the backend records them: totals checked to the cent, numbers per store, stock
// taken at the selling location and given back on cancellation, and the walls between
// stores and between permissions.
#include <gtest/gtest.h>

#include <memory>

#include "store/clock.h"
#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

// The tests in this suite share one backend process, so data from earlier tests is still there
// when a later one runs. A test therefore opens shops of its own, and a count such as `total`
// equal to 1 holds because it is read with that shop's token. A test that reused a shop would see
// its order numbers, stock and totals shift with the order of the tests.
class CommerceOrders : public ::testing::Test {
 protected:
  // GoogleTest calls this once, before it constructs the first fixture object. That order matters
  // because `client_` is initialised from `server_` and would dereference a null pointer if the
  // process were started in `SetUp` instead.
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  // Ends the process when the suite finishes rather than leaving it to static destruction at
  // program exit.
  static void TearDownTestSuite() { server_.reset(); }

  static std::string uniqueEmail(const std::string& name) {
    static int counter = 0;
    return name + "-" + std::to_string(++counter) + "@orders.test";
  }

  // GoogleTest builds a new fixture object for each test, so this initialiser runs again and each
  // test gets its own client for the shared process.
  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
};

// The pointer is null until `SetUpTestSuite` fills it, so nothing that runs during static
// initialisation may use it.
std::unique_ptr<BackendProcess> CommerceOrders::server_;

// An offline till sale of one line, with the amounts the till computed.
Json tillSale(const std::string& clientUuid, const std::string& sellerId, double price,
              int quantity, double lineSubtotal, double subtotal, double total) {
  // The other fields of the sale come from `offlineSale`; only the three amounts are overwritten.
  // They are parameters rather than results of price times quantity so that a case can state a
  // wrong one: 150 x 2 with a line subtotal of 280 is a sale the backend has to refuse.
  Json sale = offlineSale(clientUuid, sellerId, price, quantity);
  sale["items"][0]["subtotal"] = lineSubtotal;
  sale["subtotal"] = subtotal;
  sale["total"] = total;
  return sale;
}

struct TotalsCase {
  const char* name;
  Json sale;                  // fields laid over a one-line sale
  const char* rejectedField;  // nullptr when the sale must be accepted
  // Read only when `rejectedField` is null; the refused rows put 0 here as a filler. In the half
  // cent row it is 0.13, so the amount the till sent is what must be stored, not the 0.12 the
  // backend reaches itself.
  double storedTotal;
};

TEST_F(CommerceOrders, OfflineSaleTotalsAreCheckedToTheCent) {
  const Shop shop = openShop(client_, uniqueEmail("totals"));
  // Each row has its own client id. Rows that shared one would be taken for the same sale sent
  // again, as the order number test below shows, and the accepted count would no longer match the
  // list.
  const std::vector<TotalsCase> cases = {
      // The till rounds 3 x 33.333 = 99.999 to 100; so does the backend.
      {"thirds", tillSale("tot-thirds", shop.sellerId, 33.333, 3, 100, 100, 100), nullptr, 100},
      // A half cent: the till rounds up (0.13), the backend to even (0.12); one cent apart is
      // the same sale.
      {"half cent", tillSale("tot-half", shop.sellerId, 0.125, 1, 0.13, 0.13, 0.13), nullptr, 0.13},
      {"discount, shipping and fee",
       [&] {
         // The total has to follow from the parts: 500 - 50 discount + 100 shipping + 8 fee = 558.
         // Leaving any one of them out of the backend's sum would make it refuse this row.
         Json sale = tillSale("tot-fees", shop.sellerId, 250, 2, 500, 500, 558);
         sale["discount"] = 50;
         sale["shipping_cost"] = 100;
         sale["service_fee"] = 8;
         return sale;
       }(),
       nullptr, 558},
      {"total two cents off", tillSale("tot-off", shop.sellerId, 33.333, 3, 100, 100, 99.98),
       "total", 0},
      {"line subtotal wrong", tillSale("tot-line", shop.sellerId, 150, 2, 280, 300, 300),
       "items[0].subtotal", 0},
      {"subtotal wrong", tillSale("tot-sub", shop.sellerId, 150, 2, 300, 310, 310), "subtotal", 0},
      {"discount above subtotal",
       [&] {
         // The discount is one unit above the subtotal of 300, the nearest whole amount that is
         // too large. The total is given as 0 because 300 - 301 would be negative, and the reason
         // must still name the discount.
         Json sale = tillSale("tot-disc", shop.sellerId, 150, 2, 300, 300, 0);
         sale["discount"] = 301;
         return sale;
       }(),
       "discount", 0},
      {"no units", tillSale("tot-zero", shop.sellerId, 150, 0, 0, 0, 0), "items[0].quantity", 0},
      {"negative price", tillSale("tot-neg", shop.sellerId, -5, 1, -5, -5, -5), "items[0].price",
       0},
  };

  // Counts the accepted rows as they pass, so that the final list check follows the table when
  // rows are added or removed.
  int accepted = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TotalsCase& c = cases[i];
    // The index goes into the mutation id, so no push repeats the id of an earlier one.
    JsonAnswer pushed =
        push(client_, shop.token, {upsertOf("m-totals-" + std::to_string(i), "orders", c.sale)});
    // A push answers 200 even when the sale in it is refused. The verdict on a sale is in its own
    // entry under `results`, so the status code alone proves only that the batch was read.
    ASSERT_EQ(pushed.status, 200) << c.name << ": " << pushed.raw;
    const Json result = pushed.body["results"][0];
    if (c.rejectedField == nullptr) {
      // This has to be an ASSERT, because the next line reads `server_row`, which a refused sale
      // cannot be relied on to carry.
      ASSERT_EQ(result["status"], "ok") << c.name << ": " << result.dump();
      EXPECT_DOUBLE_EQ(result["server_row"]["total"].get<double>(), c.storedTotal) << c.name;
      ++accepted;
    } else {
      EXPECT_EQ(result["status"], "rejected") << c.name << ": " << result.dump();
      // Looks for the field path anywhere in the reason, so the wording around it may change
      // without breaking the test. A missing reason reads as an empty string and fails here
      // instead of throwing.
      EXPECT_NE(result.value("reason", "").find(c.rejectedField), std::string::npos)
          << c.name << ": the reason should name " << c.rejectedField << ", got " << result.dump();
    }
  }
  // Nothing of a refused sale was stored.
  EXPECT_EQ(getJson(client_, shop, "/orders?limit=50")["total"], accepted);
}

// The sales of the two stores are interleaved on purpose. One counter for the whole backend would
// give the second store's sale #1003, while a counter per store gives it #1001 and lets the first
// store run on from #1001 to #1003.
TEST_F(CommerceOrders, OrderNumbersCountUpPerStore) {
  const Shop first = openShop(client_, uniqueEmail("numbers-a"));
  const Shop second = openShop(client_, uniqueEmail("numbers-b"));
  const std::string sugar = addProduct(client_, first, {{"title", "Sugar 1kg"}, {"price", 180}});
  const std::string salt = addProduct(client_, second, {{"title", "Salt"}, {"price", 40}});

  JsonAnswer a1 = sellAtTill(client_, first, {{{"product_id", sugar}, {"quantity", 1}}});
  // This sale was made offline but is pushed between two online till sales, which shows that both
  // paths draw from the same counter: it gets #1002 and the next till sale #1003.
  JsonAnswer offline =
      push(client_, first.token,
           {upsertOf("m-numbers-1", "orders", offlineSale("numbers-uuid-1", first.sellerId))});
  JsonAnswer b1 = sellAtTill(client_, second, {{{"product_id", salt}, {"quantity", 2}}});
  JsonAnswer a3 = sellAtTill(client_, first, {{{"product_id", sugar}, {"quantity", 1}}});
  ASSERT_EQ(a1.status, 201) << a1.raw;
  ASSERT_EQ(b1.status, 201) << b1.raw;
  ASSERT_EQ(a3.status, 201) << a3.raw;

  EXPECT_EQ(a1.body["order_number"], "#1001");
  const Json synced = offline.body["results"][0]["server_row"];
  EXPECT_EQ(synced["order_number"], "#1002");
  // The number the till printed while offline is kept beside the store's own number, not replaced
  // by it.
  EXPECT_EQ(synced["offline_order_number"], "OFF-NUMBER");
  EXPECT_EQ(a3.body["order_number"], "#1003");
  EXPECT_EQ(b1.body["order_number"], "#1001");

  // The same till sale pushed again under another mutation id stays one order.
  JsonAnswer again =
      push(client_, first.token,
           {upsertOf("m-numbers-2", "orders", offlineSale("numbers-uuid-1", first.sellerId))});
  // The backend recognises the sale by its client id, numbers-uuid-1, and answers with the row it
  // already has. The mutation id cannot do this, since it differs between the two pushes.
  EXPECT_EQ(again.body["results"][0]["server_row"]["_id"], synced["_id"]);
  EXPECT_EQ(getJson(client_, first, "/orders")["total"], 3);

  // The store's order ID format applies from the next order on.
  ASSERT_EQ(request(client_, "PUT", "/sellers/me",
                    {{"order_prefix", "MM-"}, {"order_suffix", "/KE"}}, first.token)
                .status,
            200);
  // The counter goes on from 1003 to 1004, so the new format does not restart it. It also shows
  // that the repeated push above used up no number; otherwise this sale would be 1005.
  JsonAnswer a4 = sellAtTill(client_, first, {{{"product_id", sugar}, {"quantity", 1}}});
  EXPECT_EQ(a4.body["order_number"], "MM-1004/KE");
}

// Covers the two ways a product holds stock, by location and by variant, within one sale, and
// follows the figures through the sale, the cancellation and a second cancellation.
TEST_F(CommerceOrders, StockLeavesTheSellingLocationAndComesBackOnCancel) {
  const Shop shop = openShop(client_, uniqueEmail("stock"));
  const std::string shopFloor = addLocation(client_, shop, "Gikomba stall");
  const std::string store = addLocation(client_, shop, "Kawangware store");
  // Starts with 5 on the shop floor and 4 in the store, so the product as a whole has 9. The two
  // amounts differ so that taking stock from the wrong place shows up in the figures.
  const std::string flour = addProduct(client_, shop,
                                       {{"title", "Maize flour 2kg"},
                                        {"price", 210},
                                        {"inventory_locations",
                                         {{{"location_id", shopFloor}, {"available", 5}},
                                          {{"location_id", store}, {"available", 4}}}}});
  const Json sizes =
      Json::array({{{"name", "M"}, {"options", {{"Size", "M"}}}, {"price", 1500}, {"stock", 6}},
                   {{"name", "L"}, {"options", {{"Size", "L"}}}, {"price", 1600}, {"stock", 2}}});
  const std::string shirt =
      addProduct(client_, shop, {{"title", "Kitenge shirt"}, {"price", 1500}, {"variants", sizes}});
  const Json shirtBefore = getJson(client_, shop, "/products/" + shirt);
  // Variant ids are not sent with the product, so they have to be read back. Index 1 is size L
  // because the test counts on variants coming back in the order they were sent.
  const std::string large = shirtBefore["variants"][1]["_id"];

  JsonAnswer sale = sellAtTill(client_, shop,
                               {{{"product_id", flour}, {"quantity", 3}},
                                {{"product_id", shirt}, {"variant_id", large}, {"quantity", 2}}},
                               {{"location_id", store}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  // The sale lines give no price, and the expected sum uses size L's own 1600 rather than the
  // shirt's 1500: 630 + 3200 = 3830. Pricing by the product alone would give 3630.
  EXPECT_DOUBLE_EQ(sale.body["total"].get<double>(), 3 * 210 + 2 * 1600);

  Json flourAfter = getJson(client_, shop, "/products/" + flour);
  // The store had 4 and the sale names it as the selling location, so 4 - 3 = 1 is left there.
  EXPECT_EQ(stockAt(flourAfter, store)["available"], 1);
  EXPECT_EQ(stockAt(flourAfter, shopFloor)["available"], 5) << "another location is untouched";
  // The product's own stock is the sum over its locations and must move with them: 5 + 1 = 6.
  EXPECT_EQ(flourAfter["stock"], 6);
  Json shirtAfter = getJson(client_, shop, "/products/" + shirt);
  EXPECT_EQ(shirtAfter["variants"][1]["stock"], 0);
  EXPECT_EQ(shirtAfter["variants"][0]["stock"], 6);
  // With variants, the product's stock is the sum over the variants: 6 of size M and none of size
  // L.
  EXPECT_EQ(shirtAfter["stock"], 6);

  const std::string orderId = sale.body["order_id"];
  // A cancel gives no quantities or location. What to give back, and where, has to come from the
  // order itself.
  JsonAnswer cancelled =
      request(client_, "POST", "/orders/" + orderId + "/cancel", nullptr, shop.token);
  ASSERT_EQ(cancelled.status, 200) << cancelled.raw;
  EXPECT_EQ(cancelled.body["status"], "cancelled");
  flourAfter = getJson(client_, shop, "/products/" + flour);
  // The 3 units return to the location that sold them, so the store is back at 4 and the product
  // at 5 + 4 = 9.
  EXPECT_EQ(stockAt(flourAfter, store)["available"], 4);
  EXPECT_EQ(flourAfter["stock"], 9);
  EXPECT_EQ(getJson(client_, shop, "/products/" + shirt)["variants"][1]["stock"], 2);

  // A second cancel is refused and gives nothing back twice.
  EXPECT_EQ(request(client_, "POST", "/orders/" + orderId + "/cancel", nullptr, shop.token).status,
            409);
  // Giving the flour back a second time would show here as 12.
  EXPECT_EQ(getJson(client_, shop, "/products/" + flour)["stock"], 9);
}

// The product a sale's VAT was priced from is the one its first line takes stock from;
// a second line of the same product must take from what the first left.
TEST_F(CommerceOrders, EveryLineOfOneProductTakesItsOwnStock) {
  const Shop shop = openShop(client_, uniqueEmail("lines"));
  const std::string flour =
      addProduct(client_, shop, {{"title", "Maize flour 2kg"}, {"price", 210}, {"stock", 10}});
  const Json sizes =
      Json::array({{{"name", "M"}, {"options", {{"Size", "M"}}}, {"price", 1500}, {"stock", 6}},
                   {{"name", "L"}, {"options", {{"Size", "L"}}}, {"price", 1600}, {"stock", 2}}});
  const std::string shirt =
      addProduct(client_, shop, {{"title", "Kitenge shirt"}, {"price", 1500}, {"variants", sizes}});
  const Json variants = getJson(client_, shop, "/products/" + shirt)["variants"];

  // The two products alternate, so neither product's second line directly follows its first. Flour
  // goes 10 - 3 - 2 = 5. If the second flour line worked from the stock as it was before the sale,
  // 10 - 2 = 8 would be written and the first line's 3 units would be lost.
  JsonAnswer sale =
      sellAtTill(client_, shop,
                 {{{"product_id", flour}, {"quantity", 3}},
                  {{"product_id", shirt}, {"variant_id", variants[0]["_id"]}, {"quantity", 1}},
                  {{"product_id", flour}, {"quantity", 2}},
                  {{"product_id", shirt}, {"variant_id", variants[1]["_id"]}, {"quantity", 2}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;

  EXPECT_EQ(getJson(client_, shop, "/products/" + flour)["stock"], 5);
  const Json shirtAfter = getJson(client_, shop, "/products/" + shirt);
  // The two shirt lines take from different variants of one product: M goes from 6 to 5 and L from
  // 2 to 0. The second update must not write back the old figure for M, and the product's own
  // stock has to end at 5 + 0.
  EXPECT_EQ(shirtAfter["variants"][0]["stock"], 5);
  EXPECT_EQ(shirtAfter["variants"][1]["stock"], 0);
  EXPECT_EQ(shirtAfter["stock"], 5);
}

TEST_F(CommerceOrders, ManualOrderTotalsItsLinesAndDraftsKeepTheirStock) {
  const Shop shop = openShop(client_, uniqueEmail("manual"));
  const std::string tea =
      addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}, {"stock", 20}});
  // The discount amount of 30 covers the whole order: the 10 given as its value plus the 20
  // already on the tea line. The second line's product id was not made by `addProduct`, so an
  // order may hold a line that matches no product in the shop.
  const Json body = {
      {"items",
       {{{"product_id", tea},
         {"title", "Tea leaves"},
         {"price", 95},
         {"quantity", 4},
         {"discount", 20}},
        {{"product_id", "custom_1700000000000"},
         {"title", "Gift wrapping"},
         {"price", 50},
         {"quantity", 1}}}},
      {"customer",
       {{"name", "Achieng Otieno"}, {"email", "achieng@example.com"}, {"phone", "0712345678"}}},
      {"shipping_address", {{"address", "Moi Avenue 12"}, {"city", "Nairobi"}, {"country", ""}}},
      {"discount", {{"type", "amount"}, {"value", 10}, {"amount", 30}}},
      {"shipping", {{"amount", 200}}},
      {"tax_id", " p051234567x "},
      {"tags", {"vip", " vip ", "", "wholesale"}},
      {"payment_due_later", true}};
  JsonAnswer created = request(client_, "POST", "/orders/seller", body, shop.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const Json order = created.body["order"];
  // The subtotal is taken before any discount: 4 x 95 + 50 = 430. The line discount of 20 is not
  // subtracted here because it is part of the 30 taken off in the total. Subtracting it in both
  // places would give 580 instead of 600.
  EXPECT_DOUBLE_EQ(order["subtotal"].get<double>(), 430);
  EXPECT_DOUBLE_EQ(order["total"].get<double>(), 430 - 30 + 200);
  // The tax id is trimmed and put into capitals before it is stored.
  EXPECT_EQ(order["tax_id"], "P051234567X");
  // Tags are trimmed first, then blank ones and repeats are dropped, so " vip " becomes a second
  // "vip" and disappears.
  EXPECT_EQ(order["tags"], Json({"vip", "wholesale"}));
  // The body sends an empty country, and an empty one is filled in just as a missing one might be.
  EXPECT_EQ(order["shipping_address"]["country"], "Kenya");
  EXPECT_EQ(order["payment"]["status"], "pending");
  EXPECT_FALSE(order.contains("etims_sync_status")) << "unpaid orders are not fiscalised";
  // Stock leaves when the order is placed, not when it is paid: 20 - 4 = 16 although payment is
  // still pending.
  EXPECT_EQ(getJson(client_, shop, "/products/" + tea)["stock"], 16);

  Json draftBody = body;
  // The draft is the same body without the payment field and with its own status, so the only
  // reason for stock to behave differently is that it is a draft.
  draftBody.erase("payment_due_later");
  draftBody["status"] = "draft";
  JsonAnswer draft = request(client_, "POST", "/orders/seller", draftBody, shop.token);
  ASSERT_EQ(draft.status, 201) << draft.raw;
  EXPECT_EQ(getJson(client_, shop, "/products/" + tea)["stock"], 16) << "a draft takes no stock";
  EXPECT_EQ(getJson(client_, shop, "/orders?status=draft")["total"], 1);
  EXPECT_EQ(getJson(client_, shop, "/orders")["total"], 1) << "drafts stay off the order list";

  const std::string draftId = draft.body["_id"];
  // The edit sends items and nothing else. The draft keeps its id and order number, while the
  // total is worked out again as 2 x 95 = 190, with no trace of the earlier discount or shipping.
  JsonAnswer edited =
      request(client_, "PUT", "/orders/" + draftId + "/draft",
              {{"items", {{{"product_id", tea}, {"price", 95}, {"quantity", 2}}}}}, shop.token);
  ASSERT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["order_number"], draft.body["order_number"]);
  EXPECT_DOUBLE_EQ(edited.body["total"].get<double>(), 190);
  EXPECT_FALSE(edited.body.contains("customer")) << "an edit replaces the draft whole";
  // The id here belongs to the placed order, not the draft. Its stock has already been taken, so
  // an edit through the draft path must be a conflict.
  EXPECT_EQ(
      request(client_, "PUT", "/orders/" + order["_id"].get<std::string>() + "/draft",
              {{"items", {{{"product_id", tea}, {"price", 95}, {"quantity", 2}}}}}, shop.token)
          .status,
      409);
  EXPECT_EQ(
      request(client_, "DELETE", "/orders/" + order["_id"].get<std::string>(), nullptr, shop.token)
          .status,
      409)
      << "only drafts may be deleted";
  EXPECT_EQ(request(client_, "DELETE", "/orders/" + draftId, nullptr, shop.token).status, 200);
  EXPECT_EQ(getJson(client_, shop, "/orders?status=draft")["total"], 0);

  // One digit shorter than the id accepted above. The lower case letters and spaces around that
  // one were tolerated, but a wrong length is not repaired.
  Json wrongPin = body;
  wrongPin["tax_id"] = "P05123456X";
  JsonAnswer refused = request(client_, "POST", "/orders/seller", wrongPin, shop.token);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.value("error", "").find("tax_id"), std::string::npos) << refused.raw;
}

// The create-order screen's body for one line of `productId`.
Json createBody(const std::string& productId, Json extra = Json::object()) {
  Json body = {{"items", {{{"product_id", productId}, {"price", 95}, {"quantity", 1}}}},
               {"customer", {{"name", "Achieng Otieno"}, {"email", "achieng@example.com"}}}};
  // `update` replaces whole top-level values and does not merge inside them. An `extra` with
  // `items` therefore replaces the line built here, while one with only `client_uuid` leaves the
  // line and the customer as they are.
  body.update(extra);
  return body;
}

// Counts orders by their exact client id. The search may match on other fields too, so its rows
// are filtered again, and an order without a client id reads as an empty string and is passed
// over. More than one row in the result means that a resend made a duplicate.
Json ordersWithClientId(httplib::Client& client, const Shop& shop, const std::string& uuid) {
  Json found = Json::array();
  const Json page = getJson(client, shop, "/orders?search=" + uuid);
  for (const auto& order : page["orders"]) {
    if (order.value("client_uuid", "") == uuid) {
      found.push_back(order);
    }
  }
  return found;
}

TEST_F(CommerceOrders, ACreateSentAgainUnderItsClientIdIsOneOrderWhicheverPathCameFirst) {
  const Shop shop = openShop(client_, uniqueEmail("client-id"));
  const std::string tea =
      addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}, {"stock", 20}});

  // Sent twice online (the first answer was lost), then saved offline and pushed.
  JsonAnswer first = request(client_, "POST", "/orders/seller",
                             createBody(tea, {{"client_uuid", "mkq-a1"}}), shop.token);
  ASSERT_EQ(first.status, 201) << first.raw;
  // The answer is 200 where the first was 201, which lets a caller tell an order that was found
  // from one that was created. The body is the same order in both cases.
  JsonAnswer again = request(client_, "POST", "/orders/seller",
                             createBody(tea, {{"client_uuid", "mkq-a1"}}), shop.token);
  EXPECT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["_id"], first.body["_id"]);
  EXPECT_EQ(again.body["order_number"], first.body["order_number"]);
  // The pushed sale is built by `offlineSale` and differs from the online body. It is matched by
  // client id alone, so the contents need not agree for it to count as the same order.
  JsonAnswer pushed = push(client_, shop.token,
                           {upsertOf("mut-a1", "orders", offlineSale("mkq-a1", shop.sellerId))});
  ASSERT_EQ(pushed.status, 200) << pushed.raw;
  EXPECT_EQ(pushed.body["results"][0]["server_row"].value("_id", ""), first.body["_id"])
      << pushed.raw;
  EXPECT_EQ(ordersWithClientId(client_, shop, "mkq-a1").size(), 1u);
  EXPECT_EQ(getJson(client_, shop, "/products/" + tea)["stock"], 19) << "stock taken once";

  // Pushed from the offline queue first, then the online create's retry arrives.
  JsonAnswer offline = push(client_, shop.token,
                            {upsertOf("mut-b2", "orders", offlineSale("mkq-b2", shop.sellerId))});
  ASSERT_EQ(offline.status, 200) << offline.raw;
  // `at(0)` throws if the push stored no order, which ends the test here rather than comparing
  // against nothing further down.
  const Json pushedOrder = ordersWithClientId(client_, shop, "mkq-b2").at(0);
  // The opposite direction: the online path has to look for orders that came in by push, not only
  // for those it created itself.
  JsonAnswer late = request(client_, "POST", "/orders/seller",
                            createBody(tea, {{"client_uuid", "mkq-b2"}}), shop.token);
  EXPECT_EQ(late.status, 200) << late.raw;
  EXPECT_EQ(late.body["_id"], pushedOrder["_id"]);
  EXPECT_EQ(ordersWithClientId(client_, shop, "mkq-b2").size(), 1u);
  // Five requests under two client ids leave two orders.
  EXPECT_EQ(getJson(client_, shop, "/orders")["total"], 2);
}

// Completing a draft is a normal create whose body names the draft in `draft_id`. The test follows
// one draft through a refused completion, a successful one, a second attempt and a resend, and the
// shop must end with a single order.
TEST_F(CommerceOrders, CompletingADraftRemovesItSoItCannotBeCompletedTwice) {
  const Shop shop = openShop(client_, uniqueEmail("complete-draft"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}});
  JsonAnswer draft = request(client_, "POST", "/orders/seller",
                             createBody(tea, {{"status", "draft"}}), shop.token);
  ASSERT_EQ(draft.status, 201) << draft.raw;
  const std::string draftId = draft.body["_id"];

  // A completion refused for its body leaves the draft where it was.
  JsonAnswer refused =
      request(client_, "POST", "/orders/seller",
              createBody(tea, {{"draft_id", draftId}, {"tax_id", "P05"}}), shop.token);
  // The body has to be checked before the draft is touched. If the draft were removed first, a
  // typing error in the tax id would cost the seller the whole draft.
  EXPECT_EQ(refused.status, 400) << refused.raw;
  EXPECT_EQ(getJson(client_, shop, "/orders?status=draft")["total"], 1);

  // The client id c-1 is what lets a later resend of this request be told apart from a new attempt
  // to complete the same draft.
  JsonAnswer completed =
      request(client_, "POST", "/orders/seller",
              createBody(tea, {{"draft_id", draftId}, {"client_uuid", "c-1"}}), shop.token);
  ASSERT_EQ(completed.status, 201) << completed.raw;
  EXPECT_EQ(getJson(client_, shop, "/orders?status=draft")["total"], 0);
  // The completed order has an id of its own, and the draft's id no longer leads anywhere.
  EXPECT_EQ(request(client_, "GET", "/orders/" + draftId, nullptr, shop.token).status, 404);

  // The new client id makes this a separate attempt, so it is a conflict. The message has to
  // contain the draft's id, so that the caller can tell which draft is gone.
  JsonAnswer twice =
      request(client_, "POST", "/orders/seller",
              createBody(tea, {{"draft_id", draftId}, {"client_uuid", "c-2"}}), shop.token);
  EXPECT_EQ(twice.status, 409) << twice.raw;
  EXPECT_NE(twice.body.value("error", "").find(draftId), std::string::npos) << twice.raw;
  // The first completion sent again answers its order, not a conflict.
  JsonAnswer retried =
      request(client_, "POST", "/orders/seller",
              createBody(tea, {{"draft_id", draftId}, {"client_uuid", "c-1"}}), shop.token);
  // The client id has to be looked up before the draft. By now the draft no longer exists, so
  // checking it first would answer 409 to a caller whose order went through.
  EXPECT_EQ(retried.status, 200) << retried.raw;
  EXPECT_EQ(retried.body["_id"], completed.body["_id"]);

  const std::string orderId = completed.body["_id"];
  // The id exists but belongs to a finished order. The answer is again 409, this time with the
  // order number in the message instead of the id that was sent.
  JsonAnswer notDraft = request(client_, "POST", "/orders/seller",
                                createBody(tea, {{"draft_id", orderId}}), shop.token);
  EXPECT_EQ(notDraft.status, 409) << notDraft.raw;
  EXPECT_NE(
      notDraft.body.value("error", "").find(completed.body["order_number"].get<std::string>()),
      std::string::npos)
      << notDraft.raw;
  EXPECT_EQ(getJson(client_, shop, "/orders")["total"], 1);
}

TEST_F(CommerceOrders, TheCreateBodyNamesUnknownFieldsAndDiscountsOutOfRange) {
  const Shop shop = openShop(client_, uniqueEmail("create-body"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}});
  // Builds an `items` value with a single line of 4 x 95 = 380 and lays the given fields over it.
  // The result goes to `createBody` as `extra`, where it replaces the default line of one unit.
  auto withLine = [&](Json line) {
    Json item = {{"product_id", tea}, {"price", 95}, {"quantity", 4}};
    item.update(line);
    return Json{{"items", {item}}};
  };
  // The body holds only what differs from a valid create, so a refusal can be traced to the one
  // field named beside it.
  struct Case {
    Json body;
    const char* field;  // nullptr: accepted
  };
  // Limits are tested from both sides. A line discount of 381 on a line worth 380 is refused and
  // 380 is accepted; a percentage of 150 is refused and 100 is accepted, with an amount of 95 that
  // equals the default single line.
  const std::vector<Case> cases = {
      {{{"coupon", "FREE"}}, "coupon"},
      {withLine({{"colour", "red"}}), "items[0].colour"},
      {withLine({{"discount", 381}}), "items[0].discount"},
      {withLine({{"discount", -1}}), "items[0].discount"},
      {{{"discount", {{"type", "percent"}, {"value", 150}, {"amount", 0}}}}, "discount.value"},
      {{{"discount", {{"type", "amount"}, {"value", 10}, {"amount", -5}}}}, "discount.amount"},
      {{{"discount", {{"type", "bogus"}, {"value", 1}, {"amount", 1}}}}, "discount.type"},
      {{{"shipping", {{"amount", -1}}}}, "shipping.amount"},
      {{{"client_uuid", 42}}, "client_uuid"},
      {{{"draft_id", true}}, "draft_id"},
      // Edges that hold: the whole line off, all of it a percentage.
      {withLine({{"discount", 380}, {"sku", "TEA-1"}}), nullptr},
      {{{"discount", {{"type", "percent"}, {"value", 100}, {"amount", 95}}}}, nullptr},
  };
  for (const auto& c : cases) {
    Json body = createBody(tea, c.body);
    // Adds the full body to any failure message in this round of the loop, since the cases have no
    // names.
    SCOPED_TRACE(body.dump());
    JsonAnswer answer = request(client_, "POST", "/orders/seller", body, shop.token);
    if (c.field == nullptr) {
      EXPECT_EQ(answer.status, 201) << answer.raw;
      continue;
    }
    EXPECT_EQ(answer.status, 400) << answer.raw;
    // The error has to give the path to the field, such as `items[0].colour`, so that a screen can
    // point to the line at fault.
    EXPECT_NE(answer.body.value("error", "").find(c.field), std::string::npos) << answer.raw;
  }

  // Editing a draft shares the body and its checks.
  JsonAnswer draft = request(client_, "POST", "/orders/seller",
                             createBody(tea, {{"status", "draft"}}), shop.token);
  ASSERT_EQ(draft.status, 201) << draft.raw;
  const std::string path = "/orders/" + draft.body["_id"].get<std::string>() + "/draft";
  // The last row is particular to editing: `draft_id` with a text value is allowed when creating
  // but refused here, because the path already says which draft is meant.
  for (const auto& [extra, field] :
       std::vector<std::pair<Json, std::string>>{{{{"coupon", "FREE"}}, "coupon"},
                                                 {withLine({{"colour", "red"}}), "items[0].colour"},
                                                 {{{"draft_id", "x"}}, "draft_id"}}) {
    JsonAnswer answer = request(client_, "PUT", path, createBody(tea, extra), shop.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_NE(answer.body.value("error", "").find(field), std::string::npos) << answer.raw;
  }
}

TEST_F(CommerceOrders, TagsAreCleanedAndOnlyTagsAndTheFlagChangeByPatch) {
  const Shop shop = openShop(client_, uniqueEmail("tags"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}});
  JsonAnswer created = request(client_, "POST", "/orders/seller", createBody(tea), shop.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string path = "/orders/" + created.body["_id"].get<std::string>();

  JsonAnswer tagged =
      request(client_, "PATCH", path,
              {{"tags", {" vip ", "", "   ", "vip", "wholesale", "Wholesale"}}}, shop.token);
  ASSERT_EQ(tagged.status, 200) << tagged.raw;
  // Repeats are compared after trimming but with regard to case, so "wholesale" and "Wholesale"
  // both stay. The tags keep the order in which they first appeared.
  EXPECT_EQ(tagged.body["tags"], Json({"vip", "wholesale", "Wholesale"}));
  EXPECT_EQ(getJson(client_, shop, path)["tags"], tagged.body["tags"]);

  // Wrong types and fields that may not change are mixed here. The third row matters most: its
  // tags are valid, but the status beside them must cause the whole change to be refused.
  for (const auto& [body, field] : std::vector<std::pair<Json, std::string>>{
           {{{"tags", {"vip", 7}}}, "tags"},
           {{{"tags", "vip"}}, "tags"},
           {{{"tags", {"vip"}}, {"status", "delivered"}}, "status"},
           {{{"total", 1}}, "total"},
           {{{"flagged", "yes"}}, "flagged"}}) {
    JsonAnswer refused = request(client_, "PATCH", path, body, shop.token);
    EXPECT_EQ(refused.status, 400) << body.dump();
    EXPECT_NE(refused.body.value("error", "").find(field), std::string::npos) << refused.raw;
  }
  const Json after = getJson(client_, shop, path);
  // If the valid tags of the third row had been applied before its status was refused, only "vip"
  // would be left here.
  EXPECT_EQ(after["tags"], tagged.body["tags"]) << "a refused change changes nothing";
  EXPECT_EQ(after["status"], "pending");
}

TEST_F(CommerceOrders, ANoteKeepsItsTextAuthorAndTime) {
  const Shop shop = openShop(client_, uniqueEmail("notes"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}});
  JsonAnswer created = request(client_, "POST", "/orders/seller", createBody(tea), shop.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string path = "/orders/" + created.body["_id"].get<std::string>() + "/notes";
  // The second author is a staff member with the one permission that orders need, so two different
  // accounts write to the same order.
  const SignedIn cashier =
      addStaff(client_, shop.token, uniqueEmail("notes-staff"), {"manage_orders"});

  ASSERT_EQ(
      request(client_, "POST", path, {{"note", "  Call before delivery  "}}, shop.token).status,
      200);
  JsonAnswer second =
      request(client_, "POST", path, {{"note", "Paid half in cash"}}, cashier.token);
  ASSERT_EQ(second.status, 200) << second.raw;
  const Json notes =
      getJson(client_, shop, "/orders/" + created.body["_id"].get<std::string>())["internal_notes"];
  ASSERT_EQ(notes.size(), 2u) << notes.dump();
  // The requests send only the text, so the author has to come from the signed-in account. The
  // first text is also trimmed at both ends, and the notes stay in the order they were added.
  const std::pair<const char*, const char*> expected[] = {{"Call before delivery", "Store owner"},
                                                          {"Paid half in cash", "Staff member"}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(notes[i]["message"], expected[i].first);
    EXPECT_EQ(notes[i]["author"], expected[i].second);
    EXPECT_EQ(notes[i]["type"], "note");
    EXPECT_TRUE(parseIsoTime(notes[i].value("created_at", ""))) << notes[i].dump();
  }
  // Times in one fixed ISO format sort as text in the same order as in time. Equal values are
  // allowed because both notes may fall within the same unit of the clock.
  EXPECT_LE(notes[0]["created_at"].get<std::string>(), notes[1]["created_at"].get<std::string>());

  // An empty text, one with only white space, a missing field and a number are all refused under
  // the same field name. White space has to be trimmed before the check for emptiness, or the
  // second would pass.
  for (const Json& body :
       {Json{{"note", ""}}, Json{{"note", "  \n "}}, Json::object(), Json{{"note", 5}}}) {
    JsonAnswer refused = request(client_, "POST", path, body, shop.token);
    EXPECT_EQ(refused.status, 400) << body.dump();
    EXPECT_NE(refused.body.value("error", "").find("note"), std::string::npos) << refused.raw;
  }
  EXPECT_EQ(
      getJson(client_, shop, "/orders/" + created.body["_id"].get<std::string>())["internal_notes"]
          .size(),
      2u);
}

TEST_F(CommerceOrders, ACancelledOrderCannotBeMarkedPaid) {
  const Shop shop = openShop(client_, uniqueEmail("cancelled-paid"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea leaves"}, {"price", 95}});
  JsonAnswer created = request(client_, "POST", "/orders/seller",
                               createBody(tea, {{"payment_due_later", true}}), shop.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string path = "/orders/" + created.body["_id"].get<std::string>();
  // The order is cancelled while its payment is still pending, so being paid already cannot be the
  // reason for the refusal below.
  ASSERT_EQ(request(client_, "POST", path + "/cancel", nullptr, shop.token).status, 200);

  JsonAnswer refused = request(client_, "POST", path + "/mark-paid", nullptr, shop.token);
  EXPECT_EQ(refused.status, 409) << refused.raw;
  EXPECT_NE(refused.body.value("error", "").find("cancelled"), std::string::npos) << refused.raw;
  // Read again from the backend, because a refusal that had already changed the payment or started
  // fiscalising would not show in the answer.
  const Json order = getJson(client_, shop, path);
  EXPECT_EQ(order["payment"]["status"], "pending");
  EXPECT_FALSE(order.contains("etims_sync_status")) << "nothing was fiscalised";
}

TEST_F(CommerceOrders, ListFiltersSearchAndArchive) {
  const Shop shop = openShop(client_, uniqueEmail("list"));
  const std::string milk = addProduct(client_, shop, {{"title", "Milk 500ml"}, {"price", 60}});
  // Two orders that differ in payment, fulfilment and customer name, so each filter below has one
  // to find and one to leave out.
  JsonAnswer paid = sellAtTill(client_, shop, {{{"product_id", milk}, {"quantity", 1}}},
                               {{"customer", {{"name", "Baraka Mwangi"}}}});
  JsonAnswer unpaid = request(client_, "POST", "/orders/seller",
                              {{"items", {{{"product_id", milk}, {"price", 60}, {"quantity", 2}}}},
                               {"customer", {{"name", "Njeri Wambui"}}},
                               {"payment_due_later", true}},
                              shop.token);
  ASSERT_EQ(paid.status, 201) << paid.raw;
  ASSERT_EQ(unpaid.status, 201) << unpaid.raw;
  const std::string unpaidId = unpaid.body["_id"];

  EXPECT_EQ(getJson(client_, shop, "/orders?filter=unpaid")["orders"][0]["_id"], unpaidId);
  EXPECT_EQ(getJson(client_, shop, "/orders?filter=unpaid")["total"], 1);
  // The till sale counts as handed over at once, which leaves only the unpaid order.
  EXPECT_EQ(getJson(client_, shop, "/orders?filter=unfulfilled")["total"], 1);
  // The search is in lower case and the stored name is not, so matching has to ignore case.
  EXPECT_EQ(getJson(client_, shop, "/orders?search=baraka")["orders"][0]["_id"],
            paid.body["order_id"]);
  EXPECT_EQ(getJson(client_, shop, "/orders?search=nobody")["total"], 0);
  // A date that cannot be read is an error. Ignoring it would return the full list as though the
  // filter had been applied.
  EXPECT_EQ(request(client_, "GET", "/orders?created_after=yesterday", nullptr, shop.token).status,
            400);

  ASSERT_EQ(
      request(client_, "POST", "/orders/" + unpaidId + "/archive", nullptr, shop.token).status,
      200);
  // An archived order leaves the normal list but is still there under its own status, and
  // unarchiving brings it back to the same list.
  EXPECT_EQ(getJson(client_, shop, "/orders")["total"], 1);
  EXPECT_EQ(getJson(client_, shop, "/orders?status=archived")["orders"][0]["_id"], unpaidId);
  ASSERT_EQ(
      request(client_, "POST", "/orders/" + unpaidId + "/unarchive", nullptr, shop.token).status,
      200);
  EXPECT_EQ(getJson(client_, shop, "/orders")["total"], 2);
}

TEST_F(CommerceOrders, ListCountsItsPages) {
  const Shop shop = openShop(client_, uniqueEmail("pages"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea 250g"}, {"price", 120}});
  for (int sale = 0; sale < 5; ++sale) {
    ASSERT_EQ(sellAtTill(client_, shop, {{{"product_id", tea}, {"quantity", 1}}}).status, 201);
  }
  struct PageCase {
    const char* query;
    int pages;
    std::size_t rows;
  };
  // Five orders at two per page make three pages, the last with one row. Five per page is the
  // exact fit, where rounding up carelessly would give two pages. Page 4 is past the end: it has
  // no rows, yet the page count stays 3.
  for (const PageCase& page :
       {PageCase{"/orders?limit=2&page=1", 3, 2}, PageCase{"/orders?limit=2&page=3", 3, 1},
        PageCase{"/orders?limit=5&page=1", 1, 5}, PageCase{"/orders?limit=2&page=4", 3, 0}}) {
    const Json answer = getJson(client_, shop, page.query);
    EXPECT_EQ(answer["total_pages"], page.pages) << page.query;
    EXPECT_EQ(answer["pages"], page.pages) << page.query;
    EXPECT_EQ(answer["orders"].size(), page.rows) << page.query;
  }
  // No order matches, since the till sales are paid, and the count is then 0 rather than one empty
  // page.
  EXPECT_EQ(getJson(client_, shop, "/orders?filter=unpaid&limit=2")["total_pages"], 0);
}

// Follows an order from unpaid to paid through the link a customer receives: quote, mail, payment,
// and then a refused second payment.
TEST_F(CommerceOrders, UnpaidOrderGetsAShippingQuoteAndAPayLinkByMail) {
  const Shop shop = openShop(client_, uniqueEmail("paylink"));
  const std::string sofa = addProduct(client_, shop, {{"title", "Sofa"}, {"price", 25000}});
  JsonAnswer created =
      request(client_, "POST", "/orders/seller",
              {{"items", {{{"product_id", sofa}, {"price", 25000}, {"quantity", 1}}}},
               {"customer", {{"name", "Kevin Otieno"}, {"email", "kevin@example.com"}}},
               {"payment_due_later", true}},
              shop.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string path = "/orders/" + created.body["_id"].get<std::string>();

  JsonAnswer quoted =
      request(client_, "POST", path + "/shipping-quote", {{"shipping_cost", 1200}}, shop.token);
  ASSERT_EQ(quoted.status, 200) << quoted.raw;
  // The quote is added to the total at once: 25000 + 1200 = 26200. The same answer carries the
  // link to pay that amount.
  EXPECT_DOUBLE_EQ(quoted.body["total"].get<double>(), 26200);
  const std::string link = quoted.body.value("pay_url", "");
  ASSERT_NE(link.find("/dev/pay/"), std::string::npos) << quoted.raw;
  EXPECT_EQ(request(client_, "POST", path + "/shipping-quote", {{"shipping_cost", -5}}, shop.token)
                .status,
            400);

  JsonAnswer sent = request(client_, "POST", path + "/send-invoice", nullptr, shop.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  // The mailbox is read without a token and filtered by address. No other test in this suite sends
  // an invoice, so the first message must be the one just sent.
  JsonAnswer mailbox = request(client_, "GET", "/dev/mailbox?to=kevin@example.com");
  ASSERT_FALSE(mailbox.body["messages"].empty());
  const std::string mail = mailbox.body["messages"][0]["body"];
  // The mail must hold the very link that the quote returned, and the new total with shipping
  // included.
  EXPECT_NE(mail.find(link), std::string::npos) << mail;
  EXPECT_NE(mail.find("KES 26,200.00"), std::string::npos) << mail;

  // The link may name a host, but `client_` already has one, so only the part from /dev/pay/
  // onwards is used. No token is sent, as the customer who pays is not signed in.
  auto paid = client_.Post((link.substr(link.find("/dev/pay/")) + "/pay").c_str(), "",
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(paid);
  const Json order = getJson(client_, shop, path);
  EXPECT_EQ(order["payment"]["status"], "paid");
  // Fiscalising starts with the payment: the field has a value now, while an order still waiting
  // for payment does not carry it at all.
  EXPECT_NE(order.value("etims_sync_status", ""), "");
  EXPECT_EQ(request(client_, "POST", path + "/mark-paid", nullptr, shop.token).status, 409)
      << "a paid order is not paid twice";

  // This order has no customer, so there is no address to send an invoice to and the request is
  // refused with 400.
  JsonAnswer noEmail =
      request(client_, "POST", "/orders/seller",
              {{"items", {{{"product_id", sofa}, {"price", 25000}, {"quantity", 1}}}},
               {"payment_due_later", true}},
              shop.token);
  EXPECT_EQ(request(client_, "POST",
                    "/orders/" + noEmail.body["_id"].get<std::string>() + "/send-invoice", nullptr,
                    shop.token)
                .status,
            400);
}

TEST_F(CommerceOrders, AnotherStoresOrderIsNotFound) {
  // Both shops are real and signed in, so the refusals below come from ownership and not from a
  // bad token.
  const Shop owner = openShop(client_, uniqueEmail("walls-a"));
  const Shop other = openShop(client_, uniqueEmail("walls-b"));
  const std::string bread = addProduct(client_, owner, {{"title", "Bread"}, {"price", 65}});
  JsonAnswer sale = sellAtTill(client_, owner, {{{"product_id", bread}, {"quantity", 1}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  const std::string id = sale.body["order_id"];
  const std::string uuid = sale.body["client_uuid"];

  EXPECT_EQ(request(client_, "GET", "/orders/" + id, nullptr, owner.token).status, 200);
  EXPECT_EQ(request(client_, "GET", "/orders/" + uuid, nullptr, owner.token).status, 200)
      << "an order is also found by its till's client id";
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/orders/" + id},
           {"GET", "/orders/" + id + "/invoice-pdf"},
           {"POST", "/orders/" + id + "/cancel"},
           {"POST", "/orders/" + id + "/notes"},
           {"GET", "/sellers/me/pos/orders/" + id + "/payment-status"}}) {
    // The body holds a valid note, so the notes request cannot fail with 400 for an empty text
    // before ownership is looked at. The answer is 404 and not 403, the same as for an order that
    // does not exist.
    JsonAnswer answer = request(
        client_, method, path, method == "POST" ? Json{{"note", "mine now"}} : Json(), other.token);
    EXPECT_EQ(answer.status, 404) << method << " " << path << ": " << answer.raw;
  }
  // The owner still sees the order as delivered, so the other store's cancel was not only answered
  // with 404 but also had no effect.
  EXPECT_EQ(getJson(client_, owner, "/orders/" + id)["status"], "delivered");
}

TEST_F(CommerceOrders, StaffNeedManageOrders) {
  const Shop shop = openShop(client_, uniqueEmail("perm"));
  const std::string soap = addProduct(client_, shop, {{"title", "Bar soap"}, {"price", 120}});
  // The clerk holds a permission, only not the one orders need. This shows that being staff with
  // some right is not enough.
  const SignedIn clerk = addStaff(client_, shop.token, uniqueEmail("clerk"), {"manage_inventory"});
  const SignedIn cashier = addStaff(client_, shop.token, uniqueEmail("cashier"), {"manage_orders"});
  const Json items = {{{"product_id", soap}, {"quantity", 1}}};

  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/orders"}, {"POST", "/sellers/me/pos/sale"}, {"POST", "/orders/seller"}}) {
    // The POST requests carry valid items, so 403 can only come from the permission. The cashier
    // sends the same items below and is let through.
    JsonAnswer answer = request(client_, method, path,
                                method == "POST" ? Json{{"items", items}} : Json(), clerk.token);
    EXPECT_EQ(answer.status, 403) << method << " " << path << ": " << answer.raw;
  }
  JsonAnswer sale = request(client_, "POST", "/sellers/me/pos/sale",
                            {{"items", items}, {"payment_method", "cash"}}, cashier.token);
  EXPECT_EQ(sale.status, 201) << sale.raw;
  EXPECT_EQ(request(client_, "GET", "/orders", nullptr, cashier.token).status, 200);
}

TEST_F(CommerceOrders, InvoicePdfIsAPdfOfTheOrder) {
  const Shop shop = openShop(client_, uniqueEmail("pdf"));
  const std::string rice =
      addProduct(client_, shop, {{"title", "Pishori rice (5kg)"}, {"price", 950}});
  JsonAnswer sale = sellAtTill(client_, shop, {{{"product_id", rice}, {"quantity", 2}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;

  httplib::Headers headers = {{"Authorization", "Bearer " + shop.token}};
  // Calls the client directly, with the full /api/v1 path and its own header, because the answer
  // is a PDF and not JSON.
  auto pdf = client_.Get(
      ("/api/v1/orders/" + sale.body["order_id"].get<std::string>() + "/invoice-pdf").c_str(),
      headers);
  ASSERT_TRUE(pdf) << httplib::to_string(pdf.error());
  ASSERT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  // `rfind` with position 0 can match only at the very start, so this checks that the body begins
  // with the PDF signature, not merely that it contains it.
  EXPECT_EQ(pdf->body.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf->body.find("%%EOF"), std::string::npos);
  // Parentheses in a title are escaped inside the PDF string, not left to end it early.
  EXPECT_NE(pdf->body.find("Pishori rice \\(5kg\\)"), std::string::npos);
  // Like the title check above, this searches the raw bytes of the file. It works only while the
  // text in the PDF is written uncompressed and each string is kept in one piece.
  EXPECT_NE(pdf->body.find(sale.body["order_number"].get<std::string>()), std::string::npos);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
