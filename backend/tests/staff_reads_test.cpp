// What a staff member may read: the sync feed, the change stream and the routes that
// answer lists or figures show each member only what its permissions allow, the same
// tables and fields on every path.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

// Expected for the owner and for a member with every permission. tablesIn sees only tables that
// came with rows, so a table added here also needs a row in the test data.
const std::set<std::string> kEveryTable = {"products",  "orders",          "customers", "staff",
                                           "suppliers", "purchase_orders", "segments"};

// One server and one store serve all the tests, which add members and sales to it as they go. The
// dashboard figures are therefore mostly compared with what the owner sees; a fixed number holds
// only as long as no other test adds a matching row.
class StaffReads : public ::testing::Test {
 protected:
  // One store with a row in every sync table, and a product with cost prices.
  static void SetUpTestSuite() {
    server_ = std::make_unique<BackendProcess>();
    // A static function cannot use client_, which belongs to a test object, so the set-up has a
    // client of its own. owner_ must be filled before the first call of created, which sends its
    // token.
    httplib::Client client = server_->client();
    owner_ = registerSeller(client, "owner@reads.test");
    sellerId_ = owner_.seller.value("_id", "");
    // Cost prices are set on the product and on both variants, since showsCost looks in both
    // places.
    productId_ = created(client, "/products",
                         {{"title", "Maize flour 2kg"},
                          {"price", 250},
                          {"cost_price", 190},
                          {"variants",
                           {{{"name", "2 kg"}, {"price", 250}, {"cost_price", 190}},
                            {{"name", "5 kg"}, {"price", 600}, {"cost_price", 450}}}}})
                     .value("_id", "");
    created(client, "/buyers",
            {{"first_name", "Achieng"}, {"last_name", "Buyer"}, {"email", "achieng@reads.test"}});
    created(client, "/buyers/segments",
            {{"name", "Everyone"},
             {"filters", {{"rules", {{{"field", "total_orders"}, {"op", "gte"}, {"value", 0}}}}}}});
    supplierId_ =
        created(client, "/suppliers", {{"company", "Unga Wholesalers"}})["supplier"].value("_id",
                                                                                           "");
    // Refers to both the product and the supplier, so it has to come after them.
    purchaseOrderId_ =
        created(client, "/purchase-orders",
                {{"supplier_id", supplierId_},
                 {"line_items",
                  {{{"product_id", productId_}, {"ordered_quantity", 10}, {"cost_price", 19000}}}}})
            .value("_id", "");
    // Gift cards are not in kEveryTable; this one is there for the /gift-cards route.
    created(client, "/gift-cards", {{"code", "GIFT-1000"}, {"balance", 1000}});
    JsonAnswer sale = push(client, owner_.token,
                           {upsertOf("m-sale", "orders", offlineSale("reads-sale-1", sellerId_))});
    ASSERT_EQ(sale.body["results"][0]["status"], "ok") << sale.raw;
  }
  static void TearDownTestSuite() { server_.reset(); }

  static Json created(httplib::Client& client, const std::string& path, const Json& body) {
    JsonAnswer answer = request(client, "POST", path, body, owner_.token);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns Json. A failure is recorded and the set-up goes on.
    EXPECT_TRUE(answer.status == 200 || answer.status == 201) << path << ": " << answer.raw;
    return answer.body;
  }

  SignedIn staffWith(const std::vector<std::string>& permissions) {
    return addStaff(client_, owner_.token, "member" + std::to_string(++members_) + "@reads.test",
                    permissions);
  }

  // The tables that came with rows in a full pull.
  static std::set<std::string> tablesIn(const Pull& pull) {
    std::set<std::string> tables;
    for (const auto& [table, row] : pull.rows) {
      tables.insert(table);
    }
    return tables;
  }

  // Whether the product, or any of its variants, carries a cost price.
  static bool showsCost(const Json& product) {
    // The presence of the key is what counts, so a cost price of null or 0 is shown too. The empty
    // array as default lets a product without variants through.
    bool shown = product.contains("cost_price");
    for (const auto& variant : product.value("variants", Json::array())) {
      shown = shown || variant.contains("cost_price");
    }
    return shown;
  }

  httplib::Client client_ = server_->client();
  static int members_;
  static std::unique_ptr<BackendProcess> server_;
  static SignedIn owner_;
  static std::string sellerId_;
  static std::string productId_;
  static std::string supplierId_;
  static std::string purchaseOrderId_;
};

int StaffReads::members_ = 0;
std::unique_ptr<BackendProcess> StaffReads::server_;
SignedIn StaffReads::owner_;
std::string StaffReads::sellerId_;
std::string StaffReads::productId_;
std::string StaffReads::supplierId_;
std::string StaffReads::purchaseOrderId_;

TEST_F(StaffReads, TheFeedHoldsOnlyTheTablesAMemberMayRead) {
  struct Case {
    const char* name;
    std::vector<std::string> permissions;
    std::set<std::string> tables;
    bool costs;
  };
  // Every case expects products. Cost prices go with manage_inventory alone, and view_customers
  // opens customers and segments together. The second cashier shows that the tables of several
  // permissions add up.
  const std::vector<Case> cases = {
      {"no permissions", {}, {"products"}, false},
      {"a cashier who may only sell", {"manage_orders"}, {"products", "orders"}, false},
      {"a cashier who also serves customers",
       {"manage_orders", "view_customers"},
       {"products", "orders", "customers", "segments"},
       false},
      {"a stock keeper", {"manage_inventory"}, {"products", "suppliers", "purchase_orders"}, true},
      {"a team manager", {"manage_staff"}, {"products", "staff"}, false},
      {"every permission",
       {"manage_orders", "manage_inventory", "view_customers", "view_analytics", "manage_payouts",
        "manage_settings", "manage_staff"},
       kEveryTable,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SignedIn member = staffWith(c.permissions);
    const Pull pull = pullAll(client_, member.token);
    ASSERT_EQ(pull.status, 200) << pull.errorBody.dump();
    EXPECT_EQ(tablesIn(pull), c.tables);
    // Tables the member may not read are not even named in the answer.
    const JsonAnswer page = pullPage(client_, member.token, {}, {});
    // tablesIn cannot see a table that is named with an empty list, so the keys of the answer are
    // checked here.
    for (const auto& [table, rows] : page.body["changes"].items()) {
      EXPECT_EQ(c.tables.count(table), 1u) << table << " named in the feed";
    }
    const auto products = rowsOf(pull, "products");
    ASSERT_EQ(products.count(productId_), 1u);
    EXPECT_EQ(showsCost(products.at(productId_)), c.costs) << products.at(productId_).dump();
  }

  // The owner has no permission list and sees everything. The staff rows come from the members
  // made in the loop.
  const Pull ofOwner = pullAll(client_, owner_.token);
  EXPECT_EQ(tablesIn(ofOwner), kEveryTable);
  EXPECT_TRUE(showsCost(rowsOf(ofOwner, "products").at(productId_)));
}

TEST_F(StaffReads, TheStreamAnnouncesOnlyTablesTheMemberMayRead) {
  const SignedIn cashier = staffWith({"manage_orders"});
  // Open, and confirmed open, before anything is pushed, so that no event can be missed.
  EventStreamReader stream(*server_, cashier.token);
  ASSERT_TRUE(stream.waitFor(": connected")) << "the stream did not open";

  // A customer first, then a sale: had the customer been announced, it would come first.
  JsonAnswer customer = push(client_, owner_.token,
                             {upsertOf("m-stream-customer", "customers",
                                       {{"_id", deviceObjectId(77)},
                                        {"first_name", "Wafula"},
                                        {"email", "wafula@reads.test"}})});
  // Had the customer been refused, there would be nothing to announce and its absence from the
  // stream would prove nothing.
  ASSERT_EQ(customer.body["results"][0]["status"], "ok") << customer.raw;
  JsonAnswer sale =
      push(client_, owner_.token,
           {upsertOf("m-stream-sale", "orders", offlineSale("reads-stream-sale", sellerId_))});
  ASSERT_EQ(sale.body["results"][0]["status"], "ok") << sale.raw;

  ASSERT_TRUE(stream.waitFor("event: change")) << "no event after the sale";
  // The whole object is compared: the event carries the table's name and nothing else.
  EXPECT_EQ(stream.changeEvents().front(), Json({{"table", "orders"}}));
}

TEST_F(StaffReads, ListRoutesCheckThePermissionTheirWritesNeed) {
  const SignedIn cashier = staffWith({"manage_orders"});
  const SignedIn keeper = staffWith({"manage_inventory"});
  const SignedIn nobody = staffWith({});
  // The pointers refer to the three members above, which outlive the cases. Keeper and cashier
  // stand in for each other as the refused one, which shows that a route wants its own permission
  // and not just any. /gift-cards is also tried by a member with none.
  struct Case {
    std::string path;
    const SignedIn* allowed;
    const SignedIn* refused;
    std::string permission;
  };
  const std::vector<Case> cases = {
      {"/suppliers", &keeper, &cashier, "manage_inventory"},
      {"/suppliers/" + supplierId_, &keeper, &cashier, "manage_inventory"},
      {"/suppliers/" + supplierId_ + "/profile", &keeper, &cashier, "manage_inventory"},
      {"/purchase-orders", &keeper, &cashier, "manage_inventory"},
      {"/purchase-orders/" + purchaseOrderId_, &keeper, &cashier, "manage_inventory"},
      {"/purchase-orders/incoming", &keeper, &cashier, "manage_inventory"},
      {"/gift-cards", &cashier, &keeper, "manage_orders"},
      {"/gift-cards", &cashier, &nobody, "manage_orders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    JsonAnswer refused = request(client_, "GET", c.path, nullptr, c.refused->token);
    EXPECT_EQ(refused.status, 403) << refused.raw;
    EXPECT_NE(refused.raw.find(c.permission), std::string::npos) << refused.raw;
    JsonAnswer allowed = request(client_, "GET", c.path, nullptr, c.allowed->token);
    EXPECT_EQ(allowed.status, 200) << allowed.raw;
  }
}

TEST_F(StaffReads, CostPricesOnlyForWhoManagesTheStock) {
  const SignedIn cashier = staffWith({"manage_orders"});
  const SignedIn keeper = staffWith({"manage_inventory"});
  // The first path is wrapped in std::string so that both elements have one type; a braced list of
  // mixed types cannot be looped over.
  for (const std::string& path : {std::string("/products/me"), "/products/" + productId_}) {
    SCOPED_TRACE(path);
    // Lets both answers be read alike: /products/me puts its products in a list, the other route
    // answers with the product itself. Taking the first entry relies on the store having a single
    // product. The lambda returns a copy, so nothing refers to its local answer.
    auto productOf = [&](const SignedIn& who) {
      JsonAnswer answer = request(client_, "GET", path, nullptr, who.token);
      EXPECT_EQ(answer.status, 200) << answer.raw;
      return answer.body.contains("products") ? answer.body["products"][0] : answer.body;
    };
    const Json seen = productOf(cashier);
    // Proves that a product came back; an empty answer would show no cost price either.
    EXPECT_EQ(seen.value("title", ""), "Maize flour 2kg") << seen.dump();
    EXPECT_FALSE(showsCost(seen)) << seen.dump();
    EXPECT_TRUE(showsCost(productOf(keeper)));
  }
}

TEST_F(StaffReads, TheDashboardShowsOrderFiguresOnlyToWhoMayListOrders) {
  // A counter sale handed over but not yet paid: pending, yet nothing left to fulfil.
  Json owed = offlineSale("reads-owed-sale", sellerId_);
  owed["status"] = "pending";
  owed["payment"] = {{"status", "pending"}, {"method", "cash"}};
  JsonAnswer pushed = push(client_, owner_.token, {upsertOf("m-owed", "orders", owed)});
  ASSERT_EQ(pushed.body["results"][0]["status"], "ok") << pushed.raw;
  // An order still to fulfil.
  JsonAnswer manual =
      request(client_, "POST", "/orders/seller",
              {{"items", {{{"product_id", productId_}, {"price", 250}, {"quantity", 1}}}},
               {"payment_due_later", true}},
              owner_.token);
  ASSERT_EQ(manual.status, 201) << manual.raw;

  // The dashboard's figure must agree with the list it stands for. Only the total is read, so one
  // row is enough.
  const Json toFulfil = request(client_, "GET", "/orders?status=pending&filter=unfulfilled&limit=1",
                                nullptr, owner_.token)
                            .body;
  const Json ofOwner = request(client_, "GET", "/sellers/me/dashboard", nullptr, owner_.token).body;
  EXPECT_EQ(ofOwner["pending_orders"], toFulfil["total"]) << ofOwner.dump();
  // Both orders made above are pending, but only the manual one is unfulfilled, which gives 1.
  // Another test that left such an order in the shared store would raise the count.
  EXPECT_EQ(ofOwner["pending_orders"], 1) << "the owed counter sale is nothing to fulfil";

  const SignedIn keeper = staffWith({"manage_inventory"});
  JsonAnswer ofKeeper = request(client_, "GET", "/sellers/me/dashboard", nullptr, keeper.token);
  ASSERT_EQ(ofKeeper.status, 200) << ofKeeper.raw;
  // The list route refuses this member outright, while the dashboard still answers and leaves the
  // order fields out. They must be absent, not zero, since a zero would read as a true figure.
  EXPECT_EQ(request(client_, "GET", "/orders", nullptr, keeper.token).status, 403);
  for (const char* field : {"total_orders", "pending_orders", "recent_orders"}) {
    EXPECT_FALSE(ofKeeper.body.contains(field)) << field << ": " << ofKeeper.raw;
  }
  EXPECT_EQ(ofKeeper.body["can_view_orders"], false);
  EXPECT_EQ(ofKeeper.body["total_products"], ofOwner["total_products"]);

  const SignedIn cashier = staffWith({"manage_orders"});
  const Json ofCashier =
      request(client_, "GET", "/sellers/me/dashboard", nullptr, cashier.token).body;
  // No order is added after the owner's dashboard was read, so the two must match exactly.
  EXPECT_EQ(ofCashier["total_orders"], ofOwner["total_orders"]);
  EXPECT_EQ(ofCashier["recent_orders"].size(), ofOwner["recent_orders"].size());
}

}  // namespace
}  // namespace kovrin::backend::testing_support
