// Products over HTTP: validation, stock derivation, barcodes, search, isolation between
// stores, the public storefront and file uploads.

#include <gtest/gtest.h>

#include "support/catalogue_store.h"

namespace kovrin::backend::testing_support {
namespace {

// Exercises the product and storage endpoints through HTTP requests and judges them by status
// codes, answer bodies and later reads. Each test opens its own store with newStore and passes the
// returned token along, so ids and totals are counted within that store. Fixtures are made with
// created, while call returns the raw answer where a status or an error matters. Refused requests
// are followed in several tests by a read, which shows that nothing was stored or changed. ASSERT
// checks stand where later lines would otherwise read a missing answer or list entry.
class ProductsTest : public CatalogueTest {};

// The titles of a product list answer, in the order given.
std::vector<std::string> productTitles(const JsonAnswer& answer) {
  std::vector<std::string> titles;
  // The answer is const, so the lookup cannot add a missing "products" key and must find it there.
  // Callers assert status 200 before they come here.
  for (const auto& product : answer.body["products"]) {
    titles.push_back(product["title"]);
  }
  return titles;
}

// Each case breaks one rule and gives the part of the error text that must point to it. Nested
// fields are named by path with indexes from zero, so a bad second channel is sales_channels[1].
TEST_F(ProductsTest, RefusesBadProductsNamingTheFieldAndStoresNothing) {
  const std::string token = newStore("validation");
  struct Case {
    Json body;
    std::string field;  // what the error must name
  };
  // Numbers sent as text, such as "120", are refused and not converted. The variant names "1 kg"
  // and "1 KG" clash because case is ignored, and the later one is blamed. A barcode repeated
  // inside one body is a 400 here, whereas a clash with a stored product is a 409 in the barcode
  // test.
  const std::vector<Case> cases = {
      {Json::object(), "title is required"},
      {{{"title", "   "}}, "title is required"},
      {{{"title", "Sugar"}, {"price", -5}}, "price must be a number of 0 or more"},
      {{{"title", "Sugar"}, {"price", "120"}}, "price must be a number"},
      {{{"title", "Sugar"}, {"status", "sold"}}, "status must be one of"},
      {{{"title", "Sugar"}, {"stock", 2.5}}, "stock must be a whole number"},
      {{{"title", "Sugar"}, {"tags", "sweet"}}, "tags must be a list of texts"},
      {{{"title", "Sugar"}, {"sales_channels", {"pos", "tv"}}}, "sales_channels[1]"},
      {{{"title", "Sugar"}, {"variants", {{{"name", "1 kg"}, {"price", -1}}}}},
       "variants[0].price"},
      {{{"title", "Sugar"}, {"variants", {{{"name", "1 kg"}, {"stock", "many"}}}}},
       "variants[0].stock"},
      {{{"title", "Sugar"}, {"variants", {{{"name", "1 kg"}}, {{"name", "1 KG"}}}}},
       "variants[1].name"},
      {{{"title", "Sugar"}, {"variants", {{{"options", {{"Size", 1}}}}}}},
       "variants[0].options.Size"},
      {{{"title", "Sugar"}, {"inventory_locations", {{{"location_id", "nowhere"}}}}},
       "inventory_locations[0].location_id"},
      {{{"title", "Sugar"},
        {"barcode", "6161007700011"},
        {"variants", {{{"name", "1 kg"}, {"barcode", "6161007700011"}}}}},
       "variants[0].barcode"},
      {{{"title", "Sugar"}, {"min_order_qty", 5}, {"max_order_qty", 2}}, "min_order_qty"},
  };
  for (const auto& test : cases) {
    JsonAnswer answer = call("POST", "/products", test.body, token);
    EXPECT_EQ(answer.status, 400) << test.body.dump();
    // The expected text may stand anywhere in the message, so wording around it can change.
    // Without an "error" key the default empty string is searched, nothing is found, and the check
    // fails with the body printed.
    EXPECT_NE(answer.body.value("error", "").find(test.field), std::string::npos)
        << "body " << test.body.dump() << " answered " << answer.raw;
  }
  // One total after the loop covers all the cases: a single product stored by mistake would make
  // it 1 or more.
  EXPECT_EQ(call("GET", "/products/me", nullptr, token).body["total"], 0);
}

TEST_F(ProductsTest, StoresDerivesStockUpdatesPartlyAndDeletes) {
  const std::string token = newStore("crud");
  const std::string shop = defaultLocationId(token);
  // A created location comes back wrapped in a "location" object, unlike a created product, whose
  // _id is at the top level.
  const std::string back =
      created("/sellers/me/locations", {{"name", "Store room"}}, token)["location"]["_id"];

  // The body is deliberately untidy: blanks around the title, a capital in the status, and a stock
  // of 999 that contradicts the variants. The second variant has neither name nor price, so both
  // must be filled in by the server.
  Json product = created("/products",
                         {{"title", "  Pishori rice  "},
                          {"status", "Active"},
                          {"price", 220},
                          {"stock", 999},
                          {"publishing_channels", {"pos", "online_store"}},
                          {"variants",
                           {{{"name", "1 kg"}, {"price", 220}, {"stock", 5}, {"sku", "RICE-1"}},
                            {{"options", {{"Size", "2 kg"}}}, {"stock", 3}}}}},
                         token);
  const std::string id = product["_id"];
  EXPECT_EQ(product["title"], "Pishori rice");
  EXPECT_EQ(product["status"], "active");
  EXPECT_EQ(product["stock"], 8) << "stock is the sum of the variants, not what was sent";
  // The channels were sent as publishing_channels and are read back as sales_channels, so both
  // names must lead to the same stored list.
  EXPECT_EQ(product["sales_channels"], Json({"pos", "online_store"}));
  EXPECT_EQ(product["variants"][1]["name"], "2 kg") << "a variant is named by its options";
  EXPECT_EQ(product["variants"][1]["price"], 220) << "a variant without price takes the product's";
  EXPECT_EQ(product["variants"][0]["_id"].get<std::string>().size(), 24u);

  JsonAnswer read = call("GET", "/products/" + id, nullptr, token);
  ASSERT_EQ(read.status, 200);
  // Comparing the whole variants list also covers the generated ids, which must be the same on a
  // later read as in the answer to the creation.
  EXPECT_EQ(read.body["variants"], product["variants"]);

  // A partial update keeps the rest; stock follows the locations once variants are gone.
  JsonAnswer updated = call("PUT", "/products/" + id,
                            {{"variants", Json::array()},
                             {"stock", 99},
                             {"inventory_locations",
                              {{{"location_id", shop}, {"available", 3}, {"committed", 1}},
                               {{"location_id", back}, {"available", 4}}}}},
                            token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.body["title"], "Pishori rice");
  // With the variants emptied, stock is the sum of "available" over the locations: 3 + 4 = 7. The
  // 99 in the request is ignored, and the 1 committed at the first location is not subtracted.
  EXPECT_EQ(updated.body["stock"], 7);
  // The request gave only the location's id, so the name has to come from the store's own record
  // of that location.
  EXPECT_EQ(updated.body["inventory_locations"][1]["name"], "Store room");
  EXPECT_EQ(updated.body["created_at"], product["created_at"]);
  // The times are compared as text, which works only while their format sorts in time order. The
  // check is strict, so the format must also be fine enough to tell the creation from an update
  // made moments later.
  EXPECT_GT(updated.body["updated_at"].get<std::string>(),
            product["updated_at"].get<std::string>());

  EXPECT_EQ(call("DELETE", "/products/" + id, nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/products/" + id, nullptr, token).status, 404);
  // A second delete answers 404 like any unknown id, so deleting is not silently repeatable.
  EXPECT_EQ(call("DELETE", "/products/" + id, nullptr, token).status, 404);
  EXPECT_EQ(call("GET", "/products/me", nullptr, token).body["total"], 0);
}

TEST_F(ProductsTest, AnUpdateReplacesWhatItNamesAndANullClearsIt) {
  const std::string token = newStore("clearing");
  // Every field that the update below clears or replaces gets a value first; otherwise its absence
  // afterwards would prove nothing.
  Json product = created("/products",
                         {{"title", "Kikoy"},
                          {"price", 900},
                          {"compare_at", 1200},
                          {"cost_price", 400},
                          {"weight", 250},
                          {"brand_name", "Pwani"},
                          {"product_type", "Textile"},
                          {"tags", {"beach", "cotton"}},
                          {"seo", {{"meta_title", "Kikoy"}, {"meta_description", "Soft"}}},
                          {"images", {{{"url", "/a.jpg"}}, {{"url", "/b.jpg"}}}},
                          {"thumbnail", {{"url", "/a.jpg"}}}},
                         token);
  const std::string id = product["_id"];

  // Three ways of treating a field meet in this request: null removes it, a list replaces the
  // stored one even when empty, and a field left out, such as price, stays as it was.
  JsonAnswer updated = call("PUT", "/products/" + id,
                            {{"compare_at", nullptr},
                             {"cost_price", nullptr},
                             {"weight", nullptr},
                             {"brand_name", nullptr},
                             {"product_type", nullptr},
                             {"seo", nullptr},
                             {"thumbnail", nullptr},
                             {"tags", Json::array()},
                             {"images", {{{"url", "/b.jpg"}}}}},
                            token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  // The product is fetched again instead of using the update's answer, so the checks below see
  // what was stored.
  const Json read = call("GET", "/products/" + id, nullptr, token).body;
  for (const char* field :
       {"compare_at", "cost_price", "weight", "brand_name", "product_type", "seo", "thumbnail"}) {
    // A cleared field must be missing altogether; a key still present with the value null would
    // fail here.
    EXPECT_FALSE(read.contains(field)) << field << " was not cleared: " << read.dump();
  }
  EXPECT_EQ(read["tags"], Json::array()) << "a list is replaced, not merged";
  EXPECT_EQ(read["images"], Json({{{"url", "/b.jpg"}}}));
  EXPECT_EQ(read["title"], "Kikoy") << "a field left out keeps its value";
  EXPECT_EQ(read["price"], 900);

  // Null is also accepted inside a variant and means the same as leaving the field out, so the
  // answer must not carry the key.
  JsonAnswer variants = call(
      "PUT", "/products/" + id,
      {{"variants", {{{"name", "1 m"}, {"compare_at", nullptr}, {"weight", nullptr}}}}}, token);
  ASSERT_EQ(variants.status, 200) << variants.raw;
  EXPECT_FALSE(variants.body["variants"][0].contains("compare_at")) << variants.raw;
  EXPECT_FALSE(variants.body["variants"][0].contains("weight")) << variants.raw;

  struct Case {
    Json body;
    std::string error;
  };
  // An unknown key such as "titel" is refused instead of ignored, at the top level and inside seo,
  // so a typing error cannot pass as a successful save. Title is the exception to clearing by
  // null, because a product must have one. An image has to be an object with a url, not a bare
  // text.
  const std::vector<Case> refused = {
      {{{"titel", "Kikoy"}}, "titel is not a product field"},
      {{{"title", nullptr}}, "title is required"},
      {{{"weight", -1}}, "weight"},
      {{{"compare_at", "1,200"}}, "compare_at must be a number"},
      {{{"seo", {{"meta_title", 5}}}}, "seo.meta_title"},
      {{{"seo", {{"keywords", "x"}}}}, "seo.keywords"},
      {{{"images", {"/a.jpg"}}}, "images[0]"},
      {Json::array(), "must be a JSON object"},
  };
  const Json before = call("GET", "/products/" + id, nullptr, token).body;
  for (const auto& test : refused) {
    JsonAnswer answer = call("PUT", "/products/" + id, test.body, token);
    EXPECT_EQ(answer.status, 400) << test.body.dump();
    EXPECT_NE(answer.body.value("error", "").find(test.error), std::string::npos)
        << test.body.dump() << " answered " << answer.raw;
  }
  // The whole product is compared with the copy taken before the loop, so a change to any field in
  // the answer would show, not just to those named in the cases.
  EXPECT_EQ(call("GET", "/products/" + id, nullptr, token).body, before)
      << "a refusal stores nothing";
}

TEST_F(ProductsTest, BarcodesAreUniqueWithinAStoreOnly) {
  const std::string token = newStore("barcodes");
  const std::string first =
      created("/products", {{"title", "Cola 500ml"}, {"barcode", "6161007700028"}}, token)["_id"];
  // A code that JSON spells with escapes is found as surely as digits are.
  const std::string escaped = "LOT \"7\"\\b/\xc3\xa9";
  // JSON must escape the quotes and the backslash, and may escape the slash and the accented
  // letter. One barcode can therefore have several spellings in JSON text, and a lookup has to
  // compare the value, not one spelling.
  created("/products", {{"title", "Loose tea"}, {"barcode", escaped}}, token);

  struct Case {
    const char* label;
    Json body;
    std::string field;
  };
  // The clash is looked for across products and variants in both directions: a variant may not
  // take a product's barcode either. Blanks around a code are dropped before comparing, so "
  // 6161007700028 " counts as taken.
  const std::vector<Case> taken = {
      {"same product barcode", {{"title", "Other cola"}, {"barcode", "6161007700028"}}, "barcode"},
      {"on a variant",
       {{"title", "Cola pack"}, {"variants", {{{"name", "6"}, {"barcode", "6161007700028"}}}}},
       "variants[0].barcode"},
      {"with blanks around it",
       {{"title", "Cola again"}, {"barcode", " 6161007700028 "}},
       "barcode"},
      {"spelt with escapes in JSON",
       {{"title", "Tea pack"}, {"variants", {{{"name", "1kg"}, {"barcode", escaped}}}}},
       "variants[0].barcode"},
  };
  for (const auto& test : taken) {
    JsonAnswer answer = call("POST", "/products", test.body, token);
    EXPECT_EQ(answer.status, 409) << test.label << ": " << answer.raw;
    EXPECT_EQ(answer.body.value("error_code", ""), "duplicate_barcode") << test.label;
    // rfind with position 0 tests whether the message starts with the field. The added blank ends
    // the name, and starting at 0 keeps a message about variants[0].barcode from passing where
    // plain "barcode" is expected.
    EXPECT_EQ(answer.body.value("error", "").rfind(test.field + " ", 0), 0u) << answer.raw;
  }

  // Saving the owner of the barcode again is not a clash with itself.
  EXPECT_EQ(call("PUT", "/products/" + first, {{"price", 70}}, token).status, 200);
  // Moving another product onto the barcode is.
  const std::string second =
      created("/products", {{"title", "Orange soda"}, {"barcode", "6161007700035"}}, token)["_id"];
  // The check applies to updates as well as creations; only the product being saved is left out of
  // the comparison.
  EXPECT_EQ(call("PUT", "/products/" + second, {{"barcode", "6161007700028"}}, token).status, 409);
  // Another store has its own barcodes.
  EXPECT_EQ(call("POST", "/products", {{"title", "Cola"}, {"barcode", "6161007700028"}},
                 newStore("other-barcodes"))
                .status,
            201);
}

TEST_F(ProductsTest, SearchFindsProductsByTitleSkuAndBarcodeIncludingVariants) {
  const std::string token = newStore("search");
  created("/products",
          {{"title", "Washing powder"},
           {"sku", "KWG-037"},
           {"variants",
            {{{"name", "500 g"}, {"sku", "KWG-037-1"}, {"barcode", "6161007700400"}},
             {{"name", "1 kg"}, {"sku", "KWG-037-2"}, {"barcode", "6161007700417"}}}}},
          token);
  created("/products", {{"title", "Bath soap"}, {"sku", "KWG-050"}, {"barcode", "6161007700424"}},
          token);
  // All three products have SKUs beginning with KWG-0, and this one is a draft, which lets the
  // cases combine a search with a status filter.
  created("/products", {{"title", "Bleach"}, {"status", "draft"}, {"sku", "KWG-040"}}, token);

  struct Case {
    std::string query;
    std::vector<std::string> titles;
  };
  // Searching ignores case and matches inside a text: "SOAP" finds "Bath soap". A product matching
  // through a variant is listed once under its own title. The parameter q works like search. KWG-0
  // alone matches all three products, drafts included, and adding status=draft leaves only Bleach.
  const std::vector<Case> cases = {
      {"search=6161007700417", {"Washing powder"}},  // a variant's barcode
      {"search=kwg-037-2", {"Washing powder"}},      // a variant's SKU, any case
      {"search=6161007700424", {"Bath soap"}},
      {"q=SOAP", {"Bath soap"}},
      {"search=KWG-0&status=draft", {"Bleach"}},
      {"search=KWG-0&sort=title", {"Bath soap", "Bleach", "Washing powder"}},
      {"search=nothing-like-this", {}},
  };
  for (const auto& test : cases) {
    JsonAnswer answer = call("GET", "/products/me?" + test.query, nullptr, token);
    ASSERT_EQ(answer.status, 200) << test.query;
    EXPECT_EQ(productTitles(answer), test.titles) << test.query;
    // The total must count the matches of the query, not all products of the store.
    EXPECT_EQ(answer.body["total"], test.titles.size()) << test.query;
  }

  // Pages count from 1, so page 2 with a limit of 2 skips Bath soap and Bleach and holds the one
  // product left. The total stays 3, because it counts the matches before paging.
  JsonAnswer page = call("GET", "/products/me?limit=2&page=2&sort=title", nullptr, token);
  EXPECT_EQ(page.body["total"], 3);
  ASSERT_EQ(page.body["products"].size(), 1u);
  EXPECT_EQ(page.body["products"][0]["title"], "Washing powder");
  // An unknown sort field is refused instead of falling back to a default order.
  EXPECT_EQ(call("GET", "/products/me?sort=secret", nullptr, token).status, 400);
}

TEST_F(ProductsTest, LowStockListsProductsAtOrUnderTheirOwnAlertLevel) {
  const std::string token = newStore("lowstock");
  created("/products", {{"title", "Sugar 2kg"}, {"stock", 50}, {"low_stock_alert", 10}}, token);
  // Stock equal to the level, 10 against 10, already counts as low.
  created("/products", {{"title", "Rice 1kg"}, {"stock", 10}, {"low_stock_alert", 10}}, token);
  created("/products", {{"title", "Salt 500g"}, {"stock", 5}}, token);  // no level: 5
  // One above the default level of 5, so this product must stay out of the low list while the salt
  // at exactly 5 is in it.
  created("/products", {{"title", "Tea 250g"}, {"stock", 6}}, token);
  created("/products", {{"title", "Matches"}, {"stock", 0}, {"status", "draft"}}, token);

  struct Case {
    std::string query;
    std::vector<std::string> titles;
  };
  // The value false switches the filter off and does not ask for well-stocked products, so the
  // last case lists all five. The first case includes the draft Matches with stock 0, which
  // status=active then removes.
  const std::vector<Case> cases = {
      {"low_stock=true&sort=title", {"Matches", "Rice 1kg", "Salt 500g"}},
      {"low_stock=true&status=active&sort=title", {"Rice 1kg", "Salt 500g"}},
      {"low_stock=false&sort=title", {"Matches", "Rice 1kg", "Salt 500g", "Sugar 2kg", "Tea 250g"}},
  };
  for (const auto& test : cases) {
    JsonAnswer answer = call("GET", "/products/me?" + test.query, nullptr, token);
    ASSERT_EQ(answer.status, 200) << test.query;
    EXPECT_EQ(productTitles(answer), test.titles) << test.query;
  }
  // The home screen counts the same products (active ones only).
  JsonAnswer dashboard = call("GET", "/sellers/me/dashboard", nullptr, token);
  ASSERT_EQ(dashboard.status, 200) << dashboard.raw;
  // Rice 1kg and Salt 500g are counted; Matches is low too but is a draft, so the number is 2 and
  // not 3.
  EXPECT_EQ(dashboard.body["low_stock"], 2) << dashboard.raw;
}

TEST_F(ProductsTest, AnotherStoreCannotReachAProduct) {
  const std::string owner = newStore("tenant-a");
  const std::string other = newStore("tenant-b");
  const std::string id =
      created("/products", {{"title", "Margarine 250g"}, {"price", 120}}, owner)["_id"];

  // Another store gets 404, the same answer as for an id that does not exist, so the reply does
  // not reveal that the product is there.
  EXPECT_EQ(call("GET", "/products/" + id, nullptr, other).status, 404);
  EXPECT_EQ(call("PUT", "/products/" + id, {{"price", 1}}, other).status, 404);
  EXPECT_EQ(call("DELETE", "/products/" + id, nullptr, other).status, 404);
  EXPECT_EQ(call("GET", "/products/me", nullptr, other).body["total"], 0);
  // The owner still reads the price 120, which shows that the other store's update to 1 and its
  // delete had no effect.
  EXPECT_EQ(call("GET", "/products/" + id, nullptr, owner).body["price"], 120);
  EXPECT_EQ(call("GET", "/products/me", nullptr, "").status, 401);
}

TEST_F(ProductsTest, StorefrontShowsActiveProductsWithoutCostsOrStockPlaces) {
  const std::string token = newStore("storefront");
  const Json seller = call("GET", "/sellers/me", nullptr, token).body;
  // The id is taken from the top level or, failing that, from a nested "seller" object. The inner
  // lookup runs in either case because it is an argument, so it needs the empty object as its
  // default.
  const std::string sellerId =
      seller.value("_id", seller.value("seller", Json::object()).value("_id", ""));
  // Neither status nor sales channels are given, so this product also checks that the defaults
  // make it visible on the storefront.
  created(
      "/products",
      {{"title", "Peanut butter"},
       {"price", 350},
       {"cost_price", 270},
       {"inventory_locations", {{{"location_id", defaultLocationId(token)}, {"available", 8}}}}},
      token);
  created("/products", {{"title", "Unfinished"}, {"status", "draft"}}, token);
  // This product is active but offered only on the pos channel, so it must be left out for its
  // channel, as the draft above is for its status.
  created("/products", {{"title", "Till only"}, {"sales_channels", {"pos"}}}, token);

  // The empty token makes this an anonymous request; the store is chosen by seller_id alone.
  JsonAnswer answer = call("GET", "/products?seller_id=" + sellerId, nullptr, "");
  ASSERT_EQ(answer.status, 200) << answer.raw;
  ASSERT_EQ(answer.body["products"].size(), 1u) << answer.raw;
  const Json& shown = answer.body["products"][0];
  EXPECT_EQ(shown["title"], "Peanut butter");
  EXPECT_FALSE(shown.contains("cost_price"));
  EXPECT_FALSE(shown.contains("inventory_locations"));
}

TEST_F(ProductsTest, UploadsAreServedBackAndPrivateOnesStayPrivate) {
  const std::string token = newStore("uploads");
  // The content has line breaks and a hundred zero bytes in the middle, with text after them. Code
  // that treated the upload as a C string or altered line endings would cut or change it, and the
  // comparison of the served body below would fail.
  const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0') + "end";
  auto uploaded = postFile("/storage/upload?container=seller-assets", token, "file",
                           "../../product image.png", picture, "image/png");
  // The result is empty when no response arrived, so this must hold before the status or body is
  // read through it.
  ASSERT_TRUE(uploaded) << httplib::to_string(uploaded.error());
  ASSERT_EQ(uploaded->status, 201) << uploaded->body;
  const Json answer = Json::parse(uploaded->body);
  EXPECT_EQ(answer["filename"], "product image.png") << "folders in the name are dropped";
  EXPECT_EQ(answer["url"], answer["blob_url"]);
  const std::string url = answer["url"];
  // Only the part from /api/v1 on is kept, since the client already knows the host. If that text
  // were missing from the url, substr would throw and the test would fail.
  const std::string path = url.substr(url.find("/api/v1"));

  auto http = client();
  auto served = http.Get(path.c_str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, picture);
  EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");
  // This header tells browsers to keep to the declared type and not to guess another from the
  // content.
  EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");

  // A page uploaded as a file must not run as a page of this server.
  auto page = postFile("/storage/upload?container=theme-assets", token, "file", "x.html",
                       "<script>alert(1)</script>", "text/html");
  ASSERT_TRUE(page);
  const Json pageAnswer = Json::parse(page->body);
  EXPECT_EQ(pageAnswer["asset"]["_id"], pageAnswer["uuid"]) << "theme files join the media library";
  const std::string pageUrl = pageAnswer["url"];
  auto pageServed = http.Get(pageUrl.substr(pageUrl.find("/api/v1")).c_str());
  // The sandbox policy makes a browser treat the page as a separate origin with scripts off, and
  // the attachment header below makes it download the file instead of showing it.
  EXPECT_NE(pageServed->get_header_value("Content-Security-Policy").find("sandbox"),
            std::string::npos);
  EXPECT_EQ(pageServed->get_header_value("Content-Disposition").rfind("attachment", 0), 0u);

  // The upload itself looks like the others; the container name alone decides that the file is
  // private.
  auto identity = postFile("/storage/upload?container=kyc-documents", token, "file", "id.jpg",
                           "jpeg bytes", "image/jpeg");
  const std::string kycUrl = Json::parse(identity->body)["url"];
  const std::string kycPath = kycUrl.substr(kycUrl.find("/api/v1"));
  EXPECT_EQ(http.Get(kycPath.c_str())->status, 404) << "identity papers need the owner's token";
  httplib::Headers owner = {{"Authorization", "Bearer " + token}};
  EXPECT_EQ(http.Get(kycPath.c_str(), owner)->status, 200);
  httplib::Headers stranger = {{"Authorization", "Bearer " + newStore("stranger")}};
  // A valid token of another store gets the same 404 as no token at all, so the answer does not
  // reveal that the document exists.
  EXPECT_EQ(http.Get(kycPath.c_str(), stranger)->status, 404);

  // The container name is checked as well as the file name: one with folder steps is refused
  // outright, whereas folders in a file name are simply dropped.
  EXPECT_EQ(postFile("/storage/upload?container=../etc", token, "file", "a.png", "x", "image/png")
                ->status,
            400);
  // %2F is an encoded slash, so the folder steps appear only after decoding. The request must end
  // in 404 and not reach a file outside the storage folder.
  EXPECT_EQ(http.Get("/api/v1/storage/files/..%2F..%2Fetc%2Fpasswd")->status, 404);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
