// Stock over HTTP: locations, transfers between them, and goods received on purchase
// orders, checked in the product documents themselves.

#include <gtest/gtest.h>

#include "support/catalogue_store.h"

namespace kovrin::backend::testing_support {
namespace {

// Runs the stock endpoints of a live backend from the outside: requests go in over HTTP, and the
// results are read back from the product documents instead of from the answers alone. Each test
// opens its own store and passes that store's token to the calls, so no stock, locations or
// numbering carry over between tests. Within a test the steps build on each other: the quantities
// expected late in a transfer or purchase order are sums of what the earlier calls moved. The
// fixture adds two readers, one of which copes with products that have no location entries yet.
class StockTest : public CatalogueTest {
 protected:
  // Units for sale at a location; a product without location entries keeps them all at
  // the default location.
  static long unitsAt(const Json& product, const std::string& locationId,
                      const std::string& defaultId) {
    // A missing array and an empty one count the same here. With stock 10 and no entries, the
    // default location gives 10 and any other gives 0; once entries exist, they alone decide and
    // the stock total is not consulted.
    if (product.value("inventory_locations", Json::array()).empty()) {
      return locationId == defaultId ? product.value("stock", 0L) : 0;
    }
    return availableAt(product, locationId);
  }

  // Fetches the document anew on each call, so an expectation sees what is stored at that moment
  // and not a copy taken before the last transfer step.
  Json product(const std::string& id, const std::string& token) {
    return call("GET", "/products/" + id, nullptr, token).body;
  }
};

TEST_F(StockTest, EveryStoreHasExactlyOneDefaultLocation) {
  const std::string token = newStore("locations");
  JsonAnswer first = call("GET", "/sellers/me/locations", nullptr, token);
  // This has to be an assertion that stops the test, because the next lines index element 0.
  ASSERT_EQ(first.body["locations"].size(), 1u) << "a default location is made on first use";
  const std::string main = first.body["locations"][0]["_id"];
  EXPECT_TRUE(first.body["locations"][0]["default"].get<bool>());

  // Asking for the flag on creation takes it away from the first location, which the list of
  // defaults below confirms.
  const std::string yard =
      created("/sellers/me/locations", {{"name", "Yard"}, {"default", true}, {"city", "Nairobi"}},
              token)["location"]["_id"];
  // Collects the ids of the flagged locations from a fresh listing. Comparing the result with a
  // one-element vector fails on no default, on two defaults and on the wrong one alike.
  auto defaults = [&] {
    const Json locations = call("GET", "/sellers/me/locations", nullptr, token).body["locations"];
    std::vector<std::string> ids;
    for (const auto& location : locations) {
      if (location["default"] == true) {
        ids.push_back(location["_id"]);
      }
    }
    return ids;
  };
  EXPECT_EQ(defaults(), std::vector<std::string>{yard});
  // Unsetting the flag on the default leaves it the default.
  EXPECT_EQ(call("PUT", "/sellers/me/locations/" + yard, {{"default", false}}, token).status, 200);
  EXPECT_EQ(defaults(), std::vector<std::string>{yard});
  // Deleting the default hands the flag on, and takes its empty stock entries along.
  const std::string rice =
      created("/products",
              {{"title", "Rice"},
               {"inventory_locations",
                {{{"location_id", main}, {"available", 5}}, {{"location_id", yard}}}}},
              token)["_id"];
  // The yard's entry for rice names no available count, so it holds nothing and the deletion goes
  // through. A location that still has units is refused with 409, as the transfer test shows at
  // its end.
  EXPECT_EQ(call("DELETE", "/sellers/me/locations/" + yard, nullptr, token).status, 200);
  EXPECT_EQ(defaults(), std::vector<std::string>{main});
  const Json kept = call("GET", "/products/" + rice, nullptr, token).body;
  ASSERT_EQ(kept["inventory_locations"].size(), 1u) << kept.dump();
  // Sends the entries back exactly as they were read, so whatever shape the backend returns must
  // also be accepted as input.
  EXPECT_EQ(call("PUT", "/products/" + rice, {{"inventory_locations", kept["inventory_locations"]}},
                 token)
                .status,
            200)
      << "the editor saves the entries it loaded";
  // By now main is the last location left, and it still holds the 5 units of rice.
  JsonAnswer last = call("DELETE", "/sellers/me/locations/" + main, nullptr, token);
  EXPECT_EQ(last.status, 409) << last.raw;

  struct Case {
    Json body;
    std::string error;
  };
  // Each case pairs a body with a fragment its error message must contain. Latitude 91 lies one
  // degree past the pole, and "yes" is a string where a boolean is required.
  const std::vector<Case> bad = {{{{"name", ""}}, "name is required"},
                                 {{{"name", "Depot"}, {"latitude", 91}}, "latitude"},
                                 {{{"name", "Depot"}, {"default", "yes"}}, "default"}};
  for (const auto& test : bad) {
    JsonAnswer answer = call("POST", "/sellers/me/locations", test.body, token);
    EXPECT_EQ(answer.status, 400) << test.body.dump();
    // A missing error field reads as an empty string, in which no fragment is found, so an answer
    // without a message fails too.
    EXPECT_NE(answer.body.value("error", "").find(test.error), std::string::npos) << answer.raw;
  }
  // To another store the location looks as if it did not exist: the answer is 404, not a refusal
  // of permission.
  EXPECT_EQ(call("GET", "/sellers/me/locations/" + main, nullptr, newStore("locations-b")).status,
            404);
}

TEST_F(StockTest, TransferMovesStockBetweenLocationsAndReconcilesEveryUnit) {
  const std::string token = newStore("transfers");
  const std::string shop = defaultLocationId(token);
  const std::string room =
      created("/sellers/me/locations", {{"name", "Store room"}}, token)["location"]["_id"];
  // Ten units with no location entries: they are all at the default location.
  const std::string oil =
      created("/products", {{"title", "Cooking oil 1L"}, {"stock", 10}}, token)["_id"];

  // One unit more than the 10 in stock is already refused when the transfer is created, before any
  // attempt to send it.
  JsonAnswer tooMany = call("POST", "/transfers",
                            {{"origin_location_id", shop},
                             {"destination_location_id", room},
                             {"line_items", {{{"product_id", oil}, {"sent_quantity", 11}}}}},
                            token);
  EXPECT_EQ(tooMany.status, 409) << tooMany.raw;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // message must open with the index of the offending line and the quantity asked for.
  EXPECT_EQ(tooMany.body.value("error", "").rfind("line_items[0].sent_quantity 11", 0), 0u);
  // A quantity of 1 is well within stock, so the equal origin and destination are what earns the
  // 400.
  EXPECT_EQ(call("POST", "/transfers",
                 {{"origin_location_id", shop},
                  {"destination_location_id", shop},
                  {"line_items", {{{"product_id", oil}, {"sent_quantity", 1}}}}},
                 token)
                .status,
            400);

  Json transfer = created("/transfers",
                          {{"origin_location_id", shop},
                           {"destination_location_id", room},
                           {"courier_name", "Otieno"},
                           {"vehicle_plate", "kmc 123x"},
                           {"line_items", {{{"product_id", oil}, {"sent_quantity", 4}}}}},
                          token);
  const std::string id = transfer["_id"];
  EXPECT_EQ(transfer["status"], "draft");
  // The plate was sent in lower case and comes back in capitals.
  EXPECT_EQ(transfer["vehicle_plate"], "KMC 123X");
  // The request named only the product id, so the title was filled in by the backend from the
  // product.
  EXPECT_EQ(transfer["line_items"][0]["title"], "Cooking oil 1L");
  EXPECT_EQ(product(oil, token)["stock"], 10) << "a draft moves nothing";

  JsonAnswer sent = call("POST", "/transfers/" + id + "/send", nullptr, token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.body["status"], "in_transit");
  Json moving = product(oil, token);
  // Sending takes the 4 units off the origin at once, 10 - 4 = 6, while the destination gets
  // nothing until they are received.
  EXPECT_EQ(unitsAt(moving, shop, shop), 6);
  EXPECT_EQ(unitsAt(moving, room, shop), 0);
  EXPECT_EQ(moving["stock"], 6) << "units on the road are not for sale";
  EXPECT_EQ(call("GET", "/transfers", nullptr, token).body["metrics"]["stock_in_transit"], 4);
  // A second send has to be refused, or another 4 units would leave the shop for the same
  // transfer.
  EXPECT_EQ(call("POST", "/transfers/" + id + "/send", nullptr, token).status, 409);
  EXPECT_EQ(call("DELETE", "/transfers/" + id, nullptr, token).status, 409);

  // Received, damaged and missing units are added up per line: 3 + 1 + 1 = 5 exceeds the 4 sent.
  // The whole receipt is turned down, which is why the store room holds just 2 after the next
  // call.
  JsonAnswer overDeclared = call("POST", "/transfers/" + id + "/receive",
                                 {{"line_items",
                                   {{{"product_id", oil},
                                     {"received_quantity", 3},
                                     {"damaged_quantity", 1},
                                     {"missing_quantity", 1}}}}},
                                 token);
  EXPECT_EQ(overDeclared.status, 400) << "5 declared of 4 sent";

  // Accounts for 2 of the 4 units. Two are still open, so the transfer stays in transit and can be
  // received again.
  JsonAnswer partial =
      call("POST", "/transfers/" + id + "/receive",
           {{"line_items", {{{"product_id", oil}, {"received_quantity", 2}}}}}, token);
  ASSERT_EQ(partial.status, 200) << partial.raw;
  EXPECT_EQ(partial.body["status"], "in_transit");
  EXPECT_EQ(availableAt(product(oil, token), room), 2);

  // Quantities are those of this delivery, not running totals: 2 earlier, 1 now and 1 damaged make
  // 4, so nothing is open and the transfer closes.
  JsonAnswer rest = call(
      "POST", "/transfers/" + id + "/receive",
      {{"line_items", {{{"product_id", oil}, {"received_quantity", 1}, {"damaged_quantity", 1}}}}},
      token);
  ASSERT_EQ(rest.status, 200) << rest.raw;
  EXPECT_EQ(rest.body["status"], "disputed") << "a damaged unit leaves the transfer disputed";
  EXPECT_EQ(rest.body["total_received"], 3);
  EXPECT_EQ(rest.body["total_damaged"], 1);
  const Json done = product(oil, token);
  EXPECT_EQ(availableAt(done, shop), 6);
  EXPECT_EQ(availableAt(done, room), 3);
  // The 10 units split into 6 at the shop, 3 in the store room and 1 damaged; the damaged one is
  // left out of the stock for sale, which gives 9.
  EXPECT_EQ(done["stock"], 9);
  // The entry is looked up by location id, so the test does not depend on the order of the
  // entries.
  for (const auto& entry : done["inventory_locations"]) {
    if (entry["location_id"] == room) {
      EXPECT_EQ(entry["unavailable"], 1) << "damaged units arrive but cannot be sold";
    }
  }
  JsonAnswer atRoom = call("GET", "/transfers/locations/" + room + "/products", nullptr, token);
  ASSERT_EQ(atRoom.body["products"].size(), 1u);
  EXPECT_EQ(atRoom.body["products"][0]["available_at_location"], 3);
  // The total follows the status filter, while the metrics cover the store: units in transit are
  // back to 0 because each of the 4 has been accounted for.
  JsonAnswer metrics = call("GET", "/transfers?status=disputed", nullptr, token);
  EXPECT_EQ(metrics.body["total"], 1);
  EXPECT_EQ(metrics.body["metrics"]["discrepancies_30d"], 1);
  EXPECT_EQ(metrics.body["metrics"]["stock_in_transit"], 0);
  // The store room now holds stock, so it cannot simply be deleted.
  EXPECT_EQ(call("DELETE", "/sellers/me/locations/" + room, nullptr, token).status, 409);
}

TEST_F(StockTest, PurchaseOrderReceiptsAddStockAtTheDestination) {
  const std::string token = newStore("receiving");
  const std::string shop = defaultLocationId(token);
  const std::string room =
      created("/sellers/me/locations", {{"name", "Store room"}}, token)["location"]["_id"];
  // Stock is given per variant, 5 and 2, so the product starts with 7 units, none of them tied to
  // a location.
  const Json sugar =
      created("/products",
              {{"title", "White sugar"},
               {"variants", {{{"name", "1 kg"}, {"stock", 5}}, {{"name", "2 kg"}, {"stock", 2}}}}},
              token);
  const std::string salt =
      created("/products", {{"title", "Table salt"}, {"stock", 1}}, token)["_id"];
  const std::string supplier =
      created("/suppliers", {{"company", "Gikomba Wholesale"}, {"email", "Orders@Gikomba.example"}},
              token)["supplier"]["_id"];

  // Costs are in cents and tax is a percentage. Only the sugar line carries tax, so that a taxed
  // and an untaxed line meet in one total.
  Json order = created("/purchase-orders",
                       {{"supplier_id", supplier},
                        {"destination_location_id", room},
                        {"shipping_cost", 5000},
                        {"line_items",
                         {{{"product_id", sugar["_id"]},
                           {"variant_id", sugar["variants"][1]["_id"]},
                           {"ordered_quantity", 3},
                           {"cost_price", 10000},
                           {"tax", 16}},
                          {{"product_id", salt}, {"ordered_quantity", 10}, {"cost_price", 3000}}}}},
                       token);
  const std::string id = order["_id"];
  EXPECT_EQ(order["status"], "draft");
  // Order numbers start at 1 for each store, so this holds because the store is new.
  EXPECT_EQ(order["po_number"], "PO-0001");
  EXPECT_EQ(order["supplier_name"], "Gikomba Wholesale");
  // 3 x 10000 = 30000, and 16 % of that is 4800.
  EXPECT_EQ(order["line_items"][0]["total"], 34800) << "3 x 100.00 plus 16 % tax";
  EXPECT_EQ(order["line_items"][0]["title"], "White sugar — 2 kg");
  // The salt line is 10 x 3000 = 30000, and shipping is added after tax, which makes 69800 in all.
  EXPECT_EQ(order["total"], 34800 + 30000 + 5000);

  // The sugar line leaves out the variant; the order has one line for that product, so the receipt
  // is still booked on the 2 kg variant. The same body is used before, during and after the
  // receiving stage.
  const Json receipt = {{"line_items",
                         {{{"product_id", sugar["_id"]}, {"received_quantity", 2}},
                          {{"product_id", salt}, {"received_quantity", 10}}}}};
  EXPECT_EQ(call("POST", "/purchase-orders/" + id + "/receive", receipt, token).status, 409)
      << "nothing arrives before the order is sent";
  ASSERT_EQ(call("PUT", "/purchase-orders/" + id, {{"status", "supplier_accepted"}}, token).status,
            200);

  // Salt arrives in full but sugar lacks 1 of 3, so the order as a whole is only partially
  // received.
  JsonAnswer received = call("POST", "/purchase-orders/" + id + "/receive", receipt, token);
  ASSERT_EQ(received.status, 200) << received.raw;
  EXPECT_EQ(received.body["status"], "partially_received");
  EXPECT_EQ(received.body["line_items"][0]["received_quantity"], 2);
  Json stocked = call("GET", "/products/" + sugar["_id"].get<std::string>(), nullptr, token).body;
  EXPECT_EQ(stocked["variants"][1]["stock"], 4) << "the 2 kg variant received 2";
  // 5 of the 1 kg and 4 of the 2 kg variant: the product's own stock follows its variants.
  EXPECT_EQ(stocked["stock"], 9);
  // The destination gets just the 2 new units. The 7 held earlier had no entry, and receiving must
  // not move them to the store room or lose them.
  EXPECT_EQ(availableAt(stocked, room), 2);
  EXPECT_EQ(availableAt(stocked, shop), 7) << "the units held before stay at the default location";
  const Json salted = call("GET", "/products/" + salt, nullptr, token).body;
  EXPECT_EQ(availableAt(salted, room), 10);
  EXPECT_EQ(salted["stock"], 11);

  JsonAnswer tooMany =
      call("POST", "/purchase-orders/" + id + "/receive",
           {{"line_items", {{{"product_id", sugar["_id"]}, {"received_quantity", 2}}}}}, token);
  EXPECT_EQ(tooMany.status, 400) << "only 1 of the 3 is still expected";
  // A product that is not on the order is bad input, answered with 400, whereas 409 is used when
  // the order is in the wrong state.
  EXPECT_EQ(call("POST", "/purchase-orders/" + id + "/receive",
                 {{"line_items", {{{"product_id", "not-on-it"}, {"received_quantity", 1}}}}}, token)
                .status,
            400);

  // Needs no line items: the backend books whatever is still open, here 1 sugar, taking the
  // variant from 4 to 5.
  JsonAnswer fulfilled = call("POST", "/purchase-orders/" + id + "/fulfill", nullptr, token);
  ASSERT_EQ(fulfilled.status, 200) << fulfilled.raw;
  EXPECT_EQ(fulfilled.body["status"], "fulfilled");
  EXPECT_EQ(call("GET", "/products/" + sugar["_id"].get<std::string>(), nullptr, token)
                .body["variants"][1]["stock"],
            5)
      << "fulfilling takes the last outstanding unit in";
  // Once fulfilled, the order takes no more goods by either route; otherwise the same delivery
  // could be added to stock twice.
  EXPECT_EQ(call("POST", "/purchase-orders/" + id + "/receive", receipt, token).status, 409);
  EXPECT_EQ(call("POST", "/purchase-orders/" + id + "/fulfill", nullptr, token).status, 409);

  JsonAnswer profile = call("GET", "/suppliers/" + supplier + "/profile", nullptr, token);
  ASSERT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["metrics"]["total_fulfilled"], 1);
  // Spending is the full order total with tax and shipping, the 69800 from above.
  EXPECT_EQ(profile.body["metrics"]["total_spent"], 69800);
  EXPECT_EQ(profile.body["products"].size(), 2u);
  EXPECT_EQ(profile.body["products_velocity"][salt]["order_count"], 1);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
