// The pure rules of collections and price lists: which products an automated
// collection's conditions take, what conditions and price lists a body may hold, and a
// price list's status by the shop's calendar.

#include <gtest/gtest.h>

#include "catalogue/collection_rules.h"
#include "catalogue/price_lists.h"
#include "http/http_error.h"
#include "store/clock.h"

namespace kovrin::backend::catalogue {
namespace {

// The rule fields don't carry the product's own key names: `tag` looks in `tags`, `brand` in
// `brand_name`, and `category` in both `category_id` and `sub_category_id`. Changing a value here
// changes the expected result of many cases below.
Json maizeFlour() {
  return {{"title", "Maize Flour 2kg"},
          {"tags", {"Staples", "unga"}},
          {"price", 189.5},
          {"category_id", "food"},
          {"sub_category_id", "flour"},
          {"brand_name", "Jogoo Mills"},
          {"stock", 12}};
}

// Taking a vector makes `conditions` a JSON array even when it is empty, which the cases without
// conditions depend on.
Json rulesOf(const std::string& match, const std::vector<Json>& conditions) {
  return {{"match", match}, {"conditions", conditions}};
}

// The value is text for number fields too, as in "189.50". Tests that need a number or a wrong
// type as the value build the object by hand.
Json condition(const std::string& field, const std::string& op, const std::string& value) {
  return {{"field", field}, {"operator", op}, {"value", value}};
}

// `name` becomes part of the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores, as GoogleTest requires.
struct RuleCase {
  const char* name;
  Json rules;
  bool matches;
};

class CollectionRuleTest : public ::testing::TestWithParam<RuleCase> {};

// The rules pass through `checkCollectionRules` first and its result is what gets matched. A case
// therefore also proves that its rules are accepted: a refusal throws, and the test fails before
// any comparison.
TEST_P(CollectionRuleTest, DecidesMembership) {
  const RuleCase& test = GetParam();
  EXPECT_EQ(matchesCollectionRules(maizeFlour(), checkCollectionRules(test.rules)), test.matches)
      << test.rules.dump();
}

// Text compares without regard to case, so "UNGA" finds the tag "unga", but "Stap" is no match for
// "Staples" because `equals` wants the whole tag. Prices compare as numbers: "189.50" equals
// 189.5, and 189.5 is not greater than itself. A category condition looks at both levels, so
// "food" and "flour" both hold, and `not_equals` "food" fails although the sub-category differs.
// Empty conditions match no product under `all` as well as `any`; otherwise a collection without
// conditions would take in the whole catalogue.
INSTANTIATE_TEST_SUITE_P(
    EachOperator, CollectionRuleTest,
    ::testing::Values(
        RuleCase{"title_equals_ignores_case",
                 rulesOf("all", {condition("title", "equals", "maize flour 2KG")}), true},
        RuleCase{"title_equals_other", rulesOf("all", {condition("title", "equals", "Maize")}),
                 false},
        RuleCase{"title_not_equals", rulesOf("all", {condition("title", "not_equals", "Maize")}),
                 true},
        RuleCase{"title_contains", rulesOf("all", {condition("title", "contains", "FLOUR")}), true},
        RuleCase{"title_not_contains",
                 rulesOf("all", {condition("title", "not_contains", "flour")}), false},
        RuleCase{"title_starts_with", rulesOf("all", {condition("title", "starts_with", "maize")}),
                 true},
        RuleCase{"title_starts_with_inner",
                 rulesOf("all", {condition("title", "starts_with", "flour")}), false},
        RuleCase{"title_ends_with", rulesOf("all", {condition("title", "ends_with", "2kg")}), true},
        RuleCase{"title_ends_with_longer",
                 rulesOf("all", {condition("title", "ends_with", "the Maize Flour 2kg")}), false},
        RuleCase{"tag_equals_one_of_them", rulesOf("all", {condition("tag", "equals", "UNGA")}),
                 true},
        RuleCase{"tag_equals_part_of_one", rulesOf("all", {condition("tag", "equals", "Stap")}),
                 false},
        RuleCase{"tag_not_equals_held", rulesOf("all", {condition("tag", "not_equals", "unga")}),
                 false},
        RuleCase{"tag_not_equals_absent",
                 rulesOf("all", {condition("tag", "not_equals", "drinks")}), true},
        RuleCase{"price_equals_to_the_cent",
                 rulesOf("all", {condition("price", "equals", "189.50")}), true},
        RuleCase{"price_equals_other_cent",
                 rulesOf("all", {condition("price", "equals", "189.49")}), false},
        RuleCase{"price_greater_than", rulesOf("all", {condition("price", "greater_than", "189")}),
                 true},
        RuleCase{"price_greater_than_itself",
                 rulesOf("all", {condition("price", "greater_than", "189.5")}), false},
        RuleCase{"price_less_than", rulesOf("all", {condition("price", "less_than", "200")}), true},
        RuleCase{"category_top_level", rulesOf("all", {condition("category", "equals", "food")}),
                 true},
        RuleCase{"category_sub_level", rulesOf("all", {condition("category", "equals", "flour")}),
                 true},
        RuleCase{"category_not_equals",
                 rulesOf("all", {condition("category", "not_equals", "food")}), false},
        RuleCase{"brand_equals", rulesOf("all", {condition("brand", "equals", "jogoo mills")}),
                 true},
        RuleCase{"brand_not_equals", rulesOf("all", {condition("brand", "not_equals", "Pembe")}),
                 true},
        RuleCase{"brand_contains", rulesOf("all", {condition("brand", "contains", "mills")}), true},
        RuleCase{"stock_equals", rulesOf("all", {condition("stock", "equals", "12")}), true},
        RuleCase{"stock_greater_than", rulesOf("all", {condition("stock", "greater_than", "12")}),
                 false},
        RuleCase{"stock_less_than", rulesOf("all", {condition("stock", "less_than", "13")}), true},
        RuleCase{"all_needs_every_condition",
                 rulesOf("all", {condition("title", "contains", "maize"),
                                 condition("price", "greater_than", "500")}),
                 false},
        RuleCase{"any_needs_one_condition",
                 rulesOf("any", {condition("title", "contains", "rice"),
                                 condition("price", "less_than", "500")}),
                 true},
        RuleCase{"any_with_none_holding",
                 rulesOf("any", {condition("title", "contains", "rice"),
                                 condition("price", "greater_than", "500")}),
                 false},
        RuleCase{"match_absent_means_all",
                 Json{{"conditions", Json::array({condition("title", "contains", "maize"),
                                                  condition("stock", "equals", "0")})}},
                 false},
        RuleCase{"no_conditions_hold_no_products", rulesOf("all", {}), false},
        RuleCase{"no_conditions_with_any", rulesOf("any", {}), false}),
    [](const auto& param) { return std::string(param.param.name); });

// A product may lack most of its fields, and the conditions must still give an answer instead of
// throwing. Here just the title is set.
TEST(CollectionRules, AbsentProductFieldsReadAsEmptyOrZero) {
  const Json bare = {{"title", "Loose sugar"}};
  // The missing stock counts as 0 and the text "0" is read as a number, so the two are equal.
  EXPECT_TRUE(matchesCollectionRules(
      bare, checkCollectionRules(rulesOf("all", {condition("stock", "equals", "0")}))));
  // With no tags there is none equal to "x", so `not_equals` holds.
  EXPECT_TRUE(matchesCollectionRules(
      bare, checkCollectionRules(rulesOf("all", {condition("tag", "not_equals", "x")}))));
  // The missing brand reads as empty text, which contains no "x".
  EXPECT_FALSE(matchesCollectionRules(
      bare, checkCollectionRules(rulesOf("all", {condition("brand", "contains", "x")}))));
}

// The error must lead the seller to the exact part at fault, so the cases pin the path
// (`rules.conditions[1].operator`) along with the reason.
TEST(CollectionRules, RefusesBadConditionsNamingThePart) {
  struct Case {
    // A `message` is searched for inside the error and may be just its beginning, as with "must be
    // one of", where the list of choices that follows is left open.
    Json rules;
    std::string message;
  };
  // In the case with two conditions the first is valid and the second is not, so the index has to
  // be 1, counted from 0. A value of two spaces counts as missing, while `{1}` is a JSON array and
  // fails for not being text. The misspelt key `op` is reported as unknown, so a typing error
  // isn't dropped silently.
  const std::vector<Case> cases = {
      {"all", "rules must be an object"},
      {{{"match", "most"}}, "rules.match must be all or any (got \"most\")"},
      {{{"conditions", Json::array({condition("colour", "equals", "red")})}},
       "rules.conditions[0].field must be one of"},
      {{{"conditions",
         Json::array({condition("title", "contains", "a"), condition("tag", "contains", "x")})}},
       "rules.conditions[1].operator must be one of equals, not_equals for tag (got \"contains\")"},
      {{{"conditions", Json::array({condition("price", "greater_than", "cheap")})}},
       "rules.conditions[0].value must be a number for price (got \"cheap\")"},
      {{{"conditions", Json::array({condition("title", "contains", "  ")})}},
       "rules.conditions[0].value is required"},
      {{{"conditions",
         Json::array({{{"field", "title"}, {"operator", "contains"}, {"value", {1}}}})}},
       "rules.conditions[0].value must be text"},
      {{{"conditions", Json::array({{{"field", "title"}, {"op", "contains"}, {"value", "a"}}})}},
       "rules.conditions[0].op is not a field"},
      {{{"match", "all"}, {"sort", "title"}}, "rules.sort is not a field"},
  };
  // The expectations used in this loop don't stop the test, so one run reports each case that goes
  // wrong.
  for (const auto& test : cases) {
    try {
      checkCollectionRules(test.rules);
      // Reached only when the check returned without throwing, which for these cases is the
      // failure.
      ADD_FAILURE() << "accepted " << test.rules.dump();
    } catch (const HttpError& error) {
      EXPECT_EQ(error.status, 400);
      EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
          << test.rules.dump() << " gave " << error.what();
    }
  }
}

// A number sent as the value comes back as text, 100 as "100", so the checked rules hold number
// values in the same form as the ones typed as text. Leaving out `match` gives `all`, written into
// the result.
TEST(CollectionRules, StoresNumbersAsTextAndMatchDefaultsToAll) {
  const Json checked = checkCollectionRules(
      {{"conditions",
        Json::array({{{"field", "price"}, {"operator", "less_than"}, {"value", 100}}})}});
  EXPECT_EQ(checked["match"], "all");
  EXPECT_EQ(checked["conditions"][0]["value"], "100");
}

// Price lists ------------------------------------------------------------------------

Json rule(const std::string& type, const Json& value, const Json& minimum = Json()) {
  // The product is always "p1". Two rules made here for one list therefore collide unless their
  // minimum quantities differ, which the case of the repeated rule and the case of the tiers rely
  // on.
  Json made = {{"product_id", "p1"}, {"adjustment_type", type}, {"adjustment_value", value}};
  // Null means the key is left out altogether. A minimum of 0 is not null and is sent, so the
  // cases can tell an absent quantity from a bad one.
  if (!minimum.is_null()) {
    made["min_quantity"] = minimum;
  }
  return made;
}

// One table serves accepted and refused bodies; the message decides which of the two a case
// expects.
struct PriceListCase {
  const char* name;
  Json body;
  std::string message;  // empty: accepted
};

class PriceListBodyTest : public ::testing::TestWithParam<PriceListCase> {};

// Both outcomes are checked: a body that passes must have no message, and a refusal must be a 400
// whose text contains the message.
TEST_P(PriceListBodyTest, ChecksTheBody) {
  const PriceListCase& test = GetParam();
  try {
    // No stored list and a whole save: this is how a new price list is checked.
    checkedPriceList(test.body, std::nullopt, true);
    EXPECT_TRUE(test.message.empty()) << "accepted " << test.body.dump();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.status, 400);
    // This must come before the search, because an empty text is found in any string and a wrongly
    // refused body would then pass. ASSERT ends the test here.
    ASSERT_FALSE(test.message.empty()) << test.body.dump() << " refused: " << error.what();
    EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
        << test.body.dump() << " gave " << error.what();
  }
}

// The base is a valid body, so a refusal can be put down to `extra`. Keys in `extra` replace those
// of the base: `is_active` "yes" takes the place of true.
Json listWith(const Json& extra) {
  Json body = {{"name", "VIP"}, {"is_active", true}};
  body.update(extra);
  return body;
}

// The percentage limits are tried on both sides: 1 and 100 pass, 0 and 101 fail. 1.0 is accepted
// as a whole number and 12.5 is not. A fixed price has no ceiling of 100, so 2500 passes. A rule
// without `min_quantity` counts as quantity 1, which is why it clashes with a rule for 1 on the
// same product even though their types differ, while quantities 1 and 5 form two tiers. 2027-02-30
// has the right form but is no day of the calendar. A list may start and end on the same day.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceListBodyTest,
    ::testing::Values(
        PriceListCase{"percent_100",
                      listWith({{"rules", Json::array({rule("percentage_discount", 100)})}}), ""},
        PriceListCase{"percent_1_written_as_float",
                      listWith({{"rules", Json::array({rule("percentage_discount", 1.0)})}}), ""},
        PriceListCase{"percent_over_100",
                      listWith({{"rules", Json::array({rule("percentage_discount", 101)})}}),
                      "rules[0].adjustment_value must be from 1 to 100 (got 101)"},
        PriceListCase{"percent_zero",
                      listWith({{"rules", Json::array({rule("percentage_discount", 0)})}}),
                      "rules[0].adjustment_value must be from 1 to 100"},
        PriceListCase{"percent_fraction",
                      listWith({{"rules", Json::array({rule("percentage_discount", 12.5)})}}),
                      "rules[0].adjustment_value must be a whole number (got 12.5)"},
        PriceListCase{"value_as_text",
                      listWith({{"rules", Json::array({rule("percentage_discount", "10")})}}),
                      "rules[0].adjustment_value must be a whole number"},
        PriceListCase{"value_absent",
                      listWith({{"rules", Json::array({{{"product_id", "p1"},
                                                        {"adjustment_type", "fixed_override"}}})}}),
                      "rules[0].adjustment_value is required"},
        PriceListCase{"fixed_above_100",
                      listWith({{"rules", Json::array({rule("fixed_override", 2500)})}}), ""},
        PriceListCase{"fixed_negative",
                      listWith({{"rules", Json::array({rule("fixed_override", -5)})}}),
                      "rules[0].adjustment_value must be from 1"},
        PriceListCase{"unknown_type",
                      listWith({{"rules", Json::array({rule("buy_one_get_one", 5)})}}),
                      "rules[0].adjustment_type must be percentage_discount or fixed_override"},
        PriceListCase{"quantity_zero",
                      listWith({{"rules", Json::array({rule("percentage_discount", 5, 0)})}}),
                      "rules[0].min_quantity must be from 1"},
        PriceListCase{"quantity_fraction",
                      listWith({{"rules", Json::array({rule("percentage_discount", 5, 2.5)})}}),
                      "rules[0].min_quantity must be a whole number"},
        PriceListCase{"same_product_and_quantity_twice",
                      listWith({{"rules", Json::array({rule("percentage_discount", 5),
                                                       rule("fixed_override", 90, 1)})}}),
                      "rules[1] repeats rules[0]"},
        PriceListCase{"tiers_of_one_product",
                      listWith({{"rules", Json::array({rule("percentage_discount", 5),
                                                       rule("percentage_discount", 10, 5)})}}),
                      ""},
        PriceListCase{"rule_without_product",
                      listWith({{"rules", Json::array({{{"adjustment_type", "fixed_override"},
                                                        {"adjustment_value", 5}}})}}),
                      "rules[0].product_id is required"},
        PriceListCase{"rule_unknown_field",
                      listWith({{"rules", Json::array({{{"product_id", "p1"},
                                                        {"adjustment_type", "fixed_override"},
                                                        {"adjustment_value", 5},
                                                        {"discount", 3}}})}}),
                      "rules[0].discount is not a field"},
        PriceListCase{"name_missing", Json{{"is_active", true}}, "name is required"},
        PriceListCase{"unknown_field", listWith({{"currency", "KES"}}),
                      "currency is not a field of a price list"},
        PriceListCase{"active_as_text", listWith({{"is_active", "yes"}}), "is_active"},
        PriceListCase{"date_not_a_day", listWith({{"valid_to", "2027-02-30"}}),
                      "valid_to must be a date as YYYY-MM-DD (got \"2027-02-30\")"},
        PriceListCase{"date_other_form", listWith({{"valid_from", "02/01/2027"}}),
                      "valid_from must be a date"},
        PriceListCase{"end_before_start",
                      listWith({{"valid_from", "2027-03-01"}, {"valid_to", "2027-02-28"}}),
                      "valid_to (2027-02-28) is before valid_from (2027-03-01)"},
        PriceListCase{"one_day_list",
                      listWith({{"valid_from", "2027-03-01"}, {"valid_to", "2027-03-01"}}), ""},
        PriceListCase{"blank_tag", listWith({{"customer_tags", Json::array({"VIP", " "})}}),
                      "customer_tags[1] must be a tag"},
        PriceListCase{"buyer_not_an_id", listWith({{"specific_buyers", Json::array({42})}}),
                      "specific_buyers[0] must be an account id (got 42)"}),
    [](const auto& param) { return std::string(param.param.name); });

// Besides refusing, the check rewrites the body into the form that is stored: trimmed name, plain
// text ids, no duplicates, defaults filled in. `status` is dropped without an error, unlike an
// unknown field such as `currency`, which is refused.
TEST(PriceLists, StoresIdsAsTextsDefaultsAndLeavesStatusToTheServer) {
  // The buyers hold one id twice in two forms, an `$oid` object and a plain text. It must be
  // unwrapped before duplicates are removed, or "abc" would remain twice.
  const Json list = checkedPriceList({{"name", "  Wholesale  "},
                                      {"status", "active"},
                                      {"specific_buyers", {{{"$oid", "abc"}}, "abc", "def"}},
                                      {"customer_tags", {"VIP", "VIP"}},
                                      {"rules", Json::array({{{"product_id", {{"$oid", "p9"}}},
                                                              {"adjustment_type", "fixed_override"},
                                                              {"adjustment_value", 150}}})}},
                                     std::nullopt, true);
  EXPECT_EQ(list["name"], "Wholesale");
  // A list that doesn't say it is active is stored as inactive, so it takes effect only once
  // someone turns it on.
  EXPECT_EQ(list["is_active"], false);
  EXPECT_FALSE(list.contains("status"));
  EXPECT_EQ(list["specific_buyers"], Json({"abc", "def"}));
  EXPECT_EQ(list["customer_tags"], Json({"VIP"}));
  EXPECT_EQ(list["rules"][0]["product_id"], "p9");
  // The quantity is filled in with 1, in line with the clash of an absent quantity and 1 in the
  // cases above.
  EXPECT_EQ(list["rules"][0]["min_quantity"], 1);
}

// The last argument separates the two kinds of save. With false, the body is laid over the stored
// list; with true, an optional field missing from the body is removed.
TEST(PriceLists, AWholeSaveClearsWhatItLeavesOutAPartialOneKeepsIt) {
  const Json stored = checkedPriceList(
      listWith({{"valid_from", "2027-01-01"}, {"valid_to", "2027-01-31"}}), std::nullopt, true);
  // The body has no name, which a whole save would refuse with "name is required"; here the name
  // comes from the stored list.
  const Json flipped = checkedPriceList({{"is_active", false}}, stored, false);
  EXPECT_EQ(flipped["valid_to"], "2027-01-31");
  EXPECT_EQ(flipped["name"], "VIP");
  EXPECT_EQ(flipped["is_active"], false);
  // The stored list is passed in this time too, yet its dates must not leak into the result.
  // Leaving them out is how an editor takes the dates off a list.
  const Json saved = checkedPriceList({{"name", "VIP"}, {"is_active", true}}, stored, true);
  EXPECT_FALSE(saved.contains("valid_from"));
  EXPECT_FALSE(saved.contains("valid_to"));
}

// The parsed result is dereferenced directly, so pass complete, valid times only.
std::chrono::system_clock::time_point at(const std::string& iso) {
  return *parseIsoTime(iso);
}

// Minutes ahead of UTC: 180 is three hours, so a day in Nairobi begins at 21:00 UTC on the day
// before.
constexpr int kNairobi = 180;

// `valid_to` is a day of the shop's calendar and counts in full. For Nairobi, 2 January runs out
// at 21:00 UTC; comparing UTC dates would keep the list going three hours too long.
TEST(PriceListStatus, AListEndingTodayIsValidToTheEndOfTheShopsDay) {
  const Json endsJan2 = {{"is_active", true}, {"valid_to", "2027-01-02"}};
  // 23:30 on 2 January in Nairobi is 20:30 UTC.
  EXPECT_EQ(priceListStatus(endsJan2, at("2027-01-02T20:30:00.000Z"), kNairobi), "active");
  // 00:30 on 3 January in Nairobi, still 2 January in UTC.
  EXPECT_EQ(priceListStatus(endsJan2, at("2027-01-02T21:30:00.000Z"), kNairobi), "expired");
  // A shop on UTC keeps it until midnight UTC.
  EXPECT_EQ(priceListStatus(endsJan2, at("2027-01-02T23:59:00.000Z"), 0), "active");
}

// The two times lie on either side of the shop's midnight. 20:59 UTC is 23:59 on 2 January, still
// too early, and 21:00 UTC is 00:00 on 3 January, when the list already counts as active.
TEST(PriceListStatus, StartsAtTheBeginningOfTheShopsDay) {
  const Json startsJan3 = {{"is_active", true}, {"valid_from", "2027-01-03"}};
  EXPECT_EQ(priceListStatus(startsJan3, at("2027-01-02T20:59:00.000Z"), kNairobi), "scheduled");
  EXPECT_EQ(priceListStatus(startsJan3, at("2027-01-02T21:00:00.000Z"), kNairobi), "active");
}

// Activity is looked at before the dates. The first list would otherwise be expired, and the
// second, which has no `is_active` at all, would be scheduled. An active list without dates has no
// limit on either side.
TEST(PriceListStatus, AnInactiveListIsADraftWhateverItsDates) {
  EXPECT_EQ(priceListStatus({{"is_active", false}, {"valid_to", "2020-01-01"}},
                            at("2027-01-02T12:00:00.000Z"), kNairobi),
            "draft");
  EXPECT_EQ(priceListStatus({{"valid_from", "2030-01-01"}}, at("2027-01-02T12:00:00.000Z"), 0),
            "draft");
  EXPECT_EQ(priceListStatus({{"is_active", true}}, at("2027-01-02T12:00:00.000Z"), 0), "active");
}

}  // namespace
}  // namespace kovrin::backend::catalogue
