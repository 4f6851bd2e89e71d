// The owner's own settings behind the password: payout destination, identity
// verification, and the change of sign-in e-mail by code.
#include <gtest/gtest.h>

#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

// Runs a backend process per test and drives it over HTTP, so what is checked is the status codes,
// the JSON bodies and, where a secret could leak, the raw answer text. A seller is registered
// under a fresh address, and the token from registering or signing in is passed with the later
// requests. Steps within a test build on the state left by earlier ones, so their order matters: a
// refused request is often followed by a read or a valid request showing that the refusal changed
// nothing.
const std::string kPassword = "Till-pass-2026!";

// Walks one account through its payout settings: a first save without the password, refused and
// accepted changes, the fee switch, then removal.
TEST(AuthAccountSettings, PayoutDestinationChangesNeedThePassword) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  const SignedIn registered = registerSeller(client, email, kPassword);

  // Right after registration the wizard saves the M-Pesa number it was given.
  JsonAnswer first = request(
      client, "PUT", "/sellers/me/payout-settings",
      {{"payout_method", "mpesa"}, {"mpesa_type", "personal"}, {"mpesa_phone", "0712 345 678"}},
      registered.token);
  ASSERT_EQ(first.status, 200) << first.raw;
  // The number is stored in international form: spaces go and the leading 0 becomes 254, so "0712
  // 345 678" reads back as 254712345678. The type "personal" likewise reads back as
  // "personal_pochi".
  EXPECT_EQ(first.body["mpesa_phone"], "254712345678");
  EXPECT_EQ(first.body["mpesa_type"], "personal_pochi");

  const SignedIn owner = signIn(client, email, kPassword);
  // A wrong password gives 403, not 401, since the session itself is valid.
  EXPECT_EQ(request(client, "POST", "/sellers/me/payout/verify-password",
                    {{"password", "Nope-123!"}}, owner.token)
                .status,
            403);
  EXPECT_EQ(request(client, "POST", "/sellers/me/payout/verify-password", {{"password", kPassword}},
                    owner.token)
                .status,
            200);

  // Holds no password, so it serves as the refused request and as the base for the two copies that
  // add a wrong and a right one.
  const Json bank = {{"payout_method", "bank_transfer"},
                     {"bank_details",
                      {{"bank_name", "Equity Bank"},
                       {"bank_code", "68"},
                       {"account_name", "Wanjiku Kamau"},
                       {"account_number", "0170 2998 1234"}}}};
  EXPECT_EQ(request(client, "PUT", "/sellers/me/payout-settings", bank, owner.token).status, 403);
  Json wrongPassword = bank;
  wrongPassword["password"] = "Nope-123!";
  EXPECT_EQ(
      request(client, "PUT", "/sellers/me/payout-settings", wrongPassword, owner.token).status,
      403);
  // Both refused changes must have left the first destination in place.
  EXPECT_EQ(request(client, "GET", "/sellers/me/payout-settings", nullptr, owner.token)
                .body["payout_method"],
            "mpesa");

  Json withPassword = bank;
  withPassword["password"] = kPassword;
  JsonAnswer saved =
      request(client, "PUT", "/sellers/me/payout-settings", withPassword, owner.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["bank_details"]["account_number"], "017029981234");
  // Switching to a bank clears the mobile number, so no trace of the old destination stays beside
  // the new one.
  EXPECT_EQ(saved.body["mpesa_phone"], "");
  EXPECT_FALSE(saved.body.contains("password"));
  // The password travels in the same body as the settings; searching the raw text also catches it
  // under another key or nested deeper.
  EXPECT_EQ(saved.raw.find(kPassword), std::string::npos);

  // The fee switch is not a destination: no password.
  JsonAnswer fees = request(client, "PUT", "/sellers/me/payout-settings",
                            {{"pass_fees_to_buyer", false}}, owner.token);
  EXPECT_EQ(fees.status, 200);
  EXPECT_EQ(fees.body["pass_fees_to_buyer"], false);
  // A partial update keeps the fields it does not send, so the bank destination saved above
  // survives.
  EXPECT_EQ(fees.body["payout_method"], "bank_transfer");
  // The till and the checkout read the switch from the seller record.
  JsonAnswer profile = request(client, "GET", "/sellers/me", Json(), owner.token);
  // The fallback is true, so a profile that lacks the field fails here instead of passing as
  // false.
  EXPECT_EQ(profile.body.value("pass_fees_to_buyer", Json(true)), false) << profile.raw;

  EXPECT_EQ(request(client, "DELETE", "/sellers/me/payout-settings", {{"password", "Nope-123!"}},
                    owner.token)
                .status,
            403);
  JsonAnswer removed = request(client, "DELETE", "/sellers/me/payout-settings",
                               {{"password", kPassword}}, owner.token);
  EXPECT_EQ(removed.status, 200);
  EXPECT_TRUE(removed.body["payout_method"].is_null());
  // Removal clears the destination only; the fee switch keeps the false set earlier.
  EXPECT_EQ(removed.body["pass_fees_to_buyer"], false);
}

TEST(AuthAccountSettings, PayoutNumbersFollowTheirRules) {
  struct Case {
    Json body;
    const char* error;
  };
  // Each body breaks one rule: 4 digits is below the till's 5, 8 digits is above the paybill's 7,
  // and 400200 has a valid length, so only the missing reference is left to refuse. An empty phone
  // gets its own message rather than the format one.
  const std::vector<Case> cases = {
      {{{"mpesa_type", "till"}, {"mpesa_phone", "1234"}},
       "Enter a valid till number (5–8 digits)."},
      {{{"mpesa_type", "paybill"}, {"mpesa_phone", "12345678"}, {"paybill_account_ref", "ACC1"}},
       "Enter a valid paybill number (5–7 digits)."},
      {{{"mpesa_type", "paybill"}, {"mpesa_phone", "400200"}},
       "Account reference is required for Paybill."},
      {{{"mpesa_type", "personal_pochi"}, {"mpesa_phone", "0812345678"}},
       "Enter a valid Kenyan phone number (e.g. 0712 345 678)."},
      {{{"mpesa_type", "personal_pochi"}, {"mpesa_phone", ""}}, "Phone number is required."},
  };
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"), kPassword);
  for (const auto& c : cases) {
    Json body = c.body;
    body["payout_method"] = "mpesa";
    // With the right password sent, the refusal can only come from the number rules and not from
    // the 403 check.
    body["password"] = kPassword;
    JsonAnswer answer = request(client, "PUT", "/sellers/me/payout-settings", body, owner.token);
    EXPECT_EQ(answer.status, 400) << body.dump();
    EXPECT_EQ(answer.body["error"], c.error) << body.dump();
  }
  // Punctuation, spaces, a +254, 254 or 0 prefix, and numbers starting 01 as well as 07 are
  // accepted. All go to one account, so later rounds replace a saved destination and need the
  // password.
  for (const char* phone : {"+254 712-345-678", "0712 345 678", "254712345678", "0112345678"}) {
    JsonAnswer answer = request(client, "PUT", "/sellers/me/payout-settings",
                                {{"payout_method", "mpesa"},
                                 {"mpesa_type", "personal_pochi"},
                                 {"mpesa_phone", phone},
                                 {"password", kPassword}},
                                owner.token);
    EXPECT_EQ(answer.status, 200) << phone << ": " << answer.raw;
  }
}

TEST(AuthAccountSettings, VerificationIsSubmittedOnceWithTheIdMasked) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"), kPassword);
  JsonAnswer before = request(client, "GET", "/sellers/me/kyc", nullptr, owner.token);
  EXPECT_EQ(before.body["status"], "unverified");
  EXPECT_GT(before.body["starter_limit_cents"].get<std::int64_t>(), 0);

  const Json submission = {
      {"id_type", "national_id"},
      {"id_number", "12345678"},
      {"kra_pin", "a012345678z"},
      {"account_type", "company"},
      {"business_name", "Mama Mboga Ltd"},
      {"id_docs", {"https://files.example/front.jpg", "https://files.example/back.jpg"}},
      {"business_reg_doc", "https://files.example/reg.jpg"}};
  // Only the PIN is blanked, so the error comes from the rule for companies. This refusal must not
  // count as the one submission, or the full one below would get 409.
  Json noPin = submission;
  noPin["kra_pin"] = "";
  EXPECT_EQ(request(client, "POST", "/sellers/me/kyc/submit", noPin, owner.token).body["error"],
            "KRA PIN is required for registered businesses.");
  JsonAnswer sent = request(client, "POST", "/sellers/me/kyc/submit", submission, owner.token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.body["status"], "submitted");
  // Only the last four digits show: 12345678 becomes ••••5678. The raw search below covers the
  // rest of the answer.
  EXPECT_EQ(sent.body["id_number_masked"], "••••5678");
  EXPECT_EQ(sent.raw.find("12345678"), std::string::npos);
  EXPECT_EQ(request(client, "POST", "/sellers/me/kyc/submit", submission, owner.token).status, 409);
}

TEST(AuthAccountSettings, TheSignInEmailChangesOnlyWithTheCodeSentToTheNewAddress) {
  BackendProcess server;
  auto client = server.client();
  const std::string oldEmail = freshEmail("old.address");
  const std::string newEmail = freshEmail("new.address");
  const SignedIn owner = registerSeller(client, oldEmail, kPassword);
  // Plays two parts: its address is the one already taken, and its session later tries a code that
  // is not its own.
  const SignedIn other = registerSeller(client, freshEmail("taken"), kPassword);

  // Sent in lower case, so a change of letter case alone does not pass as a new address.
  EXPECT_EQ(request(client, "POST", "/sellers/me/change-email/send-code",
                    {{"new_email", lowerCase(oldEmail)}}, owner.token)
                .body["error"],
            "New email must be different from your current one.");
  EXPECT_EQ(request(client, "POST", "/sellers/me/change-email/send-code",
                    {{"new_email", other.seller["email"]}}, owner.token)
                .status,
            409);
  // Must succeed before going on, as the steps below need a code sent to the new address.
  ASSERT_EQ(request(client, "POST", "/sellers/me/change-email/send-code", {{"new_email", newEmail}},
                    owner.token)
                .status,
            200);
  const std::string code = latestCode(client, newEmail);
  // Another store cannot use the code meant for this one.
  EXPECT_EQ(request(client, "POST", "/sellers/me/change-email/verify",
                    {{"new_email", newEmail}, {"code", code}}, other.token)
                .status,
            400);
  // The same code still works here, so the other store's failed try did not use it up.
  JsonAnswer changed = request(client, "POST", "/sellers/me/change-email/verify",
                               {{"new_email", newEmail}, {"code", code}}, owner.token);
  ASSERT_EQ(changed.status, 200) << changed.raw;
  EXPECT_EQ(changed.body["email"], newEmail);
  EXPECT_EQ(changed.body["seller"]["business_email"], newEmail);
  EXPECT_EQ(
      request(client, "POST", "/auth/login", {{"email", oldEmail}, {"password", kPassword}}).status,
      401);
  // The same id under the new address shows that the account was kept, with its password, and not
  // created anew.
  EXPECT_EQ(signIn(client, newEmail, kPassword).seller["_id"], owner.seller["_id"]);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
