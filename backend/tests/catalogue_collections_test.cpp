// Collections and price lists over HTTP: one membership seen the same from products and
// collections (manual edits, product edits, deletion, the sync feed), automated
// collections following their conditions, body checks and permissions.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "support/auth_helpers.h"
#include "support/catalogue_store.h"
#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

// Membership can be read from the collection and from the products, and the helpers read each side
// on its own so that tests can compare them. `membersOf` asks the collection, `listingProducts`
// asks the products, and `expectAgreement` holds both against one expected set.
class CollectionsTest : public CatalogueTest {
 protected:
  // The id comes from the server's answer; the tests use it to address the product and to name it
  // in collections and price lists.
  std::string product(const std::string& token, const Json& body) {
    return created("/products", body, token)["_id"];
  }

  // The ids go into a set because their order in the answer does not matter to these tests.
  std::set<std::string> membersOf(const std::string& token, const std::string& collectionId) {
    JsonAnswer answer = call("GET", "/collections/" + collectionId, nullptr, token);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    std::set<std::string> ids;
    for (const auto& id : answer.body["product_ids"]) {
      ids.insert(id.get<std::string>());
    }
    // Comparing the count with the size of the set also catches duplicates: the same id listed
    // twice with a count of 2 leaves a set of 1 and fails.
    EXPECT_EQ(answer.body["product_count"], ids.size()) << answer.raw;
    return ids;
  }

  // The products whose own record names the collection, and the product list filtered by
  // it: both must agree with the collection's `product_ids`.
  std::set<std::string> listingProducts(const std::string& token, const std::string& collectionId) {
    // The limit keeps a small store's products on one page. A test with more than 100 products
    // would have to read further pages.
    JsonAnswer all = call("GET", "/products/me?limit=100", nullptr, token);
    std::set<std::string> ids;
    for (const auto& product : all.body["products"]) {
      // A product that has not been in a collection may lack the key, so a missing list reads as
      // empty.
      for (const auto& id : product.value("collection_ids", Json::array())) {
        if (id == collectionId) {
          ids.insert(product["_id"].get<std::string>());
        }
      }
    }
    JsonAnswer filtered =
        call("GET", "/products/me?limit=100&collection_id=" + collectionId, nullptr, token);
    std::set<std::string> filteredIds;
    for (const auto& product : filtered.body["products"]) {
      filteredIds.insert(product["_id"].get<std::string>());
    }
    // The filter is a query of its own and could drift from the field on the product, so the two
    // results are compared before one is returned.
    EXPECT_EQ(ids, filteredIds) << "the collection_id filter disagrees with collection_ids";
    return ids;
  }

  // This suits manual collections, where the products name the collection. The test of an
  // automated one doesn't use it and checks the collection and the filtered product list
  // separately.
  void expectAgreement(const std::string& token, const std::string& collectionId,
                       const std::set<std::string>& expected) {
    EXPECT_EQ(membersOf(token, collectionId), expected);
    EXPECT_EQ(listingProducts(token, collectionId), expected);
  }
};

// The steps build on each other: each starts from the members the previous one left, and both
// sides are read again after each change. Changes come from the collection, from the product and
// from a deletion, and must end up in the same list.
TEST_F(CollectionsTest, ManualMembershipIsOneListSeenFromBothSides) {
  const std::string token = newStore("manual");
  const std::string sugar = product(token, {{"title", "Sugar 1kg"}, {"price", 160}});
  const std::string salt = product(token, {{"title", "Salt 500g"}, {"price", 40}});
  const std::string rice = product(token, {{"title", "Rice 2kg"}, {"price", 350}});

  Json staples =
      created("/collections",
              {{"title", "Staples"}, {"type", "manual"}, {"product_ids", {sugar, salt}}}, token);
  const std::string id = staples["_id"];
  EXPECT_EQ(staples["product_count"], 2);
  expectAgreement(token, id, {sugar, salt});

  // The collection form saves its whole list.
  JsonAnswer saved =
      call("PUT", "/collections/" + id,
           {{"title", "Staples"}, {"type", "manual"}, {"product_ids", {salt, rice}}}, token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["product_count"], 2);
  // The list sent replaces the old one and isn't added to it: sugar was a member, is missing from
  // the body, and is out.
  expectAgreement(token, id, {salt, rice});

  // The product add screen appends one product and sends nothing else: the title stays.
  JsonAnswer appended =
      call("PUT", "/collections/" + id, {{"product_ids", {salt, rice, sugar}}}, token);
  ASSERT_EQ(appended.status, 200) << appended.raw;
  // This body holds `product_ids` alone and keeps the title. The form save tested further down,
  // which sends a title, drops the description it leaves out.
  EXPECT_EQ(appended.body["title"], "Staples");
  expectAgreement(token, id, {sugar, salt, rice});

  // A product edit that drops the collection leaves it.
  JsonAnswer edited = call("PUT", "/products/" + salt,
                           {{"title", "Salt 500g"}, {"collection_ids", Json::array()}}, token);
  ASSERT_EQ(edited.status, 200) << edited.raw;
  expectAgreement(token, id, {sugar, rice});
  // And one that picks it joins it.
  edited =
      call("PUT", "/products/" + salt, {{"title", "Salt 500g"}, {"collection_ids", {id}}}, token);
  ASSERT_EQ(edited.status, 200) << edited.raw;
  expectAgreement(token, id, {sugar, salt, rice});

  // A deleted product is no member.
  ASSERT_EQ(call("DELETE", "/products/" + rice, nullptr, token).status, 200);
  // No collection was edited here; the deletion by itself must take rice off the list and out of
  // the count.
  expectAgreement(token, id, {sugar, salt});
}

// Tea is in both collections and milk only in the one deleted, so the test can tell removing one
// name from a product apart from clearing its whole list.
TEST_F(CollectionsTest, DeletingACollectionLeavesNoProductNamingIt) {
  const std::string token = newStore("delete");
  const std::string tea = product(token, {{"title", "Tea leaves"}});
  const std::string milk = product(token, {{"title", "Milk 500ml"}});
  const std::string keep =
      created("/collections", {{"title", "Breakfast"}, {"product_ids", {tea}}}, token)["_id"];
  const std::string gone =
      created("/collections", {{"title", "Chai"}, {"product_ids", {tea, milk}}}, token)["_id"];
  auto http = client();
  // This time must be taken before the deletion. The later pull starts from it, and a mark taken
  // afterwards could leave out the very changes the test looks for.
  const std::string before = pullAll(http, token).serverTime;

  ASSERT_EQ(call("DELETE", "/collections/" + gone, nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/collections/" + gone, nullptr, token).status, 404);
  EXPECT_EQ(call("GET", "/products/" + tea, nullptr, token).body["collection_ids"], Json({keep}));
  // The product is left with an empty list, not without the key, so a till that reads the change
  // sees that the membership has ended.
  EXPECT_EQ(call("GET", "/products/" + milk, nullptr, token).body["collection_ids"], Json::array());
  // Tills learn of it through the sync feed.
  const auto rows = rowsOf(pullAll(http, token, before), "products");
  // This check must stop the test, since `at` below throws when the product is not among the rows.
  ASSERT_TRUE(rows.count(tea) && rows.count(milk)) << "changed products missing from the feed";
  EXPECT_EQ(rows.at(milk)["collection_ids"], Json::array());
  // The product keeps its other collection and can still be saved as loaded.
  Json loaded = call("GET", "/products/" + tea, nullptr, token).body;
  // The product is sent back just as it was loaded. If it still named the deleted collection, the
  // save would be refused with "names no collection of this store".
  EXPECT_EQ(call("PUT", "/products/" + tea, loaded, token).status, 200);
}

// Collections saved before membership moved to the products kept their own `product_ids`.
// Those picks must survive: the products take them over, and the collection's list is
// then the products' one.
TEST_F(CollectionsTest, AStoredListOfProductsIsCarriedOverToTheProducts) {
  const std::string token = newStore("legacy");
  const std::string beans = product(token, {{"title", "Beans"}});
  const std::string peas = product(token, {{"title", "Peas"}});
  // The collection is made empty through the API, and the old form of the record is then written
  // straight into the database.
  const std::string id = created("/collections", {{"title", "Pulses"}}, token)["_id"];
  // The server is stopped first so that it can't write to the database or hold the old record in
  // memory while the row is changed; the restart makes it read the new one.
  server().stop();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server().databasePath().c_str(), &db), SQLITE_OK);
    // `json_set` adds the key or replaces it. One of the two ids belongs to no product, so the
    // carry-over must skip it: the expected members are beans alone.
    const std::string sql =
        "UPDATE documents SET body = json_set(body, '$.product_ids', json_array('" + beans +
        "', 'gone-product')) WHERE collection = 'collections' AND id = '" + id + "'";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // An UPDATE that finds no row also returns SQLITE_OK. Without this count, a changed table or
    // key would leave the test running on an unaltered record.
    EXPECT_EQ(sqlite3_changes(db), 1);
    // The message is freed after it has been printed; on success the pointer is null, which
    // `sqlite3_free` accepts.
    sqlite3_free(error);
    sqlite3_close(db);
  }
  server().restart();
  expectAgreement(token, id, {beans});
  // One list from now on: the product leaving it leaves it.
  ASSERT_EQ(call("PUT", "/products/" + beans,
                 {{"title", "Beans"}, {"collection_ids", Json::array()}}, token)
                .status,
            200);
  // Beans must stay out. If the list once stored with the collection were still consulted, it
  // would bring the product back at this point.
  expectAgreement(token, id, {});
  // Peas was in no stored list, so the carry-over must leave it alone: it has no `collection_ids`
  // key at all, not even an empty list.
  EXPECT_EQ(call("GET", "/products/" + peas, nullptr, token).body.value("collection_ids", Json()),
            Json());
}

// Membership in an automated collection follows from its conditions, so a product can't claim it,
// and collections of another store are out of reach.
TEST_F(CollectionsTest, AProductMayNameOnlyManualCollectionsOfItsStore) {
  const std::string token = newStore("names");
  const std::string other = newStore("other");
  const std::string theirs = created("/collections", {{"title", "Theirs"}}, other)["_id"];
  const std::string automated = created(
      "/collections",
      {{"title", "Cheap"},
       {"type", "automated"},
       {"rules",
        {{"conditions", {{{"field", "price"}, {"operator", "less_than"}, {"value", "50"}}}}}}},
      token)["_id"];
  // Another store's id gets the same words as an unknown one, so the answer doesn't give away that
  // such a collection exists elsewhere.
  for (const auto& [id, message] : std::vector<std::pair<std::string, std::string>>{
           {theirs, "names no collection of this store"},
           {"nonexistent", "names no collection of this store"},
           {automated, "is an automated collection"}}) {
    JsonAnswer answer =
        call("POST", "/products", {{"title", "Bread"}, {"collection_ids", {id}}}, token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    // The expected text is put together from the position, the quoted id and the reason, for
    // example: collection_ids[0] "nonexistent" names no collection of this store.
    EXPECT_NE(answer.body.value("error", "").find("collection_ids[0] \"" + id + "\" " + message),
              std::string::npos)
        << answer.raw;
  }
  // The store had no products before the loop, so a total of 0 shows that none of the refused
  // bodies left a product behind.
  EXPECT_EQ(call("GET", "/products/me", nullptr, token).body["total"], 0);
  EXPECT_EQ(membersOf(other, theirs), std::set<std::string>{});
}

// Members are worked out from the conditions, so the test changes products and rules without ever
// editing a member list.
TEST_F(CollectionsTest, AnAutomatedCollectionFollowsItsConditions) {
  const std::string token = newStore("automated");
  // Of the three products one meets both conditions. Wheat flour at 210 fails on the price, and
  // soap at 90 fails on the title.
  const std::string cheap = product(token, {{"title", "Maize flour"}, {"price", 120}});
  product(token, {{"title", "Wheat flour"}, {"price", 210}});
  const std::string manualOne = product(token, {{"title", "Soap"}, {"price", 90}});
  Json rules = {{"match", "all"},
                {"conditions",
                 {{{"field", "title"}, {"operator", "contains"}, {"value", "flour"}},
                  {{"field", "price"}, {"operator", "less_than"}, {"value", "200"}}}}};
  Json collection = created("/collections",
                            {{"title", "Cheap flour"},
                             {"type", "automated"},
                             {"rules", rules},
                             {"product_ids", {manualOne}},  // not the seller's to pick
                             {"product_count", 99}},
                            token);
  const std::string id = collection["_id"];
  // The soap and the count of 99 in the body have no effect; the answer holds the one product that
  // matches.
  EXPECT_EQ(collection["product_ids"], Json({cheap})) << collection.dump();
  EXPECT_EQ(collection["product_count"], 1);
  // The rules come back as they were sent, with the numbers still as text, so a form can load them
  // and save them again unchanged.
  EXPECT_EQ(collection["rules"], rules);

  // A new product that matches joins; a price change takes one out.
  const std::string later = product(token, {{"title", "Cassava flour"}, {"price", 80}});
  ASSERT_EQ(
      call("PUT", "/products/" + cheap, {{"title", "Maize flour"}, {"price", 250}}, token).status,
      200);
  // Cassava flour at 80 came in without a save of the collection, and maize flour left when its
  // price rose from 120 to 250, above the limit of 200.
  EXPECT_EQ(membersOf(token, id), std::set<std::string>{later});
  // The product list filtered by the collection shows the same products.
  JsonAnswer filtered = call("GET", "/products/me?collection_id=" + id, nullptr, token);
  ASSERT_EQ(filtered.body["products"].size(), 1u) << filtered.raw;
  EXPECT_EQ(filtered.body["products"][0]["_id"], later);
  EXPECT_EQ(filtered.body["total"], 1);
  JsonAnswer list = call("GET", "/collections?limit=100", nullptr, token);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body["collections"].size(), 1u);
  // The list of collections gives its own count, which must follow the conditions just as the
  // single collection does.
  EXPECT_EQ(list.body["collections"][0]["product_count"], 1);

  // "any": either condition.
  rules["match"] = "any";
  JsonAnswer any = call("PUT", "/collections/" + id,
                        {{"title", "Cheap flour"}, {"type", "automated"}, {"rules", rules}}, token);
  ASSERT_EQ(any.status, 200) << any.raw;
  EXPECT_EQ(any.body["product_count"], 4);  // three flours and the soap under 200
  // Saved without conditions (the form leaves blank ones out): holds nothing.
  JsonAnswer blank =
      call("PUT", "/collections/" + id, {{"title", "Cheap flour"}, {"type", "automated"}}, token);
  ASSERT_EQ(blank.status, 200) << blank.raw;
  // The `any` rules of the previous save must not linger: leaving `rules` out clears them, and
  // without conditions nothing matches.
  EXPECT_EQ(blank.body["product_count"], 0);
}

// Once the conditions decide, the products picked by hand must stop naming the collection.
// Leftover names would show products that the conditions don't take.
TEST_F(CollectionsTest, TurningAManualCollectionAutomatedReleasesItsProducts) {
  const std::string token = newStore("switch");
  const std::string soap = product(token, {{"title", "Soap"}});
  // No type is given, and the collection still takes picked products, so it is manual unless the
  // body says otherwise.
  const std::string id =
      created("/collections", {{"title", "Picks"}, {"product_ids", {soap}}}, token)["_id"];
  JsonAnswer switched = call(
      "PUT", "/collections/" + id,
      {{"title", "Picks"},
       {"type", "smart"},  // the product editor's word for it
       {"rules", {{"conditions", {{{"field", "stock"}, {"operator", "equals"}, {"value", "5"}}}}}}},
      token);
  ASSERT_EQ(switched.status, 200) << switched.raw;
  // The word "smart" is accepted on input but stored as "automated", so readers have one name to
  // deal with.
  EXPECT_EQ(switched.body["type"], "automated");
  EXPECT_EQ(call("GET", "/products/" + soap, nullptr, token).body["collection_ids"], Json::array());
  // The soap was saved without a stock, so it doesn't meet the condition of 5 either, and the
  // filtered list is empty as well.
  EXPECT_EQ(listingProducts(token, id), std::set<std::string>{});
}

// The bodies are sent to the create route of an empty store, so one total at the end is enough to
// show that none was saved.
TEST_F(CollectionsTest, RefusesBadCollectionsNamingTheFieldAndStoresNothing) {
  const std::string token = newStore("checks");
  struct Case {
    Json body;
    std::string message;
  };
  // Apart from the two cases about the title, the bodies have a valid title, so the error can't be
  // the one for a missing title. Lists count from 0: in the sales channels "online_store" is fine
  // and "tv" at `[1]` is named. Rules are refused on a manual collection, not ignored, and the
  // operators allowed depend on the field, so `contains` is no choice for a price. The last two
  // cases differ in kind: a well-formed id without a product, and a number that is no id.
  const std::vector<Case> cases = {
      {Json::object(), "title is required"},
      {{{"title", " "}}, "title is required"},
      {{{"title", "A"}, {"colour", "red"}}, "colour is not a field of a collection"},
      {{{"title", "A"}, {"type", "clever"}}, "type must be manual or automated (got \"clever\")"},
      {{{"title", "A"}, {"type", "manual"}, {"rules", {{"match", "all"}}}},
       "rules apply to automated collections only"},
      {{{"title", "A"},
        {"type", "automated"},
        {"rules",
         {{"conditions", {{{"field", "price"}, {"operator", "contains"}, {"value", "1"}}}}}}},
       "rules.conditions[0].operator must be one of equals, greater_than, less_than"},
      {{{"title", "A"}, {"sales_channels", {"online_store", "tv"}}},
       "sales_channels[1] must be one of"},
      {{{"title", "A"}, {"is_published", "yes"}}, "is_published"},
      {{{"title", "A"}, {"slug", "summer sale!"}}, "slug may hold only"},
      {{{"title", "A"}, {"seo", {{"keywords", "x"}}}}, "seo.keywords is not a field"},
      {{{"title", "A"}, {"image", "photo.jpg"}}, "image must be an object"},
      {{{"title", "A"}, {"product_ids", {"missing-product"}}},
       "product_ids[0] names no product of this store (got \"missing-product\")"},
      {{{"title", "A"}, {"product_ids", {7}}}, "product_ids[0] must be an id (got 7)"},
  };
  for (const auto& test : cases) {
    JsonAnswer answer = call("POST", "/collections", test.body, token);
    EXPECT_EQ(answer.status, 400) << test.body.dump();
    EXPECT_NE(answer.body.value("error", "").find(test.message), std::string::npos)
        << test.body.dump() << " answered " << answer.raw;
  }
  EXPECT_EQ(call("GET", "/collections", nullptr, token).body["total"], 0);
}

// The save acts as the complete state of the form, with one exception: an image is removed only
// when it is sent as null. A form that leaves the unchanged picture out of its body must not lose
// it.
TEST_F(CollectionsTest, AFormSaveClearsWhatItLeavesOutButKeepsAnUnchangedImage) {
  const std::string token = newStore("form");
  const std::string id = created("/collections",
                                 {{"title", "Gifts"},
                                  {"description", "<p>For the holidays</p>"},
                                  {"slug", "gifts"},
                                  {"image", {{"url", "http://127.0.0.1/gifts.jpg"}}},
                                  {"is_published", true},
                                  {"sales_channels", {"online_store", "pos_inbox"}},
                                  {"seo", {{"meta_title", "Gifts"}, {"meta_description", ""}}},
                                  {"_id", "chosen-by-client"}},
                                 token)["_id"];
  // The server gives out the id itself, and a client's `_id` is passed over without an error.
  EXPECT_NE(id, "chosen-by-client");
  JsonAnswer saved = call("PUT", "/collections/" + id,
                          {{"title", "Gifts"},
                           {"type", "manual"},
                           {"is_published", false},
                           {"sales_channels", Json::array()}},
                          token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  // Cleared fields disappear from the record; they don't stay behind as empty texts.
  EXPECT_FALSE(saved.body.contains("description")) << saved.raw;
  EXPECT_FALSE(saved.body.contains("slug"));
  EXPECT_FALSE(saved.body.contains("seo"));
  EXPECT_EQ(saved.body["image"]["url"], "http://127.0.0.1/gifts.jpg");
  // Here the field was sent, as an empty list, and is stored as such; that differs from leaving it
  // out.
  EXPECT_EQ(saved.body["sales_channels"], Json::array());
  JsonAnswer removed =
      call("PUT", "/collections/" + id, {{"title", "Gifts"}, {"image", nullptr}}, token);
  // Null is an explicit request, so the picture goes this time.
  EXPECT_FALSE(removed.body.contains("image")) << removed.raw;
}

// The cashier may see collections and price lists but not change them, so the two reads answer 200
// while creating, editing and deleting answer 403.
TEST_F(CollectionsTest, OnlyStockKeepersChangeCollectionsAndPriceLists) {
  const std::string owner = newStore("perm");
  auto http = client();
  const SignedIn cashier = addStaff(http, owner, freshEmail("cashier"), {"manage_orders"});
  const std::string id = created("/collections", {{"title", "Till picks"}}, owner)["_id"];
  EXPECT_EQ(call("GET", "/collections", nullptr, cashier.token).status, 200);
  EXPECT_EQ(call("GET", "/price-lists", nullptr, cashier.token).status, 200);
  EXPECT_EQ(call("POST", "/collections", {{"title", "Mine"}}, cashier.token).status, 403);
  EXPECT_EQ(call("PUT", "/collections/" + id, {{"title", "Mine"}}, cashier.token).status, 403);
  EXPECT_EQ(call("DELETE", "/collections/" + id, nullptr, cashier.token).status, 403);
  EXPECT_EQ(call("POST", "/price-lists", {{"name", "Mine"}}, cashier.token).status, 403);
  // Read as the owner, this shows that the refused edit and deletion had no effect: the collection
  // still exists under its old title.
  EXPECT_EQ(call("GET", "/collections/" + id, nullptr, owner).body["title"], "Till picks");
}

// One list goes through draft, expired and deletion, each step starting from the state the last
// one left. Its status follows from `is_active` and the dates, not from what the client sends.
TEST_F(CollectionsTest, PriceListsCheckTheirProductsAndDeriveTheirStatus) {
  const std::string token = newStore("prices");
  const std::string sugar = product(token, {{"title", "Sugar 1kg"}, {"price", 160}});
  JsonAnswer refused = call("POST", "/price-lists",
                            {{"name", "VIP"},
                             {"rules",
                              {{{"product_id", "nothing-here"},
                                {"adjustment_type", "fixed_override"},
                                {"adjustment_value", 150}}}}},
                            token);
  // The rule is well formed, so the check of the body alone would accept it; the refusal comes
  // from looking the product up in the store.
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.value("error", "").find("rules[0].product_id names no product"),
            std::string::npos)
      << refused.raw;

  Json vip = created("/price-lists",
                     {{"name", "VIP"},
                      {"is_active", true},
                      {"status", "expired"},  // the server's to say
                      {"customer_tags", {"VIP"}},
                      {"valid_from", "2020-01-01"},
                      {"rules",
                       {{{"product_id", sugar},
                         {"adjustment_type", "percentage_discount"},
                         {"adjustment_value", 10},
                         {"min_quantity", 5}}}}},
                     token);
  // The start lies in the past and there is no end, so the list is active on whatever day the test
  // runs. The "expired" in the body is ignored.
  EXPECT_EQ(vip["status"], "active") << vip.dump();
  // The title was not part of the rule that was sent; the server adds it from the product.
  EXPECT_EQ(vip["rules"][0]["product_title"], "Sugar 1kg");
  const std::string id = vip["_id"];

  // The list's menu flips `is_active` alone; the rest stays.
  JsonAnswer drafted = call("PUT", "/price-lists/" + id, {{"is_active", false}}, token);
  ASSERT_EQ(drafted.status, 200) << drafted.raw;
  EXPECT_EQ(drafted.body["status"], "draft");
  // This is the partial save: rules and dates stay because the body holds `is_active` and nothing
  // more.
  EXPECT_EQ(drafted.body["rules"].size(), 1u);
  EXPECT_EQ(drafted.body["valid_from"], "2020-01-01");

  // The editor's whole save: an end date in the past expires it, a start in future
  // schedules it; clearing the start date removes it.
  JsonAnswer expired =
      call("PUT", "/price-lists/" + id,
           {{"name", "VIP"}, {"is_active", true}, {"valid_to", "2021-06-30"}}, token);
  ASSERT_EQ(expired.status, 200) << expired.raw;
  EXPECT_EQ(expired.body["status"], "expired");
  EXPECT_FALSE(expired.body.contains("valid_from"));
  // Rules left out of a whole save become an empty list, whereas a date left out is removed along
  // with its key.
  EXPECT_EQ(expired.body["rules"], Json::array());
  // The start is set so far ahead that the list stays scheduled no matter when the test runs.
  created("/price-lists",
          {{"name", "Next year"}, {"is_active", true}, {"valid_from", "2999-01-01"}}, token);

  JsonAnswer scheduled = call("GET", "/price-lists?status=scheduled", nullptr, token);
  ASSERT_EQ(scheduled.status, 200);
  // The first list is expired by now, so the filter must work on the derived status and return
  // just the new one.
  ASSERT_EQ(scheduled.body["price_lists"].size(), 1u) << scheduled.raw;
  EXPECT_EQ(scheduled.body["price_lists"][0]["name"], "Next year");
  EXPECT_EQ(call("GET", "/price-lists?limit=200", nullptr, token).body["total"], 2);
  // An unknown status is refused instead of giving an empty list, which could be mistaken for a
  // store without such price lists.
  EXPECT_EQ(call("GET", "/price-lists?status=soon", nullptr, token).status, 400);

  ASSERT_EQ(call("DELETE", "/price-lists/" + id, nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/price-lists/" + id, nullptr, token).status, 404);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
