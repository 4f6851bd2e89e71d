// The public receipt page a sale's receipt link opens (/r/<client uuid>): found only by
// the sale's client uuid, the same plain 404 for everything else, the sale's lines and
// totals with every stored text escaped, no contact details of the buyer, and the eTIMS
// CU number with its verification link once the sale is fiscalised.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "commerce/receipt_page.h"
#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

// The markup and the ampersand are there to be escaped: the lookup test searches the page for the
// escaped form of this name.
constexpr const char* kStore = "Duka <b>Mama</b> & Sons";
constexpr const char* kStorePhone = "+254 700 111 222";
constexpr const char* kStorePin = "P051234567X";
// The buyer's phone and email are stored with the sale so that the page test can show they do not
// appear.
constexpr const char* kBuyerPhone = "+254712345678";
constexpr const char* kBuyerEmail = "amina.otieno@example.co.ke";
// The forms tills mint: crypto.randomUUID, and the till's own mutation id.
constexpr const char* kUuidSale = "3f2b8c1e-9a4d-4c2b-8f1e-2a3b4c5d6e7f";
// The part after the hyphen has 14 characters and is accepted; the one in kShortTailSale has 6 and
// is not.
constexpr const char* kMutationIdSale = "0k3xq2ab9-4fj2k1qz9sd0ab";
// Client ids a device could push that are too weak to serve publicly.
constexpr const char* kShortTailSale = "0k3xq2ab9-4fj2k1";
// Twenty-four hex digits, the same shape as an order id, so a page opened by it could not be told
// from one opened by order id.
constexpr const char* kObjectIdShapedSale = "65f1c0de12ab34cd56ef7890";
// Holds the five characters that matter in HTML text and attributes: both angle brackets, double
// quote, ampersand and single quote.
constexpr const char* kHostileTitle = "<script>alert(\"till\")</script> Tusker & 'Co'";

struct PageAnswer {
  int status = 0;
  std::string body;
  httplib::Headers headers;
};

// Sends no token, as a buyer opening the link would. A failed request becomes status -1 with the
// reason as body, so a status check in a test fails and prints that reason.
PageAnswer getPage(httplib::Client& client, const std::string& path) {
  auto result = client.Get(path.c_str());
  if (!result) {
    return {-1, httplib::to_string(result.error()), {}};
  }
  return {result->status, result->body, result->headers};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One store with the sales the cases look up, shared by the whole suite.
struct ReceiptShop {
  // Owned here so that the process stays up for as long as the shared shop exists.
  std::unique_ptr<BackendProcess> server;
  Shop shop;
  Json uuidSale;  // the recorded order of the sale with kUuidSale
  Json tillSale;  // recorded through POST /sellers/me/pos/sale
};

// The lambda runs once, on the first call, and later calls get the same shop. It reports trouble
// by throwing, since gtest's ASSERT macros work only in functions that return void. After a throw
// the static is still not set, and the next call starts over.
ReceiptShop& receiptShop() {
  static ReceiptShop shared = [] {
    ReceiptShop made;
    made.server = std::make_unique<BackendProcess>();
    auto client = made.server->client();
    SignedIn owner =
        registerSeller(client, "receipt.page@example.co.ke", "Till-pass-2026!", kStore);
    made.shop = {owner.token, owner.seller.value("_id", "")};
    JsonAnswer profile = request(client, "PUT", "/sellers/me",
                                 {{"phone", kStorePhone}, {"tax_id", kStorePin}}, owner.token);
    if (profile.status != 200) {
      throw std::runtime_error("setting the store profile failed: " + profile.raw);
    }

    // Two pieces at 1,250 shillings, so the page has to show a line and a total of 2,500. The
    // title, variant and buyer are filled in before the push, which sends the sale as it is then.
    Json sale = offlineSale(kUuidSale, made.shop.sellerId, 1250.0, 2);
    sale["items"][0]["title"] = kHostileTitle;
    sale["items"][0]["variant_name"] = "500 ml";
    sale["shipping_address"] = {{"full_name", "Amina Otieno"},
                                {"email", kBuyerEmail},
                                {"phone", kBuyerPhone},
                                {"country", "Kenya"}};
    // The sale with kUuidSale goes first, because its recorded order is taken from the first
    // result below. The two weak ids are pushed as well, so their 404 answers come from the form
    // of the id and not from a missing sale.
    JsonAnswer pushed =
        push(client, owner.token,
             {upsertOf(kUuidSale, "orders", sale),
              upsertOf(kMutationIdSale, "orders", offlineSale(kMutationIdSale, made.shop.sellerId)),
              upsertOf(kShortTailSale, "orders", offlineSale(kShortTailSale, made.shop.sellerId)),
              upsertOf(kObjectIdShapedSale, "orders",
                       offlineSale(kObjectIdShapedSale, made.shop.sellerId))});
    // Each pushed row has its own status, which is checked apart from the status of the whole
    // answer.
    for (const Json& result : pushed.body.value("results", Json::array())) {
      if (result.value("status", "") != "ok") {
        throw std::runtime_error("pushing the sales failed: " + pushed.raw);
      }
    }
    // An answer without results passes the loop above unnoticed; the count of 4 catches it, and
    // makes reading the first result below possible.
    if (pushed.status != 200 || pushed.body["results"].size() != 4) {
      throw std::runtime_error("pushing the sales failed: " + pushed.raw);
    }
    made.uuidSale = pushed.body["results"][0]["server_row"];

    const std::string oil = addProduct(
        client, made.shop, {{"title", "Cooking oil 1 L"}, {"price", 320}, {"stock", 10}});
    // Recorded by the backend and not pushed by a device, so its client uuid is not chosen by this
    // test.
    JsonAnswer till = sellAtTill(client, made.shop, {{{"product_id", oil}, {"quantity", 1}}});
    if (till.status != 201) {
      throw std::runtime_error("the till sale failed: " + till.raw);
    }
    made.tillSale = till.body["order"];
    return made;
  }();
  return shared;
}

// One address and the status it must give. The path is a function because gtest builds the table
// before any test runs, when the shop does not exist yet; ids such as the recorded order's are
// known only once receiptShop() has made it.
struct LookupCase {
  const char* name;
  std::function<std::string(const ReceiptShop&)> path;
  int status;
};

// gtest finds this through the namespace of LookupCase and prints the name in its messages, where
// it would otherwise dump the object's bytes.
void PrintTo(const LookupCase& shown, std::ostream* out) {
  *out << shown.name;
}

class ReceiptPageLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ReceiptPageLookup, AnswersOnlyTheClientUuidOfASale) {
  ReceiptShop& shop = receiptShop();
  auto client = shop.server->client();
  const PageAnswer page = getPage(client, GetParam().path(shop));
  // The page text is added to the message, so a failed request shows its reason here.
  ASSERT_EQ(page.status, GetParam().status) << page.body;

  // Both answers are pages that load nothing and are kept nowhere.
  auto header = [&page](const char* name) {
    // httplib compares header names without regard to case. An absent header gives "", so the
    // checks below fail with a readable difference.
    auto found = page.headers.find(name);
    return found == page.headers.end() ? std::string() : found->second;
  };
  EXPECT_EQ(header("Content-Type"), "text/html; charset=utf-8");
  // Only the start is compared, because the hash follows the style sheet's text. The policy blocks
  // everything except the inline style with that hash.
  EXPECT_EQ(header("Content-Security-Policy").rfind("default-src 'none'; style-src 'sha256-", 0),
            0u)
      << header("Content-Security-Policy");
  EXPECT_EQ(header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(header("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(header("Cache-Control"), "no-store");

  if (GetParam().status == 404) {
    // Whatever was asked, the same page: an unknown id looks like a malformed one.
    EXPECT_EQ(page.body, receiptNotFoundPage());
  } else {
    EXPECT_TRUE(contains(page.body, "Duka &lt;b&gt;Mama&lt;/b&gt; &amp; Sons")) << page.body;
  }
}

// An order number such as #1042 has to be encoded: a bare # starts the fragment of an address, and
// the number would not be part of the path.
std::string orderNumberPath(const Json& order) {
  return "/r/" + percentEncoded(order.value("order_number", ""));
}

// The accepted ids are the two strong client ids and the uuid the backend gave its own sale. The
// refused ones are unknown, altered or malformed ids, weak client ids of stored sales, and the
// other identifiers of a sale, such as its order id and order numbers, which must not open its
// receipt.
INSTANTIATE_TEST_SUITE_P(
    Ids, ReceiptPageLookup,
    ::testing::Values(
        LookupCase{"RandomUuidOfAPushedSale",
                   [](const ReceiptShop&) { return std::string("/r/") + kUuidSale; }, 200},
        LookupCase{"TillMutationIdOfAPushedSale",
                   [](const ReceiptShop&) { return std::string("/r/") + kMutationIdSale; }, 200},
        LookupCase{"UnknownUuid",
                   [](const ReceiptShop&) {
                     // kUuidSale with its last digit changed from f to 0: well formed, but no sale
                     // has it.
                     return std::string("/r/3f2b8c1e-9a4d-4c2b-8f1e-2a3b4c5d6e70");
                   },
                   404},
        LookupCase{"UuidInUpperCase",
                   [](const ReceiptShop&) {
                     // kUuidSale in capitals. The id has to match exactly as it was minted.
                     return std::string("/r/3F2B8C1E-9A4D-4C2B-8F1E-2A3B4C5D6E7F");
                   },
                   404},
        LookupCase{"UuidWithAnExtraCharacter",
                   [](const ReceiptShop&) { return std::string("/r/") + kUuidSale + "0"; }, 404},
        LookupCase{"StoredMutationIdWithAShortRandomTail",
                   [](const ReceiptShop&) { return std::string("/r/") + kShortTailSale; }, 404},
        LookupCase{"StoredClientIdShapedLikeAnOrderId",
                   [](const ReceiptShop&) { return std::string("/r/") + kObjectIdShapedSale; },
                   404},
        LookupCase{"MarkupInTheId",
                   [](const ReceiptShop&) { return std::string("/r/%3Cscript%3E"); }, 404},
        LookupCase{"NothingAfterTheSlash", [](const ReceiptShop&) { return std::string("/r/"); },
                   404},
        LookupCase{"ASubPath",
                   [](const ReceiptShop&) { return std::string("/r/") + kUuidSale + "/x"; }, 404},
        LookupCase{"OrderIdOfTheSale",
                   [](const ReceiptShop& s) { return "/r/" + s.uuidSale.value("_id", ""); }, 404},
        LookupCase{"OrderNumberOfTheSale",
                   [](const ReceiptShop& s) { return orderNumberPath(s.uuidSale); }, 404},
        LookupCase{"DeviceOrderNumberOfTheSale",
                   [](const ReceiptShop& s) {
                     return "/r/" + s.uuidSale.value("offline_order_number", "");
                   },
                   404},
        LookupCase{"OrderIdOfAnOnlineTillSale",
                   [](const ReceiptShop& s) { return "/r/" + s.tillSale.value("_id", ""); }, 404},
        // A sale the backend recorded itself gets a random client uuid, whose page opens.
        LookupCase{"ClientUuidOfAnOnlineTillSale",
                   [](const ReceiptShop& s) { return "/r/" + s.tillSale.value("client_uuid", ""); },
                   200}),
    [](const ::testing::TestParamInfo<LookupCase>& shown) {
      // gtest allows only letters, digits and underscores in these names, so the cases above are
      // named without spaces.
      return std::string(shown.param.name);
    });

// Reads the sale pushed with the hostile title and the full contact details, so one page shows
// both what must appear and what must stay out.
TEST(ReceiptPage, ShowsTheSaleEscapedAndNoContactOfTheBuyer) {
  ReceiptShop& shop = receiptShop();
  auto client = shop.server->client();
  const PageAnswer page = getPage(client, std::string("/r/") + kUuidSale);
  ASSERT_EQ(page.status, 200) << page.body;
  const std::string& html = page.body;

  EXPECT_TRUE(contains(html, kStorePhone)) << html;
  EXPECT_TRUE(contains(html, std::string("KRA PIN: ") + kStorePin)) << html;
  EXPECT_TRUE(contains(html, shop.uuidSale.value("order_number", "#"))) << html;
  // The line: escaped title, variant, quantity, price and line total; then the total.
  EXPECT_TRUE(contains(html,
                       "&lt;script&gt;alert(&quot;till&quot;)&lt;/script&gt; Tusker &amp; "
                       "&#39;Co&#39;"))
      << html;
  // No script tag at all may be on the page, neither from the title nor from the page itself.
  EXPECT_FALSE(contains(html, "<script")) << html;
  EXPECT_TRUE(contains(html, "500 ml")) << html;
  // 2 x 1,250.00 makes 2,500.00, and as it is the only line the total below is the same.
  EXPECT_TRUE(contains(html, "<span>2 &times; KES 1,250.00</span><span>KES 2,500.00</span>"))
      << html;
  EXPECT_TRUE(contains(html, "<td>TOTAL</td><td>KES 2,500.00</td>")) << html;
  EXPECT_TRUE(contains(html, "<dd>Cash</dd>")) << html;
  EXPECT_TRUE(contains(html, "<dd>Paid</dd>")) << html;
  // The link is shared: at most the buyer's first name.
  EXPECT_TRUE(contains(html, "<dd>Amina</dd>")) << html;
  EXPECT_FALSE(contains(html, "Otieno")) << html;
  EXPECT_FALSE(contains(html, kBuyerPhone)) << html;
  // The number without its country code, which would also be found in the local form 0712345678.
  EXPECT_FALSE(contains(html, "712345678")) << html;
  EXPECT_FALSE(contains(html, kBuyerEmail)) << html;
  // Readable on a phone.
  EXPECT_TRUE(contains(html, "<meta name=\"viewport\" content=\"width=device-width")) << html;
}

// Runs on its own server, because the eTIMS switch holds for the whole server and the shared shop
// should not be touched by it. One sale is taken from refused to synced, and its page is read
// after each step.
TEST(ReceiptPage, SaysPendingUntilFiscalisedThenShowsTheCuNumberAndVerificationLink) {
  BackendProcess server;
  auto client = server.client();
  const Shop shop = openShop(client, "receipt.etims@example.co.ke");
  // Set before the push, since the pushed sale is sent to eTIMS without further asking.
  setSwitches(client, {{"etims", "fail"}});
  const std::string clientUuid = "9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d";
  JsonAnswer pushed = push(
      client, shop.token, {upsertOf(clientUuid, "orders", offlineSale(clientUuid, shop.sellerId))});
  ASSERT_EQ(pushed.status, 200) << pushed.raw;
  // The order is read by the id the backend gave it, while its page is opened by the client uuid.
  const std::string orderPath =
      "/orders/" + pushed.body["results"][0]["server_row"].value("_id", "");

  // KRA turned the invoice down: still no CU number, so the page says pending.
  Json order = waitForJson(client, shop, orderPath, [](const Json& o) {
    return o.value("etims_sync_status", "") == "failed";
  });
  ASSERT_EQ(order.value("etims_sync_status", ""), "failed") << order.dump();
  PageAnswer page = getPage(client, "/r/" + clientUuid);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_TRUE(contains(page.body, "eTIMS: pending")) << page.body;
  EXPECT_FALSE(contains(page.body, "CU Serial:")) << page.body;
  EXPECT_FALSE(contains(page.body, "Verify on KRA portal")) << page.body;

  // Switched back first, so that the retry on the next line can succeed.
  setSwitches(client, {{"etims", "succeed"}});
  ASSERT_EQ(request(client, "POST", orderPath + "/retry-etims", nullptr, shop.token).status, 200);
  order = waitForJson(client, shop, orderPath,
                      [](const Json& o) { return o.value("etims_sync_status", "") == "synced"; });
  ASSERT_EQ(order.value("etims_sync_status", ""), "synced") << order.dump();
  // Fetched again at the same address: the page has to follow the order's present state.
  page = getPage(client, "/r/" + clientUuid);
  ASSERT_EQ(page.status, 200) << page.body;
  // If the field were missing, the "?" default would make this look for a text the page should not
  // hold, so the check fails instead of passing on an empty value.
  EXPECT_TRUE(contains(page.body, "CU Serial: " + order.value("etims_cu_number", "?")))
      << page.body;
  EXPECT_TRUE(contains(page.body, "KRA Invoice #: " + order.value("etims_invoice_number", "?")))
      << page.body;
  EXPECT_TRUE(contains(page.body, "<a href=\"" + order.value("etims_qr_url", "?") + "\""))
      << page.body;
  EXPECT_FALSE(contains(page.body, "eTIMS: pending")) << page.body;
  // The link leads to the verification page.
  const std::string url = order.value("etims_qr_url", "");
  // The request goes to the same server, so only the path from "/dev/" on is used.
  const PageAnswer verification = getPage(client, url.substr(url.find("/dev/")));
  EXPECT_EQ(verification.status, 200) << url;
}

// The renderer alone, for what the recorded orders cannot easily hold.
struct RenderCase {
  const char* name;
  Json order;
  std::vector<std::string> shown;
  std::vector<std::string> absent;
};

void PrintTo(const RenderCase& shown, std::ostream* out) {
  *out << shown.name;
}

class ReceiptPageRendering : public ::testing::TestWithParam<RenderCase> {};

// Calls the renderer directly, without server or stored sale, so an order can hold values that are
// awkward to record. The store's time zone is passed in because order times are in UTC.
TEST_P(ReceiptPageRendering, ShowsWhatTheOrderHolds) {
  const std::string html = renderReceiptPage(
      GetParam().order, {{"store_name", "Kibanda"}, {"timezone", "Africa/Nairobi"}});
  for (const auto& text : GetParam().shown) {
    EXPECT_TRUE(contains(html, text)) << "missing " << text << " in " << html;
  }
  for (const auto& text : GetParam().absent) {
    EXPECT_FALSE(contains(html, text)) << "unexpected " << text << " in " << html;
  }
}

// A paid order of 3 x 1,234.50 = 3,703.50, with the fields of extra laid over it. update()
// replaces whole top-level values: passing a "payment" would drop the status and method given
// here. Nothing is recalculated, so a case that changes the subtotal has to give its own total.
Json sale(Json extra) {
  Json order = {{"order_number", "#1042"},
                {"created_at", "2026-12-31T22:05:00.000Z"},
                {"items", {{{"title", "Unga 2 kg"}, {"price", 1234.5}, {"quantity", 3}}}},
                {"subtotal", 3703.5},
                {"total", 3703.5},
                {"payment", {{"status", "paid"}, {"method", "mpesa"}}}};
  order.update(extra);
  return order;
}

// In the first case 22:05 UTC on 31 December becomes 01:05 on 1 January. In the case with fees,
// 1,000 less 100 plus 13.50 is 913.50; the delivery cost of 0 and the tax that is not given leave
// no row. An ampersand in the verification address is escaped inside the link, and a javascript
// address yields no link at all, though the CU number is still shown.
INSTANTIATE_TEST_SUITE_P(
    Orders, ReceiptPageRendering,
    ::testing::Values(
        // Nairobi is three hours ahead: the sale belongs to New Year's Day.
        RenderCase{"PendingInTheShopsTimeZone",
                   sale({{"etims_sync_status", "pending"}}),
                   {"KES 1,234.50", "KES 3,703.50", "<dd>M-Pesa</dd>", "01 Jan 2027, 01:05",
                    "eTIMS: pending", "PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT"},
                   {"CU Serial:", "Verify on KRA portal"}},
        RenderCase{"Fiscalised",
                   sale({{"etims_cu_number", "KRACU0001234567"},
                         {"etims_invoice_number", "00000042"},
                         {"etims_qr_url", "https://itax.example/verify?a=1&b=2"}}),
                   {"CU Serial: KRACU0001234567", "KRA Invoice #: 00000042",
                    "<a href=\"https://itax.example/verify?a=1&amp;b=2\""},
                   {"eTIMS: pending"}},
        RenderCase{
            "AVerificationAddressThatIsNotAWebAddressIsNoLink",
            sale({{"etims_cu_number", "KRACU0001234567"}, {"etims_qr_url", "javascript:alert(1)"}}),
            {"CU Serial: KRACU0001234567"},
            {"href=", "javascript:"}},
        RenderCase{"DiscountDeliveryAndFeesButNoZeroRows",
                   sale({{"subtotal", 1000},
                         {"discount", 100},
                         {"shipping_cost", 0},
                         {"service_fee", 13.5},
                         {"total", 913.5}}),
                   {"<td>Discount</td><td>-KES 100.00</td>", "<td>Fees</td><td>KES 13.50</td>",
                    "<td>TOTAL</td><td>KES 913.50</td>"},
                   {"Delivery", "<td>Tax</td>"}},
        RenderCase{"ACustomerRecordGivesItsFirstNameOnly",
                   sale({{"customer",
                          {{"first_name", "Wanjiru"},
                           {"last_name", "Kariuki"},
                           {"email", "wanjiru@example.co.ke"},
                           {"phone", "+254722000111"}}}}),
                   {"<dd>Wanjiru</dd>"},
                   {"Kariuki", "wanjiru@", "722000111"}},
        RenderCase{"AWalkInCustomerHasNoName",
                   sale({{"shipping_address", {{"full_name", "Walk-in customer"}}}}),
                   {"<dd>Paid</dd>"},
                   {"Walk-in", "<dt>Customer</dt>"}},
        RenderCase{"ACancelledSaleSaysSo",
                   sale({{"status", "cancelled"}, {"cancelled", true}}),
                   {"This sale was cancelled."},
                   {}}),
    [](const ::testing::TestParamInfo<RenderCase>& shown) {
      // These names too become part of the test names, so they may hold no spaces or punctuation.
      return std::string(shown.param.name);
    });

}  // namespace
}  // namespace kovrin::backend::testing_support
