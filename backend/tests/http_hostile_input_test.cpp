// Requests built to break the server: bodies nested far deeper than any real one, stored
// documents older versions let through, money beyond any shop's till, bytes that are not
// UTF-8. Each must get a 400 naming what was wrong, and the server must go on serving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/auth_helpers.h"
#include "support/commerce_shop.h"
#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

// `depth` arrays one inside the other around a number, as raw text: a Json built in the
// test would itself be too deep to write out safely.
std::string nestedArrays(int depth) {
  // A depth of 2 gives [[1]]. The depth must not be negative: the cast would turn it into an
  // enormous count.
  return std::string(static_cast<std::size_t>(depth), '[') + "1" +
         std::string(static_cast<std::size_t>(depth), ']');
}

// The same with objects: a depth of 2 gives {"a":{"a":1}} and a depth of 0 the bare number 1.
std::string nestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) {
    text += "{\"a\":";
  }
  text += "1";
  text += std::string(static_cast<std::size_t>(depth), '}');
  return text;
}

// Sends the body byte for byte, so a test can post text that a Json value could not hold or write
// out. An empty token means no Authorization header at all. When no answer arrives, the status is
// -1 and raw holds the transport error, so a dropped connection fails the caller's status check.
JsonAnswer postRaw(httplib::Client& client, const std::string& path, const std::string& body,
                   const std::string& token = {}) {
  httplib::Headers headers;
  if (!token.empty()) {
    headers.emplace("Authorization", "Bearer " + token);
  }
  auto result = client.Post(("/api/v1" + path).c_str(), headers, body, "application/json");
  JsonAnswer answer;
  if (!result) {
    answer.status = -1;
    answer.raw = httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  answer.raw = result->body;
  // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
  // object.
  answer.body = Json::parse(result->body, nullptr, false);
  return answer;
}

// value() throws on anything but an object, so any other answer becomes an empty string, in which
// no search for a message succeeds.
std::string errorOf(const JsonAnswer& answer) {
  return answer.body.is_object() ? answer.body.value("error", "") : std::string();
}

// The tests share one server process, but SetUp gives each a new shop of its own. That is why they
// can expect exact totals of products and orders.
class HostileInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { shop_ = openShop(client_, freshEmail("hostile")); }

  // The server still answers an ordinary request.
  void expectServing() {
    JsonAnswer products = request(client_, "GET", "/products", nullptr, shop_.token);
    EXPECT_EQ(products.status, 200) << products.raw;
  }

  static inline std::unique_ptr<BackendProcess> server_;
  // Runs each time the fixture is constructed, which is after SetUpTestSuite and before SetUp;
  // server_ must already be set by then.
  httplib::Client client_ = server_->client();
  Shop shop_;
};

struct DeepBody {
  const char* name;
  std::string path;
  std::string body;
  bool signedIn;
};

TEST_F(HostileInput, DeeplyNestedBodiesAreRefusedAndTheServerKeepsServing) {
  // The depths go from 100,000 down to 40. In the push case the row sits inside a mutation, an
  // array and the outer object, so the body is 43 levels deep. It is refused as a whole with 400,
  // not as one rejected result.
  const std::vector<DeepBody> cases = {
      {"login e-mail of 100,000 arrays", "/auth/login",
       "{\"email\":" + nestedArrays(100000) + ",\"password\":\"x\"}", false},
      {"login e-mail of 100,000 objects", "/auth/login",
       "{\"email\":" + nestedObjects(100000) + ",\"password\":\"x\"}", false},
      {"product of 2,500 levels", "/products",
       "{\"title\":\"Unga 2kg\",\"price\":180,\"attributes\":" + nestedObjects(2500) + "}", true},
      {"sync push of a row 40 levels deep", "/sync/push",
       "{\"mutations\":[{\"id\":\"m1\",\"table\":\"products\",\"op\":\"upsert\",\"row\":" +
           nestedObjects(40) + "}]}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonAnswer answer = postRaw(client_, c.path, c.body, c.signedIn ? shop_.token : "");
    EXPECT_EQ(answer.status, 400) << answer.raw.substr(0, 300);
    EXPECT_NE(errorOf(answer).find("levels deep"), std::string::npos) << answer.raw.substr(0, 300);
    // Checked after each case, so a server that has died is tied to the body named in the trace.
    expectServing();
  }
  JsonAnswer products = request(client_, "GET", "/products", nullptr, shop_.token);
  // The default of -1 tells an answer without a total from a true zero.
  EXPECT_EQ(products.body.value("total", -1), 0) << "nothing of the refused product was stored";
}

TEST_F(HostileInput, BracketsInsideTextDoNotCountAsNesting) {
  // A title of 200 brackets is odd but shallow: it is stored as given.
  const std::string title = std::string(100, '[') + "\\\"{" + std::string(100, '{');
  // The title holds an escaped quote between its two runs of brackets. A depth count that took it
  // for the end of the string would see the 101 braces after it as nesting; the real depth of this
  // body is 1.
  JsonAnswer created =
      postRaw(client_, "/products",
              "{\"title\":\"" + title + "\",\"price\":10,\"status\":\"active\"}", shop_.token);
  ASSERT_EQ(created.status, 201) << created.raw.substr(0, 300);
  JsonAnswer products = request(client_, "GET", "/products", nullptr, shop_.token);
  ASSERT_EQ(products.status, 200) << products.raw.substr(0, 300);
  EXPECT_EQ(products.body.value("total", -1), 1);
}

struct MoneyCase {
  const char* name;
  std::string method;
  std::string path;
  Json body;
  std::string named;  // the field the error must name
};

// 1e308 is still a finite double, so it travels as an ordinary JSON number, yet multiplying it by
// 100 already gives infinity. Other prices sit just past a rule: 1000000000.01 is one cent over
// the limit, and 19.999 has a third decimal.
TEST_F(HostileInput, MoneyAndQuantitiesOutsideTheirBoundsAreRefused) {
  const std::string rice =
      addProduct(client_, shop_, {{"title", "Pishori rice 1kg"}, {"price", 240}});
  // Each sale has one field changed after the helper built it, so a rejection can be tied to that
  // field. The quantity of 10000 is one more than the 9999 sold in the next test.
  Json deepTip = offlineSale("0k3xq2zz1-hostile-tip", shop_.sellerId);
  deepTip["tip"] = 1e308;
  Json hugeQuantity = offlineSale("0k3xq2zz2-hostile-qty", shop_.sellerId, 150.0, 2);
  hugeQuantity["items"][0]["quantity"] = 10000;
  // In these initialisers the extra pair of braces around a line or variant makes an array of one
  // object; without it the value would be the object itself.
  const std::vector<MoneyCase> cases = {
      {"product price 1e308", "POST", "/products", {{"title", "Sugar"}, {"price", 1e308}}, "price"},
      {"product price above KES 1,000,000,000",
       "POST",
       "/products",
       {{"title", "Sugar"}, {"price", 1000000000.01}},
       "price"},
      {"product price in fractions of a cent",
       "POST",
       "/products",
       {{"title", "Sugar"}, {"price", 19.999}},
       "price"},
      {"variant cost 1e308",
       "POST",
       "/products",
       {{"title", "Sugar"},
        {"price", 100},
        {"variants", {{{"name", "2kg"}, {"price", 200}, {"cost_price", 1e308}}}}},
       "cost_price"},
      {"invoice line 1e308 x 1e308",
       "POST",
       "/invoices",
       {{"customer", {{"name", "Amina Hassan"}}},
        {"items", {{{"description", "Catering"}, {"quantity", 1e308}, {"unit_price", 1e308}}}}},
       "items[0]"},
      {"invoice discount 1e308",
       "POST",
       "/invoices",
       {{"customer", {{"name", "Amina Hassan"}}},
        {"items", {{{"description", "Catering"}, {"quantity", 1}, {"unit_price", 100}}}},
        {"discount", 1e308}},
       "discount"},
      {"till sale discount 1e308",
       "POST",
       "/sellers/me/pos/sale",
       {{"items", {{{"product_id", rice}, {"quantity", 1}}}},
        {"payment_method", "cash"},
        {"discount_type", "amount"},
        {"discount", 1e308}},
       "discount"},
      {"manual order line price 1e308",
       "POST",
       "/orders/seller",
       {{"items", {{{"title", "Gift wrapping"}, {"price", 1e308}, {"quantity", 1}}}}},
       "items[0].price"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonAnswer answer = request(client_, c.method, c.path, c.body, shop_.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_NE(errorOf(answer).find(c.named), std::string::npos) << answer.raw;
  }

  // Sales pushed by a till go through the same checks, one result per mutation.
  JsonAnswer pushed = push(client_, shop_.token,
                           {upsertOf("0k3xq2zz1-hostile-tip", "orders", deepTip),
                            upsertOf("0k3xq2zz2-hostile-qty", "orders", hugeQuantity)});
  // The push as a whole succeeds although both mutations are refused. The results are matched to
  // the mutations by index, so the names below must stay in the order pushed.
  ASSERT_EQ(pushed.status, 200) << pushed.raw;
  const std::vector<std::string> named = {"tip", "items[0].quantity"};
  for (std::size_t i = 0; i < named.size(); ++i) {
    const Json& result = pushed.body["results"][i];
    EXPECT_EQ(result["status"], "rejected") << result.dump();
    EXPECT_NE(result.dump().find(named[i]), std::string::npos) << result.dump();
  }
  // Covers the till sale and the manual order from the loop as well as the two pushed sales: none
  // of them left an order behind.
  EXPECT_EQ(getJson(client_, shop_, "/orders")["total"], 0);
}

TEST_F(HostileInput, TheLargestAmountIsAcceptedAndSoldWithoutOverflow) {
  const std::string gold =
      addProduct(client_, shop_, {{"title", "Gold bar"}, {"price", 1000000000}});
  // 9999 times 1,000,000,000 is 9,999,000,000,000, far beyond a 32-bit integer but below 2^53, so
  // a double holds it exactly.
  JsonAnswer sale = sellAtTill(client_, shop_, {{{"product_id", gold}, {"quantity", 9999}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  const Json orders = getJson(client_, shop_, "/orders");
  ASSERT_EQ(orders["orders"].size(), 1u) << orders.dump();
  const Json& order = orders["orders"][0];
  EXPECT_DOUBLE_EQ(order.value("subtotal", 0.0), 9999e9);
  EXPECT_DOUBLE_EQ(order["items"][0].value("subtotal", 0.0), 9999e9);
}

struct Utf8Case {
  const char* name;
  std::string method;
  std::string target;  // already percent-encoded
  std::string body;
};

TEST_F(HostileInput, BytesThatAreNotUtf8AreRefusedWith400) {
  // A hex escape runs on for as long as hex digits follow. \xFF ends where it should because @ is
  // not one; a letter from a to f in its place would be swallowed. \xED\xA0\x80 is the three-byte
  // form of U+D800, a surrogate, which UTF-8 does not allow.
  const std::vector<Utf8Case> cases = {
      {"lone continuation byte in a number query", "GET", "/api/v1/products?min_price=%80", ""},
      {"truncated sequence in a search", "GET", "/api/v1/products?search=%C3", ""},
      {"overlong slash in a path id", "GET", "/api/v1/products/%C0%AF", ""},
      {"invalid byte in a sync cursor", "GET", "/api/v1/sync/pull?since=%FF", ""},
      {"surrogate in a body string", "POST", "/api/v1/products",
       "{\"title\":\"Chai \xED\xA0\x80\",\"price\":10}"},
      {"stray byte in a login body", "POST", "/api/v1/auth/login",
       "{\"email\":\"a\xFF@duka.example\",\"password\":\"x\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Headers headers = {{"Authorization", "Bearer " + shop_.token}};
    auto result = c.method == "GET"
                      ? client_.Get(c.target.c_str(), headers)
                      : client_.Post(c.target.c_str(), headers, c.body, "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 400) << result->body;
    const Json body = Json::parse(result->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << result->body;
    EXPECT_NE(body.value("error", "").find("UTF-8"), std::string::npos) << result->body;
  }
  expectServing();
}

TEST(StoredDocuments, ADocumentTooDeepToReadIsSetAsideAndListsStillWork) {
  // This test stops and restarts its server, so it runs one of its own and not the one the fixture
  // shares.
  auto server = std::make_unique<BackendProcess>();
  auto client = server->client();
  const Shop shop = openShop(client, freshEmail("legacy"));
  addProduct(client, shop, {{"title", "Royco 200g"}, {"price", 95}});
  ASSERT_EQ(getJson(client, shop, "/products")["total"], 1);

  // An earlier version stored bodies as they came: one product nested past what SQLite's
  // JSON functions read, one past what the server reads.
  server->stop();
  const std::string stamp = isoFromNow();
  for (const auto& [id, depth] : std::vector<std::pair<std::string, int>>{
           {"aaaaaaaaaaaaaaaaaaaaaaa1", 2500}, {"aaaaaaaaaaaaaaaaaaaaaaa2", 200}}) {
    // Written straight into the database, because the product route refuses 2,500 levels, as
    // tested above. The body is bound to the ? placeholder; the attributes key sits one level
    // down, which makes the documents 2501 and 201 levels deep.
    runSql(
        server->databasePath(),
        "INSERT INTO documents (seller_id, collection, id, body, changed_at, deleted) VALUES ('" +
            shop.sellerId + "', 'products', '" + id + "', ?, '" + stamp + "', 0)",
        "{\"_id\":\"" + id + "\",\"title\":\"Deep\",\"status\":\"active\",\"created_at\":\"" +
            stamp + "\",\"attributes\":" + nestedObjects(depth) + "}");
  }
  server->restart();
  auto after = server->client();

  JsonAnswer products = request(after, "GET", "/products", nullptr, shop.token);
  ASSERT_EQ(products.status, 200) << products.raw.substr(0, 300);
  // Three products are now in the database and one is counted.
  EXPECT_EQ(products.body.value("total", -1), 1) << products.raw.substr(0, 300);
  JsonAnswer searched = request(after, "GET", "/products?search=royco", nullptr, shop.token);
  EXPECT_EQ(searched.status, 200) << searched.raw.substr(0, 300);
  const Pull pull = pullAll(after, shop.token);
  EXPECT_EQ(pull.status, 200) << pull.errorBody.dump();
  for (const auto& [table, row] : pull.rows) {
    EXPECT_NE(row.value("title", ""), "Deep") << "a set-aside document is not served";
  }
  // Asking for a set-aside document by its id gives not found, not a server error.
  JsonAnswer gone =
      request(after, "GET", "/products/aaaaaaaaaaaaaaaaaaaaaaa1", nullptr, shop.token);
  EXPECT_EQ(gone.status, 404) << gone.raw.substr(0, 300);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
