// The store profile (PUT /sellers/me): it takes its own fields, each checked, and never a
// field that another route owns (payout, fees, verification, plan, domains, roles).
#include <gtest/gtest.h>

#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

// The sign-up and the payout settings request further down both use this value, since that request
// carries the seller's `password` as well.
const std::string kPassword = "Till-pass-2026!";

// An answer without an `error` text reads as an empty string, so the expectation fails with the
// raw answer printed instead of an exception. The search is for a part of the text, so wording
// around the field name may change freely.
bool mentions(const JsonAnswer& answer, const std::string& text) {
  return answer.body.value("error", "").find(text) != std::string::npos;
}

// The manager holds `manage_settings`, so the refusals come from the field check (400) and not
// from a missing permission. The profile is read as the owner before and after the attempts, and
// the two readings are compared.
TEST(StoreProfile, AManagerCannotSetFeesPayoutsOrOtherServerOwnedFields) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"), kPassword);
  const SignedIn manager = inviteStaff(client, owner.token, freshEmail("manager"), "custom",
                                       Json::array({"manage_settings"}));
  // Card payments are set up the proper way, so the till charges the card fee.
  ASSERT_EQ(request(client, "PUT", "/sellers/me/payout-settings",
                    {{"payout_method", "mpesa"},
                     {"mpesa_type", "personal_pochi"},
                     {"mpesa_phone", "0712 345 678"},
                     {"password", kPassword}},
                    owner.token)
                .status,
            200);
  // This is read after the payout setup, so the comparison below works on the values that setup
  // left behind.
  const Json before = request(client, "GET", "/sellers/me", nullptr, owner.token).body;
  // It has to be true here: one case sends `false`, and if the field were false already, the
  // comparison at the end could not tell a refused edit from an accepted one.
  ASSERT_EQ(before.value("split_payments", Json()), Json(true));

  struct Case {
    std::string field;
    Json value;
  };
  const std::vector<Case> cases = {
      {"transaction_fee_rates", {{"card", 2.5}}},
      {"split_payments", false},
      {"payout_method", "bank_transfer"},
      {"mpesa_phone", "254799999999"},
      {"bank_details", {{"account_number", "0170299812"}}},
      {"pass_fees_to_buyer", false},
      {"kyc_status", "approved"},
      {"plan", "enterprise"},
      {"custom_domains", Json::array({{{"domain", "duka.example"}, {"status", "active"}}})},
      {"role", "owner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // `store_name` is a field the profile does take. Sending it beside the refused one shows that
    // the body is rejected as a whole, not saved in part.
    JsonAnswer answer = request(client, "PUT", "/sellers/me",
                                {{"store_name", "Taken over"}, {c.field, c.value}}, manager.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_TRUE(mentions(answer, c.field)) << answer.raw;
  }
  const Json after = request(client, "GET", "/sellers/me", nullptr, owner.token).body;
  for (const auto& c : cases) {
    // A field absent from both readings gives null twice and counts as unchanged; one that appears
    // only afterwards fails.
    EXPECT_EQ(after.value(c.field, Json()), before.value(c.field, Json())) << c.field;
  }
  EXPECT_EQ(after["store_name"], before["store_name"]) << "a refused edit changes nothing";

  // What the buyer pays by card still follows the card rate the provider set (2.9 %).
  const std::string product =
      request(client, "POST", "/products", {{"title", "Sukari 1kg"}, {"price", 100}, {"stock", 5}},
              owner.token)
          .body.value("_id", "");
  // One unit at 100 plus 2.9 % makes 102.9, and the amount expected is the whole number 103.
  JsonAnswer checkout = request(
      client, "POST", "/sellers/me/pos/checkout",
      {{"items", {{{"product_id", product}, {"quantity", 1}}}}, {"method", "card"}}, owner.token);
  ASSERT_EQ(checkout.status, 201) << checkout.raw;
  EXPECT_EQ(checkout.body.value("amount", 0.0), 103.0);
}

TEST(StoreProfile, EachFieldIsCheckedAndTheErrorNamesIt) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"), kPassword);
  // `named` is the dotted path the error must contain. List positions count from 0, so in `{5,
  // "ten"}` the bad entry is `[1]`.
  struct Case {
    Json body;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{{"tax", {{"enabled", true}, {"rate", 250}}}}, "tax.rate"},
      {{{"tax", {{"rate", -1}}}}, "tax.rate"},
      {{{"tax", "16%"}}, "tax"},
      {{{"tax", {{"enabled", "yes"}}}}, "tax.enabled"},
      {{{"tax", {{"rate", 16}, {"exempt_all", true}}}}, "tax.exempt_all"},
      {{{"social_links", {{"instagram", "javascript:alert(1)"}}}}, "social_links.instagram"},
      {{{"social_links", {{"myspace", "https://myspace.example/duka"}}}}, "social_links.myspace"},
      {{{"auto_archive_orders", "yes"}}, "auto_archive_orders"},
      {{{"marketplace_enabled", 1}}, "marketplace_enabled"},
      {{{"logo", "logo.png"}}, "logo"},
      {{{"store_name", 42}}, "store_name"},
      {{{"timezone", "Nairobi time"}}, "timezone"},
      {{{"currency", "BTC"}}, "currency"},
      {{{"description", std::string(5001, 'd')}}, "description"},
      {{{"checkout", {{"tipping_options", {5, "ten"}}}}}, "checkout.tipping_options[1]"},
      {{{"checkout", {{"phone_field", "mandatory"}}}}, "checkout.phone_field"},
      {{{"customer_config", Json::array()}}, "customer_config"},
      {{{"slug", nullptr}}, "slug"},
      {{{"favourite_colour", "green"}}, "favourite_colour"},
  };
  // The whole profile is kept for comparison, so a refused body may not alter some other field
  // either.
  const Json before = request(client, "GET", "/sellers/me", nullptr, owner.token).body;
  for (const auto& c : cases) {
    // The trace is cut to 100 characters because one case holds a text of 5001.
    SCOPED_TRACE(c.body.dump().substr(0, 100));
    JsonAnswer answer = request(client, "PUT", "/sellers/me", c.body, owner.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_TRUE(mentions(answer, c.named)) << answer.raw;
  }
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, owner.token).body, before);

  // The accepted save covers the other side of the checks: a null `logo` is allowed where a null
  // `slug` was refused, and spaces around a link are trimmed before it is stored.
  const Json tax = {{"enabled", true}, {"rate", 16}, {"name", "VAT"}, {"prices_include", true}};
  JsonAnswer saved = request(client, "PUT", "/sellers/me",
                             {{"tax", tax},
                              {"timezone", "Africa/Nairobi"},
                              {"social_links", {{"instagram", " https://instagram.com/duka "}}},
                              {"logo", nullptr}},
                             owner.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["tax"], tax);
  EXPECT_EQ(saved.body["social_links"]["instagram"], "https://instagram.com/duka");
}

}  // namespace
}  // namespace kovrin::backend::testing_support
