// The demo shop: `--demo` seeds a believable store once, prints how to sign in, and its
// goods carry valid EAN-13 barcodes; `--seed-large` fills a benchmark store.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>

#include "store/clock.h"
#include "support/backend_process.h"

namespace kovrin::backend::testing_support {
namespace {

// The test's own EAN-13 rule: weights 1, 3, 1, 3 ... over all thirteen digits give a
// multiple of ten.
bool validEan13(const std::string& code) {
  // Both checks come before the sum: the loop reads exactly thirteen characters, and subtracting
  // '0' gives a digit's value only for digits.
  if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  int sum = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    // For 4006381333931 the digits at even indexes add up to 21 and those at odd indexes to 23, so
    // the sum is 21 + 3 * 23 = 90 and the code passes. With a last digit of 2 it is 91 and fails.
    sum += (code[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  return sum % 10 == 0;
}

TEST(Ean13Rule, KnownCodes) {
  // The rule that judges the seeded goods is itself checked first, against wrong check digits,
  // twelve and fourteen digits, and a letter in the last place.
  const std::pair<const char*, bool> cases[] = {
      {"4006381333931", true},  {"5901234123457", true},   {"9780201379624", true},
      {"6161007700012", false}, {"4006381333932", false},  {"5901234123450", false},
      {"400638133393", false},  {"40063813339310", false}, {"400638133393X", false},
  };
  for (const auto& [code, valid] : cases) {
    EXPECT_EQ(validEan13(code), valid) << code;
  }
}

std::vector<Json> allProducts(httplib::Client& client, const std::string& token) {
  // One page of 500 is read and no further page is asked for, so a catalogue larger than that
  // would be cut short here. The demo store's upper bound of 70 products fits.
  JsonAnswer answer = request(client, "GET", "/products/me?limit=500", nullptr, token);
  EXPECT_EQ(answer.status, 200) << answer.raw;
  return answer.body.value("products", std::vector<Json>{});
}

// The port of the n-th start of a server: the output keeps the lines of every start.
int portOfStart(BackendProcess& server, std::size_t start) {
  const std::regex listening(R"(listening on http://[0-9.]+:([0-9]+)/api/v1)");
  // 1500 tries with 20 ms between them wait about 30 seconds before giving up.
  for (int attempt = 0; attempt < 1500; ++attempt) {
    // The iterators below point into this text, so it needs a name that outlives the loop;
    // iterating over the call's temporary result would leave them dangling.
    const std::string output = server.output();
    std::vector<int> ports;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), listening);
         it != std::sregex_iterator(); ++it) {
      ports.push_back(std::stoi((*it)[1]));
    }
    // `start` counts from 1, so 0 must not be passed: start 2 needs two listening lines and takes
    // ports[1]. Until the second line is printed the loop keeps waiting and does not fall back to
    // the first port.
    if (ports.size() >= start) {
      return ports[start - 1];
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("start " + std::to_string(start) + " printed no port:\n" +
                           server.output());
}

class DemoShopTest : public ::testing::Test {
 protected:
  // Set before the test body builds its server, so the process starts with it in the environment.
  // The last argument replaces a value already set, and TearDown removes the variable so that
  // later tests in this program do not see it.
  void SetUp() override { ::setenv("KOVRIN_DEMO_PASSWORD", "Nairobi-Demo-42!", 1); }
  void TearDown() override { ::unsetenv("KOVRIN_DEMO_PASSWORD"); }

  static std::vector<std::string> demoArguments() {
    auto arguments = BackendProcess::testArguments();
    arguments.push_back("--demo");
    return arguments;
  }

  // "Owner: <email>  password: <password>" from what the server printed.
  static std::pair<std::string, std::string> signInLine(const std::string& output,
                                                        const std::string& who) {
    std::smatch match;
    // `who` goes into the pattern unescaped, so pass plain words only. The first matching line
    // wins.
    const std::regex line(who + R"(: (\S+@\S+)\s+password: (\S+))");
    if (!std::regex_search(output, match, line)) {
      // No match gives two empty strings rather than a throw; the caller has to check for them
      // before signing in.
      return {};
    }
    // The match points into `output`; the pair copies both texts out while that string is still
    // alive.
    return {match[1], match[2]};
  }
};

TEST_F(DemoShopTest, SeedsOnceAndTheOwnerSeesAValidCatalogue) {
  BackendProcess server(demoArguments());
  const std::string printed = server.output();
  EXPECT_NE(printed.find("for the local demo only"), std::string::npos) << printed;
  const auto [ownerEmail, ownerPassword] = signInLine(printed, "Owner");
  const auto [staffEmail, staffPassword] = signInLine(printed, "Staff");
  ASSERT_FALSE(ownerEmail.empty()) << printed;
  EXPECT_EQ(ownerPassword, "Nairobi-Demo-42!") << "KOVRIN_DEMO_PASSWORD replaces the default";

  auto client = server.client();
  const std::string token = signIn(client, ownerEmail, ownerPassword).token;
  const auto products = allProducts(client, token);
  EXPECT_GE(products.size(), 55u);
  EXPECT_LE(products.size(), 70u);

  std::set<std::string> barcodes;
  std::size_t withVariants = 0;
  std::set<std::string> places;
  for (const auto& product : products) {
    std::vector<std::string> codes;
    // Codes may sit on the product, on its variants or on both. A variant without one adds an
    // empty text, which validEan13 refuses, so every variant must carry a code, and a product
    // without any stops the test.
    if (product.contains("barcode")) {
      codes.push_back(product["barcode"]);
    }
    for (const auto& variant : product.value("variants", Json::array())) {
      codes.push_back(variant.value("barcode", ""));
    }
    withVariants += product.value("variants", Json::array()).empty() ? 0 : 1;
    ASSERT_FALSE(codes.empty()) << product["title"];
    for (const auto& code : codes) {
      EXPECT_TRUE(validEan13(code)) << product["title"] << " has barcode " << code;
      // The set spans all products, so a code shared by two products is caught as well as one
      // repeated among a product's variants.
      EXPECT_TRUE(barcodes.insert(code).second) << "barcode " << code << " is used twice";
    }
    long atLocations = 0;
    for (const auto& entry : product.value("inventory_locations", Json::array())) {
      places.insert(entry["name"]);
      atLocations += entry.value("available", 0L);
    }
    long variantStock = 0;
    for (const auto& variant : product.value("variants", Json::array())) {
      variantStock += variant.value("stock", 0L);
    }
    // Total stock must equal the sum over variants where there are any, and the sum over locations
    // otherwise. With variants holding 3 and 4 and locations holding 5 and 2, stock must be 7 and
    // the two splits agree.
    EXPECT_EQ(product["stock"].get<long>(),
              product.value("variants", Json::array()).empty() ? atLocations : variantStock)
        << product["title"];
    if (!product.value("variants", Json::array()).empty()) {
      EXPECT_EQ(atLocations, variantStock) << "both splits of " << product["title"] << " agree";
    }
  }
  EXPECT_GE(withVariants, 3u);
  // Names are gathered from every product, so equality means that both places hold entries and
  // that no third one appears.
  EXPECT_EQ(places, (std::set<std::string>{"Main shop - Kawangware", "Store room"}));

  JsonAnswer orders = request(client, "GET", "/orders?limit=1", nullptr, token);
  // The limit keeps the answer to one order while `total` counts them all; the same figure is
  // compared again after the restart.
  EXPECT_GE(orders.body.value("total", 0), 40) << orders.raw.substr(0, 300);
  JsonAnswer customers = request(client, "GET", "/buyers?sort=-total_orders", nullptr, token);
  EXPECT_GE(customers.body["total"].get<int>(), 10);
  // The list is sorted by falling order count, so a zero in first place would mean that no
  // customer is tied to an order.
  EXPECT_GT(customers.body["customers"][0]["total_orders"].get<int>(), 0);
  JsonAnswer suppliers = request(client, "GET", "/suppliers", nullptr, token);
  EXPECT_EQ(suppliers.body["suppliers"].size(), 1u);
  JsonAnswer templates = request(client, "GET", "/sellers/me/print-templates", nullptr, token);
  std::set<std::string> types;
  for (const auto& print : templates.body.value("templates", Json::array())) {
    types.insert(print["type"]);
  }
  // A set ignores repeats: two templates of one type pass, but a missing or an additional type
  // fails.
  EXPECT_EQ(types, (std::set<std::string>{"invoice", "quotation", "packing_slip", "pick_list",
                                          "receipt", "delivery_note", "delivery_manifest"}));

  // The staff member works the till and the stock but not the store's settings.
  const SignedIn staff = signIn(client, staffEmail, staffPassword);
  EXPECT_EQ(staff.staff.value("role", ""), "staff");
  EXPECT_EQ(request(client, "GET", "/products/me", nullptr, staff.token).status, 200);
  // The same token has just read the products, so 403 here is a matter of permission and not of a
  // failed sign-in.
  EXPECT_EQ(
      request(client, "PUT", "/sellers/me", {{"store_name", "Taken over"}}, staff.token).status,
      403);

  // A second start on the same database seeds nothing new but says again how to sign in.
  server.restart();
  // Waiting for the second listening line gives the port of the restarted server and keeps the
  // first request from being sent too early.
  httplib::Client again("127.0.0.1", portOfStart(server, 2));
  const std::string output = server.output();
  const std::string line = "Owner: " + ownerEmail;
  // The outer search begins one character past the first match, so only a second printing
  // satisfies it. If the line is absent altogether, npos + 1 wraps to 0 and the search still ends
  // in npos.
  EXPECT_NE(output.find(line, output.find(line) + 1), std::string::npos) << output;
  const std::string second = signIn(again, ownerEmail, ownerPassword).token;
  EXPECT_EQ(allProducts(again, second).size(), products.size());
  EXPECT_EQ(request(again, "GET", "/orders?limit=1", nullptr, second).body.value("total", 0),
            orders.body.value("total", 0));
}

std::chrono::system_clock::time_point timeOf(const Json& text) {
  // A value that is not a string, such as a missing field, is parsed as empty text. A text that
  // does not parse throws, with the JSON in the message, so no comparison runs on an invented
  // time.
  auto parsed = parseIsoTime(text.is_string() ? text.get<std::string>() : std::string());
  if (!parsed) {
    throw std::runtime_error("not a time: " + text.dump());
  }
  return *parsed;
}

TEST_F(DemoShopTest, TheBackOfficeShowsEveryOrderAndInvoiceStateOnce) {
  using std::chrono::hours;
  BackendProcess server(demoArguments());
  auto client = server.client();
  const std::string token = signIn(client, "demo.owner@kovrin.test", "Nairobi-Demo-42!").token;
  // Ages are measured against the server's own clock, the one that can be moved, and not against
  // the clock of the test.
  const auto now = timeOf(request(client, "GET", "/dev/clock").body["now"]);

  // Abandoned checkouts: between two hours and five days old, newest first, each with a
  // name and its own e-mail; one already chased, phones local, international and none.
  JsonAnswer abandoned = request(client, "GET", "/orders/abandoned?limit=50", nullptr, token);
  ASSERT_EQ(abandoned.status, 200) << abandoned.raw;
  const Json checkouts = abandoned.body["checkouts"];
  ASSERT_GE(checkouts.size(), 4u) << abandoned.raw.substr(0, 400);
  ASSERT_LE(checkouts.size(), 5u);
  std::set<std::string> emails;
  std::set<std::string> phones;
  std::set<std::string> ids;
  int recovered = 0;
  for (std::size_t i = 0; i < checkouts.size(); ++i) {
    const Json& order = checkouts[i];
    const Json& address = order["shipping_address"];
    ids.insert(order["_id"]);
    EXPECT_FALSE(address.value("full_name", "").empty()) << order.dump();
    const std::string email = address.value("email", "");
    EXPECT_NE(email.find("@example.test"), std::string::npos) << email;
    EXPECT_TRUE(emails.insert(email).second) << email << " is used twice";
    phones.insert(address.value("phone", ""));
    EXPECT_NE(order["payment"]["status"], "paid");
    const auto made = timeOf(order["created_at"]);
    // Both bounds are strict. With the clock at noon on the 10th, a checkout must be made after
    // noon on the 5th and before 10:00 on the 10th.
    EXPECT_LT(made, now - hours(2)) << order["created_at"];
    EXPECT_GT(made, now - hours(5 * 24)) << order["created_at"];
    if (i > 0) {
      // Comparing the texts orders them by time as long as all are written in one fixed-width ISO
      // form. Equal times are allowed.
      EXPECT_GE(checkouts[i - 1]["created_at"].get<std::string>(),
                order["created_at"].get<std::string>())
          << "newest first";
    }
    if (order.value("recovery_email_sent", false)) {
      ++recovered;
      EXPECT_FALSE(order.value("recovery_email_sent_at", "").empty()) << order.dump();
    }
  }
  EXPECT_EQ(recovered, 1);
  for (const char* phone : {"0712 345 678", "+254 733 000 111", ""}) {
    // A set counts 0 or 1, so this checks that each phone is present and not how many checkouts
    // share it. The empty entry also stands for an address with no phone field.
    EXPECT_EQ(phones.count(phone), 1u) << "a checkout with phone \"" << phone << "\"";
  }

  // An online order waiting for its shipping quote, with where to deliver; it is the
  // seller's turn, so it is no abandoned checkout.
  JsonAnswer quote =
      request(client, "GET", "/orders?status=awaiting_shipping_quote", nullptr, token);
  // Must stop the test on failure, since the next line takes the first order of the list.
  ASSERT_EQ(quote.body.value("total", 0), 1) << quote.raw.substr(0, 300);
  const Json& awaiting = quote.body["orders"][0];
  EXPECT_EQ(awaiting["payment"]["status"], "pending");
  EXPECT_FALSE(awaiting["shipping_address"].value("phone", "").empty());
  EXPECT_TRUE(awaiting["shipping_address"]["latitude"].is_number()) << awaiting.dump();
  EXPECT_TRUE(awaiting["shipping_address"]["longitude"].is_number());
  // `ids` holds the abandoned checkouts read above, so the quoted order must be missing from that
  // list.
  EXPECT_EQ(ids.count(awaiting["_id"]), 0u);

  // A customer with an unpaid order to bill, and one with store credit.
  const Json wanjiru =
      request(client, "GET", "/invoices/customers/search?q=wanjiru.kamau", nullptr, token)
          .body["customers"][0];
  const Json unbilled =
      request(client, "GET", "/invoices/customers/" + wanjiru.value("_id", "") + "/unbilled-orders",
              nullptr, token)
          .body;
  EXPECT_GE(unbilled["orders"].size(), 1u) << unbilled.dump();
  const Json njeri =
      request(client, "GET", "/invoices/customers/search?q=njeri.mwangi", nullptr, token)
          .body["customers"][0];
  EXPECT_DOUBLE_EQ(njeri.value("store_credit_kes", 0.0), 500) << njeri.dump();

  // Invoices: one overdue (sent, due in the past, payable), one draft, one paid.
  JsonAnswer invoices = request(client, "GET", "/invoices?status=all", nullptr, token);
  // A multiset keeps repeats, so a second draft would fail the comparison below. That comparison
  // also proves the overdue branch ran, as the loop alone would pass with no overdue invoice.
  std::multiset<std::string> states;
  for (const auto& invoice : invoices.body["invoices"]) {
    states.insert(invoice["status"]);
    if (invoice["status"] == "overdue") {
      EXPECT_LT(timeOf(invoice["due_date"]), now);
      EXPECT_GE(invoice.value("days_overdue", 0), 1);
      EXPECT_FALSE(invoice.value("pay_url", "").empty()) << invoice.dump();
    }
  }
  EXPECT_EQ(states, (std::multiset<std::string>{"draft", "overdue", "paid"})) << invoices.raw;
  EXPECT_EQ(invoices.body["summary"].value("overdue_count", 0), 1);

  // A second start adds none of them again.
  server.restart();
  httplib::Client again("127.0.0.1", portOfStart(server, 2));
  const std::string second = signIn(again, "demo.owner@kovrin.test", "Nairobi-Demo-42!").token;
  EXPECT_EQ(request(again, "GET", "/orders/abandoned", nullptr, second).body.value("total", 0),
            static_cast<int>(checkouts.size()));
  // Three is the draft, the overdue and the paid invoice from before the restart.
  EXPECT_EQ(request(again, "GET", "/invoices", nullptr, second).body.value("total", 0), 3);
  EXPECT_EQ(request(again, "GET", "/orders?status=awaiting_shipping_quote", nullptr, second)
                .body.value("total", 0),
            1);

  // Two hours later the checkout still in progress is abandoned too.
  JsonAnswer moved = request(again, "POST", "/dev/clock", {{"advance_hours", 2}});
  ASSERT_EQ(moved.status, 200) << moved.raw;
  EXPECT_EQ(request(again, "GET", "/orders/abandoned", nullptr, second).body.value("total", 0),
            static_cast<int>(checkouts.size()) + 1);
}

TEST_F(DemoShopTest, SeedLargeFillsABenchmarkStore) {
  auto arguments = BackendProcess::testArguments();
  // The number is the count of products; the orders come to twice that, 240 for 120. As `total` is
  // what is compared, one row per page is enough.
  arguments.insert(arguments.end(), {"--seed-large", "120"});
  BackendProcess server(arguments);
  auto client = server.client();
  // The benchmark owner signs in with the password that SetUp put in the environment.
  const std::string token = signIn(client, "bench.owner@kovrin.test", "Nairobi-Demo-42!").token;
  JsonAnswer products = request(client, "GET", "/products/me?limit=1", nullptr, token);
  EXPECT_EQ(products.body["total"], 120);
  JsonAnswer orders = request(client, "GET", "/orders?limit=1", nullptr, token);
  EXPECT_EQ(orders.body.value("total", 0), 240);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
