// VAT on till sales: the rule over a table of carts, the same VAT whichever way a sale
// reaches the server (cash sale, M-Pesa checkout, offline push), the tax receipt that
// declares it, and the VAT-registered demo shop.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "commerce/order_vat.h"
#include "support/commerce_shop.h"

namespace kovrin::backend {
namespace {

using money::Cents;

// The default setting has VAT switched off, so the "tax_off" cart expects no VAT and a price left
// whole.
const VatSetting kOff{};
// The fields are, in order, enabled, rate in percent, name and whether prices include VAT. The
// rule is still told the pricing separately in each cart, so "exclusive" can pair this setting
// with VAT added on top.
const VatSetting kSixteen{true, 16, "VAT", true};

// One cart and what the rule must answer for it. The rows below fill the fields by position, so a
// new or moved field means going through every row. Amounts are whole cents: 11600 is 116.00.
struct VatCase {
  const char* name;
  VatSetting setting;
  VatPricing pricing;
  // Each line gives its amount before discount, its own discount and its VAT class.
  std::vector<VatLine> lines;
  // This is the discount of the whole order and already contains the lines' own discounts, so only
  // the part above their sum is left to share out.
  Cents orderDiscount;
  bool customerExempt;
  // Both this list and `paid` need one entry per cart line, because the test reads them by the
  // line's index without checking their length.
  std::vector<Cents> lineVat;
  // What each line was sold for after its own discount and its share of the order's discount,
  // without any VAT added on top.
  std::vector<Cents> paid;
  // This stays 0 when prices include VAT, since the buyer has already paid it; with VAT on top it
  // equals the order's VAT.
  Cents addedToTotal;
};

// Each VatCase runs as a test of its own, so one wrong cart does not hide the results of the
// others.
class OrderVatRule : public ::testing::TestWithParam<VatCase> {};

// Runs one cart through computeOrderVat and checks both the lines and the totals. The order's VAT
// is compared with the sum of the rounded line amounts, so a rule that rounded once over the whole
// order would fail on "rounded_per_line".
TEST_P(OrderVatRule, PricesEachLineAndSumsTheRoundedLines) {
  const VatCase& c = GetParam();
  const OrderVat vat =
      computeOrderVat(c.lines, c.orderDiscount, c.setting, c.customerExempt, c.pricing);
  // This has to stop the test on a mismatch, because the loop below indexes the answer by cart
  // line.
  ASSERT_EQ(vat.lines.size(), c.lines.size());
  Cents sum = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    EXPECT_EQ(vat.lines[i].vat, c.lineVat[i]) << "line " << i;
    EXPECT_EQ(vat.lines[i].paid, c.paid[i]) << "line " << i;
    // With VAT included, the taxable amount is what remains once the VAT is taken out: 11600 -
    // 1600 = 10000. With VAT on top, the paid amount is already the taxable one. An exempt line
    // has no VAT to take out, so it keeps its full amount.
    EXPECT_EQ(vat.lines[i].taxable,
              c.pricing == VatPricing::Included ? c.paid[i] - c.lineVat[i] : c.paid[i])
        << "line " << i;
    sum += c.lineVat[i];
  }
  EXPECT_EQ(vat.vat, sum);
  EXPECT_EQ(vat.addedToTotal, c.addedToTotal);
}

constexpr auto kStandard = VatClass::Standard;
constexpr auto kExempt = VatClass::Exempt;
constexpr auto kZero = VatClass::ZeroRated;
constexpr auto kIncluded = VatPricing::Included;
constexpr auto kOnTop = VatPricing::AddedOnTop;

INSTANTIATE_TEST_SUITE_P(
    Carts, OrderVatRule,
    ::testing::Values(
        VatCase{"tax_off", kOff, kIncluded, {{11600, 0, kStandard}}, 0, false, {0}, {11600}, 0},
        VatCase{"inclusive",
                kSixteen,
                kIncluded,
                {{11600, 0, kStandard}},
                0,
                false,
                {1600},
                {11600},
                0},
        VatCase{"exclusive",
                kSixteen,
                kOnTop,
                {{10000, 0, kStandard}},
                0,
                false,
                {1600},
                {10000},
                1600},
        VatCase{"exempt_customer",
                kSixteen,
                kIncluded,
                {{11600, 0, kStandard}},
                0,
                true,
                {0},
                {11600},
                0},
        VatCase{"exempt_and_zero_rated_products",
                kSixteen,
                kIncluded,
                {{11600, 0, kStandard}, {5000, 0, kExempt}, {3000, 0, kZero}},
                0,
                false,
                {1600, 0, 0},
                {11600, 5000, 3000},
                0},
        // 10 % off: each line pays VAT on what it was sold for.
        VatCase{"discounted",
                kSixteen,
                kIncluded,
                {{11600, 0, kStandard}, {5800, 0, kStandard}},
                1740,
                false,
                {1440, 720},
                {10440, 5220},
                0},
        // The order's discount (3,000) holds the first line's own 1,000; the other 2,000 is
        // shared 947.37 / 1,052.63, and the odd cent goes to the larger remainder.
        VatCase{"line_and_order_discount",
                kSixteen,
                kIncluded,
                {{10000, 1000, kStandard}, {10000, 0, kStandard}},
                3000,
                false,
                {1111, 1234},
                {8053, 8947},
                0},
        // One shilling off three equal lines: 34 + 33 + 33 cents, the first line taking the
        // tie. Rounded per line the VAT is 9 + 9 + 9 = 27 cents, not 200 x 16/116 = 28.
        VatCase{"rounded_per_line",
                kSixteen,
                kIncluded,
                {{100, 0, kStandard}, {100, 0, kStandard}, {100, 0, kStandard}},
                100,
                false,
                {9, 9, 9},
                {66, 67, 67},
                0},
        // 2.5 cents of VAT rounds up to 3 (half to even would give 2).
        VatCase{"half_cent_rounds_up",
                VatSetting{true, 10, "VAT", false},
                kOnTop,
                {{25, 0, kStandard}},
                0,
                false,
                {3},
                {25},
                3},
        VatCase{"whole_order_discounted",
                kSixteen,
                kIncluded,
                {{11600, 0, kStandard}, {5000, 0, kExempt}},
                16600,
                false,
                {0, 0},
                {0, 0},
                0}),
    [](const ::testing::TestParamInfo<VatCase>& param) { return std::string(param.param.name); });

// A store's `tax` is free-form JSON, so a wrong type or range has to lead to a usable setting
// instead of an exception. Each field falls back by itself, and the good ones beside it are kept.
TEST(OrderVatSetting, ReadsTheProfileAndNeverFailsOnADamagedOne) {
  struct Case {
    Json tax;
    bool enabled;
    double rate;
    std::string name;
  };
  // Only a real boolean turns VAT on: the text "yes" leaves it off while the rate of 16 is still
  // read. A rate given as text counts as 0, and numbers are held between 0 and 100, so -5 becomes
  // 0 and 250 becomes 100. A missing or empty name becomes "VAT".
  const std::vector<Case> cases = {
      {Json(), false, 0, "VAT"},
      {{{"enabled", true}, {"rate", 16}, {"name", "VAT"}, {"prices_include", true}},
       true,
       16,
       "VAT"},
      {{{"enabled", "yes"}, {"rate", 16}}, false, 16, "VAT"},
      {{{"enabled", true}, {"rate", "16"}}, true, 0, "VAT"},
      {{{"enabled", true}, {"rate", -5}}, true, 0, "VAT"},
      {{{"enabled", true}, {"rate", 250}, {"name", "Sales tax"}}, true, 100, "Sales tax"},
      {{{"enabled", true}, {"rate", 8.5}, {"name", ""}}, true, 8.5, "VAT"},
  };
  for (const Case& c : cases) {
    const VatSetting setting = vatSettingOf(c.tax);
    EXPECT_EQ(setting.enabled, c.enabled) << c.tax.dump();
    EXPECT_DOUBLE_EQ(setting.rate, c.rate) << c.tax.dump();
    EXPECT_EQ(setting.name, c.name) << c.tax.dump();
  }
  // The flag is read even when `enabled` is absent, so it does not depend on VAT being switched
  // on.
  EXPECT_TRUE(vatSettingOf({{"prices_include", true}}).pricesInclude);

  // Letter case and the separator in "zero rated" do not matter. A null, an unknown word such as
  // "reduced" or a value that is not text counts as standard, so an unreadable class is taxed and
  // not exempted.
  const std::vector<std::pair<Json, VatClass>> classes = {
      {Json(), kStandard},   {"standard", kStandard}, {"reduced", kStandard},
      {"Exempt", kExempt},   {"zero_rated", kZero},   {"Zero-Rated", kZero},
      {"zero rated", kZero}, {"zero", kZero},         {42, kStandard},
  };
  for (const auto& [taxClass, expected] : classes) {
    EXPECT_EQ(vatClassOf(taxClass), expected) << taxClass.dump();
  }
}

}  // namespace

namespace testing_support {
namespace {

// A till sale as the server stores it, through one of the three ways in.
enum class Path { CashSale, MpesaCheckout, OfflinePush };

// The switch has no default case, which lets a compiler that checks switches point out a new path
// without a name. The return after it covers a value outside the enumerators.
std::string pathName(Path path) {
  switch (path) {
    case Path::CashSale:
      return "cash sale";
    case Path::MpesaCheckout:
      return "M-Pesa checkout";
    case Path::OfflinePush:
      return "offline push";
  }
  return "?";
}

struct CartLine {
  std::string product;  // key into the shop's products
  // Only the offline push sends this price; the other two paths send just the product and
  // quantity. It must therefore match the price openVatShop gives the product, or the paths would
  // record different sales.
  double price;
  int quantity;
};

// One sale and the stored result expected from all three paths. Amounts here are in shillings, as
// in the JSON, and not in cents as in VatCase.
struct StoredCase {
  const char* name;
  Json setting;  // the store's `tax`; null leaves it unset
  std::vector<CartLine> lines;
  // An amount off the whole order, not a percentage.
  double discount;
  bool exemptCustomer;
  // What the stored order must carry.
  std::vector<double> lineTax;
  // The sum of `lineTax`. The test also derives the expected tax rate from it: 16 when it is above
  // 0, otherwise 0.
  double tax;
  double goodsTotal;  // the total without the M-Pesa fee
};

const Json kVatIncluded = {
    {"enabled", true}, {"rate", 16}, {"name", "VAT"}, {"prices_include", true}};

// All tests of this fixture share one server process, while each test gets its own client. The
// sales stay apart because each one is made in a newly opened shop, so a tax setting cannot carry
// over from one case to the next.
class StoredTillSales : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  // Releasing the server here ends it with the suite instead of leaving it to the destruction of
  // static objects at program exit.
  static void TearDownTestSuite() { server_.reset(); }

  // The counter is shared by all names and by all tests in the process, giving "vat-1",
  // "embassy-2" and so on. Without it, shops opened on the shared server would reuse the same
  // addresses.
  static std::string uniqueEmail(const std::string& name) {
    static int counter = 0;
    return name + "-" + std::to_string(++counter) + "@vat.test";
  }

  // A shop with its product ids under short keys ("bread", "jam", "maize") and the id of a buyer
  // marked as tax exempt.
  struct VatShop {
    Shop shop;
    std::map<std::string, std::string> products;
    std::string exemptCustomer;
  };

  // Opens a shop with the given tax setting, three products and an exempt buyer. The checks are
  // EXPECT and not ASSERT because a fatal assertion cannot be used in a function that returns a
  // value; after a failure the set-up simply goes on.
  VatShop openVatShop(const Json& tax) {
    VatShop made{openShop(client_, uniqueEmail("vat")), {}, {}};
    // A null setting sends no update at all, so the "tax off" case covers a store that has not set
    // its tax, which differs from one that saved `enabled` as false.
    if (!tax.is_null()) {
      JsonAnswer saved = request(client_, "PUT", "/sellers/me", {{"tax", tax}}, made.shop.token);
      EXPECT_EQ(saved.status, 200) << saved.raw;
    }
    made.products["bread"] = addProduct(client_, made.shop,
                                        {{"title", "Bread 400g"},
                                         {"price", 116},
                                         {"stock", 50},
                                         {"tax_class", "standard"},
                                         {"tax_inclusive", true}});
    // Jam is left without a tax class on purpose: the "no tax class is standard" case relies on
    // it.
    made.products["jam"] =
        addProduct(client_, made.shop, {{"title", "Jam 250g"}, {"price", 58}, {"stock", 50}});
    made.products["maize"] = addProduct(
        client_, made.shop,
        {{"title", "Maize flour 2kg"}, {"price", 50}, {"stock", 50}, {"tax_class", "exempt"}});
    JsonAnswer customer = request(client_, "POST", "/buyers",
                                  {{"first_name", "Embassy"},
                                   {"last_name", "Canteen"},
                                   {"email", uniqueEmail("embassy")},
                                   {"tax_exempt", true}},
                                  made.shop.token);
    EXPECT_EQ(customer.status, 201) << customer.raw;
    made.exemptCustomer = customer.body["customer"].value("_id", "");
    return made;
  }

  // Records the cart through `path`; gives the stored order.
  Json record(const VatShop& shop, Path path, const StoredCase& c, const std::string& tag) {
    // Without a price in these lines, the cash sale and the checkout have to take it from the
    // shop's product.
    Json items = Json::array();
    for (const CartLine& line : c.lines) {
      items.push_back(
          {{"product_id", shop.products.at(line.product)}, {"quantity", line.quantity}});
    }
    Json customer = {{"name", "Walk-in"}};
    // The exemption hangs on the buyer's id; the name alone does not identify the buyer. The
    // offline order carries the same id as `customer_id` further down.
    if (c.exemptCustomer) {
      customer = {{"_id", shop.exemptCustomer}, {"name", "Embassy Canteen"}};
    }
    Json body = {{"items", items},
                 {"customer", customer},
                 {"discount_type", "amount"},
                 {"discount", c.discount},
                 {"discount_value", c.discount}};
    if (path == Path::CashSale) {
      JsonAnswer sale = sellAtTill(client_, shop.shop, items, body);
      EXPECT_EQ(sale.status, 201) << sale.raw;
      // The order is read back from the server, so the test checks what was stored and not just
      // what the sale answered.
      return getJson(client_, shop.shop, "/orders/" + sale.body.value("order_id", ""));
    }
    if (path == Path::MpesaCheckout) {
      body["phone"] = "0712 345 678";
      JsonAnswer checkout =
          request(client_, "POST", "/sellers/me/pos/checkout", body, shop.shop.token);
      EXPECT_EQ(checkout.status, 201) << checkout.raw;
      return getJson(client_, shop.shop, "/orders/" + checkout.body.value("order_id", ""));
    }
    // The outbox's offline order: the till's prices, tax 0, the M-Pesa fee the till added.
    Json sale = offlineSale("vat-" + tag, shop.shop.sellerId);
    // Replaces the sample order's items with the cart's; the count, subtotal, discount, fee and
    // total below are then set to agree with them.
    sale["items"] = Json::array();
    double subtotal = 0;
    int units = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const CartLine& line = c.lines[i];
      // The index makes the id of each line distinct within the order. The tax of 0 is what the
      // server has to replace with the VAT it works out itself.
      sale["items"].push_back({{"_id", deviceObjectId(100 + i)},
                               {"title", line.product},
                               {"product_id", shop.products.at(line.product)},
                               {"price", line.price},
                               {"quantity", line.quantity},
                               {"subtotal", line.price * line.quantity},
                               {"discount", 0},
                               {"tax", 0},
                               {"status", "delivered"},
                               {"seller_id", shop.shop.sellerId}});
      subtotal += line.price * line.quantity;
      units += line.quantity;
    }
    // The fee is 1.5 % of the discounted goods, rounded to a whole shilling: 116 gives 1.74, so 2.
    // Goods below about 33.34 would round to a fee of 0 and break the later check that an M-Pesa
    // sale has one.
    const double fee = std::round((subtotal - c.discount) * 0.015);
    sale["item_count"] = units;
    sale["subtotal"] = subtotal;
    sale["discount"] = c.discount;
    sale["discount_value"] = c.discount;
    sale["service_fee"] = fee;
    sale["service_fee_rate"] = 0.015;
    sale["payment"]["method"] = "mpesa";
    // The total holds the fee but no separate VAT, so a bread sale is pushed as 116 + 2 = 118, and
    // that total must survive the server's VAT calculation.
    sale["total"] = subtotal - c.discount + fee;
    if (c.exemptCustomer) {
      sale["customer_id"] = shop.exemptCustomer;
    }
    // The tag goes into both the order and the mutation id, so each push in the shared server is a
    // new one.
    JsonAnswer pushed = push(client_, shop.shop.token, {upsertOf("m-vat-" + tag, "orders", sale)});
    EXPECT_EQ(pushed.status, 200) << pushed.raw;
    const Json result = pushed.body["results"][0];
    EXPECT_EQ(result.value("status", ""), "ok") << result.dump();
    // The push answers with the stored row, so no second request is needed. If the row is missing,
    // the empty object fails the caller's check on the number of items.
    return result.value("server_row", Json::object());
  }

  // The test framework runs SetUpTestSuite before it constructs a fixture, so `server_` is already
  // set when this initializer uses it.
  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
};

std::unique_ptr<BackendProcess> StoredTillSales::server_;

// Runs every case through every path, each time in a new shop, and expects the same VAT. In
// "discounted", 17.40 off 174 is 10 %: the lines sell for 104.40 and 52.20, which hold 14.40 and
// 7.20 of VAT.
TEST_F(StoredTillSales, EveryPathStoresTheSameVatAndKeepsTheChargedTotal) {
  const Json pricesExcluded = {
      {"enabled", true}, {"rate", 16}, {"name", "VAT"}, {"prices_include", false}};
  const std::vector<StoredCase> cases = {
      {"tax off", Json(), {{"bread", 116, 1}}, 0, false, {0}, 0, 116},
      {"tax disabled",
       {{"enabled", false}, {"rate", 16}},
       {{"bread", 116, 1}},
       0,
       false,
       {0},
       0,
       116},
      {"inclusive", kVatIncluded, {{"bread", 116, 2}}, 0, false, {32}, 32, 232},
      // The till charged the shelf price; the VAT comes out of it, the total stays.
      {"prices excluded", pricesExcluded, {{"bread", 116, 1}}, 0, false, {16}, 16, 116},
      {"exempt customer", kVatIncluded, {{"bread", 116, 1}}, 0, true, {0}, 0, 116},
      {"exempt product",
       kVatIncluded,
       {{"bread", 116, 1}, {"maize", 50, 1}},
       0,
       false,
       {16, 0},
       16,
       166},
      {"no tax class is standard", kVatIncluded, {{"jam", 58, 2}}, 0, false, {16}, 16, 116},
      {"discounted",
       kVatIncluded,
       {{"bread", 116, 1}, {"jam", 58, 1}},
       17.40,
       false,
       {14.40, 7.20},
       21.60,
       156.60},
  };
  const std::vector<Path> paths = {Path::CashSale, Path::MpesaCheckout, Path::OfflinePush};
  // Counts over all cases and paths, so no two offline orders share a tag.
  int n = 0;
  for (const StoredCase& c : cases) {
    for (Path path : paths) {
      SCOPED_TRACE(std::string(c.name) + " through the " + pathName(path));
      const VatShop shop = openVatShop(c.setting);
      const Json order = record(shop, path, c, std::to_string(n++));
      ASSERT_EQ(order.value("items", Json::array()).size(), c.lines.size()) << order.dump();
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // The default of -1 makes a missing field fail even where the expected tax is 0.
        EXPECT_DOUBLE_EQ(order["items"][i].value("tax", -1.0), c.lineTax[i]) << "line " << i;
      }
      EXPECT_DOUBLE_EQ(order.value("tax", -1.0), c.tax);
      // Stored orders are marked as tax inclusive even for the shop with `prices_include` false,
      // because the VAT was taken out of the charged price and not added to it.
      EXPECT_EQ(order.value("tax_inclusive", false), true);
      EXPECT_DOUBLE_EQ(order.value("tax_rate", -1.0), c.tax > 0 ? 16.0 : 0.0);
      // The M-Pesa fee is the buyer's cost of paying, not goods: it carries no VAT.
      const double fee = order.value("service_fee", 0.0);
      // Besides checking the fee itself, this makes sure that the M-Pesa paths really put one into
      // the total compared below.
      EXPECT_EQ(fee > 0, path != Path::CashSale);
      // The tolerance absorbs floating-point error from adding the fee to amounts such as 156.60.
      EXPECT_NEAR(order.value("total", -1.0), c.goodsTotal + fee, 1e-9);
    }
  }
}

// One bread at 116 splits into 100 taxable and 16 VAT, while two bags of exempt maize make 100 at
// rate 0. Both rows of the summary thus show the same taxable amount, and only class, rate and tax
// tell them apart.
TEST_F(StoredTillSales, TheTaxReceiptDeclaresTheVatPerRate) {
  const VatShop shop = openVatShop(kVatIncluded);
  JsonAnswer sale = sellAtTill(client_, shop.shop,
                               {{{"product_id", shop.products.at("bread")}, {"quantity", 1}},
                                {{"product_id", shop.products.at("maize")}, {"quantity", 2}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  // The receipt is synced after the sale has been answered, so the order is fetched until its
  // status says "synced" before its summary is read.
  const Json order =
      waitForJson(client_, shop.shop, "/orders/" + sale.body.value("order_id", ""),
                  [](const Json& row) { return row.value("etims_sync_status", "") == "synced"; });
  ASSERT_EQ(order.value("etims_sync_status", ""), "synced") << order.dump();
  const Json expected = Json::parse(R"([
    {"tax_class": "standard", "rate": 16.0, "taxable_amount": 100.0, "tax_amount": 16.0},
    {"tax_class": "exempt", "rate": 0.0, "taxable_amount": 100.0, "tax_amount": 0.0}])");
  EXPECT_EQ(order.value("etims_tax_summary", Json()), expected) << order.dump();

  const std::string link = order.value("etims_qr_url", "");
  // Only the path is kept, because `client_` already holds the server's address. A link without
  // this path makes substr throw, which fails the test.
  const std::string path = link.substr(link.find("/dev/etims/verify/"));
  auto page = client_.Get(path);
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_NE(page->body.find("<th>Tax (16%)</th><td>KES 16.00</td>"), std::string::npos)
      << page->body;
  EXPECT_NE(page->body.find("<th>Taxable amount (exempt 0%)</th><td>KES 100.00</td>"),
            std::string::npos)
      << page->body;

  // What a device sends under the receipt's fields is not taken.
  Json forged = offlineSale("vat-forged", shop.shop.sellerId);
  forged["etims_tax_summary"] = Json::array({{{"tax_amount", 999}}});
  JsonAnswer pushed = push(client_, shop.shop.token, {upsertOf("m-vat-forged", "orders", forged)});
  EXPECT_FALSE(pushed.body["results"][0]["server_row"].contains("etims_tax_summary")) << pushed.raw;
}

// Starts a separate server with demo data, since the shared one has none. It checks the shop's
// setting, the orders it was given at the start, and then a new sale.
TEST(DemoShopVat, TheDemoShopIsVatRegisteredAndItsSalesCarryIt) {
  auto arguments = BackendProcess::testArguments();
  arguments.push_back("--demo");
  ::setenv("KOVRIN_DEMO_PASSWORD", "Nairobi-Demo-42!", 1);
  // The password variable is set only around this start, so servers started by later tests do not
  // inherit it.
  BackendProcess server(arguments);
  ::unsetenv("KOVRIN_DEMO_PASSWORD");
  auto client = server.client();
  const std::string token = signIn(client, "demo.owner@kovrin.test", "Nairobi-Demo-42!").token;

  JsonAnswer profile = request(client, "GET", "/sellers/me", nullptr, token);
  EXPECT_EQ(profile.body.value("tax", Json()), kVatIncluded) << profile.raw;

  JsonAnswer orders = request(client, "GET", "/orders?limit=20", nullptr, token);
  ASSERT_EQ(orders.status, 200) << orders.raw;
  // Without this check an empty list would skip the loop and let the test pass with nothing
  // examined.
  ASSERT_FALSE(orders.body["orders"].empty());
  for (const Json& order : orders.body["orders"]) {
    Cents lines = 0;
    for (const Json& item : order["items"]) {
      const Cents paid = money::toCents(item["subtotal"].get<double>());
      // Whole-number form of paid x 16/116 rounded half up: doubling both sides and adding 116
      // before dividing by 232 adds the half. For 11600 it is 371316 / 232 = 1600. It expects
      // every demo item to be of the standard class.
      EXPECT_EQ(money::toCents(item.value("tax", 0.0)), (paid * 16 * 2 + 116) / 232)
          << order["order_number"];
      lines += money::toCents(item.value("tax", 0.0));
    }
    EXPECT_EQ(money::toCents(order.value("tax", 0.0)), lines) << order["order_number"];
    // Guards against orders whose taxes are all 0 and so still add up.
    EXPECT_GT(lines, 0) << order["order_number"];
  }

  // A sale rung up in the demo shop now carries 16 % too.
  JsonAnswer products =
      request(client, "GET", "/products/me?status=active&limit=50", nullptr, token);
  Json line;
  for (const Json& product : products.body["products"]) {
    // Takes the first product without variants, because the sale below names only a product and a
    // quantity.
    if (product.value("variants", Json::array()).empty()) {
      line = {{"product_id", product["_id"]}, {"quantity", 1}};
      break;
    }
  }
  // `line` stays null when no such product was found. The answer is cut to 300 characters to keep
  // the failure message readable.
  ASSERT_FALSE(line.is_null()) << products.raw.substr(0, 300);
  JsonAnswer sale = request(client, "POST", "/sellers/me/pos/sale",
                            {{"items", {line}}, {"payment_method", "cash"}}, token);
  ASSERT_EQ(sale.status, 201) << sale.raw;
  const Cents total = money::toCents(sale.body["order"]["total"].get<double>());
  // The same rounding as above, with 16 x 2 written as 32. The total can stand in for the line's
  // price because this cash sale has one line and no discount.
  EXPECT_EQ(money::toCents(sale.body["order"].value("tax", 0.0)), (total * 32 + 116) / 232)
      << sale.raw;
}

}  // namespace
}  // namespace testing_support
}  // namespace kovrin::backend
