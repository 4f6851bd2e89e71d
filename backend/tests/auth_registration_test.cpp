// Registration of a store owner: the e-mail proved by code first, the wizard's rules, one
// account per address, and the request limits every route shares.
#include <gtest/gtest.h>

#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

// A body that passes the wizard's rules as long as the password does, so a test can spoil one
// field and know which rule answered.
Json registrationBody(const std::string& email, const std::string& password) {
  return {{"email", email},
          {"password", password},
          {"first_name", "Wanjiku"},
          {"last_name", "Kamau"},
          {"store_name", "Mama Mboga Fresh"},
          {"country", "Kenya"},
          {"category", "food"},
          {"sales_channels", {"inperson", "online"}},
          {"experience_level", "selling"}};
}

// Sends a code to the address and answers with it, which registration requires first. A failed
// ASSERT leaves only this helper: the failure is recorded, but the calling test carries on.
void verifyEmail(httplib::Client& client, const std::string& email) {
  ASSERT_EQ(request(client, "POST", "/auth/send-verification-code", {{"email", email}}).status,
            200);
  ASSERT_EQ(request(client, "POST", "/auth/verify-email",
                    {{"email", email}, {"code", latestCode(client, email)}})
                .status,
            200);
}

// Registers, reads the profile back with the token from that answer, edits it and signs in again.
// The later steps compare against the profile as it was before the edit.
TEST(AuthRegistration, CreatesTheStoreAndASessionThatWorksAtOnce) {
  BackendProcess server;
  auto client = server.client();
  // The capitals matter: the address has to come back in lower case from both the registration and
  // the profile.
  const std::string email = freshEmail("Wanjiku.Owner");
  verifyEmail(client, email);

  JsonAnswer created =
      request(client, "POST", "/auth/register", registrationBody(email, "Jikoni-2026"));
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string token = created.body["token"];
  EXPECT_EQ(created.body["seller"]["email"], lowerCase(email));

  // Unlike a token from a password sign-in, the one from registration needs no further code before
  // it reaches the profile.
  JsonAnswer profile = request(client, "GET", "/sellers/me", nullptr, token);
  ASSERT_EQ(profile.status, 200) << profile.raw;
  const Json& seller = profile.body;
  EXPECT_EQ(seller["_id"], created.body["seller"]["_id"]);
  EXPECT_EQ(seller["email"], lowerCase(email));
  // The body sent no business address, so it starts out equal to the sign-in address.
  EXPECT_EQ(seller["business_email"], seller["email"]);
  EXPECT_EQ(seller["first_name"], "Wanjiku");
  EXPECT_EQ(seller["last_name"], "Kamau");
  EXPECT_EQ(seller["store_name"], "Mama Mboga Fresh");
  EXPECT_EQ(seller["country"], "Kenya");
  EXPECT_EQ(seller["category"], "food");
  EXPECT_EQ(seller["sales_channels"], Json({"inperson", "online"}));
  EXPECT_EQ(seller["experience_level"], "selling");
  // The currency and the order prefix were not in the body either; the server fills them in.
  EXPECT_EQ(seller["currency"], "KES");
  EXPECT_EQ(seller["verified"], true);
  EXPECT_TRUE(seller.contains("avatar"));
  EXPECT_EQ(seller["order_prefix"], "#");
  EXPECT_FALSE(seller.contains("password"));
  // Both searches run over raw text, so a password nested in some field or printed by the server
  // process would be found too.
  EXPECT_EQ(created.raw.find("Jikoni-2026"), std::string::npos);
  EXPECT_EQ(server.output().find("Jikoni-2026"), std::string::npos) << "a password was logged";

  // A profile edit merges what it may and never the identity or the sign-in e-mail.
  JsonAnswer edited = request(client, "PUT", "/sellers/me",
                              {{"store_name", "Mama Mboga & Sons"},
                               {"tax_id", "p051234567x"},
                               {"email", "someone.else@duka.example"},
                               {"_id", "000000000000000000000000"},
                               {"password", "Taken-over-1"}},
                              token);
  // Fields that may not be edited here are ignored and do not cause a refusal: the request
  // succeeds although it also names an e-mail, an id and a password.
  ASSERT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["store_name"], "Mama Mboga & Sons");
  EXPECT_EQ(edited.body["tax_id"], "P051234567X");
  EXPECT_EQ(edited.body["email"], seller["email"]);
  EXPECT_EQ(edited.body["_id"], seller["_id"]);
  // The two times are compared as text, which works only while their format sorts in time order
  // and is fine enough to tell the edit from the registration.
  EXPECT_GT(edited.body["updated_at"].get<std::string>(), seller["updated_at"].get<std::string>());
  // B05123456X has eight digits between its letters, one fewer than the accepted P051234567X.
  EXPECT_EQ(request(client, "PUT", "/sellers/me", {{"tax_id", "B05123456X"}}, token).body["error"],
            "Invalid KRA PIN");
  // Signing in with the original address and password proves that the edit changed neither of
  // them.
  EXPECT_EQ(signIn(client, email, "Jikoni-2026").seller["store_name"], "Mama Mboga & Sons");
}

// Follows the wizard when the owner already has an account: registration is refused, and a
// password sign-in takes its place.
TEST(AuthRegistration, AKnownEmailIsRefusedAndTheWizardSignsInInstead) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("duplicate");
  const SignedIn first = registerSeller(client, email, "Jikoni-2026");

  // Without a new proof the refusal could be the 400 for an unproved address and not the 409 this
  // test is after.
  verifyEmail(client, email);
  JsonAnswer again =
      request(client, "POST", "/auth/register", registrationBody(email, "Jikoni-2026"));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["error"], "This email is already registered");

  // The wizard falls back to a password sign-in right after proving the address by code;
  // that proof stands in for the sign-in code.
  JsonAnswer login =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", "Jikoni-2026"}});
  ASSERT_EQ(login.status, 200) << login.raw;
  EXPECT_EQ(login.body["seller"]["_id"], first.seller["_id"]);
  // A token from a password sign-in is normally refused until its code is verified, so a 200 here
  // shows that the proof was accepted instead.
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, login.body["token"]).status, 200);
  // ...once: the next sign-in asks for its code again.
  JsonAnswer next =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", "Jikoni-2026"}});
  // The sign-in above used up the proof, so this token has to wait for a code.
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, next.body["token"]).status, 401);
}

// Tries registration with no code requested, after a wrong code and after another address was
// proved; it must stay refused each time.
TEST(AuthRegistration, AnAddressNotProvedByCodeIsRefused) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("unverified");
  JsonAnswer answer =
      request(client, "POST", "/auth/register", registrationBody(email, "Jikoni-2026"));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body["error"], "Verify your email first");

  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  const std::string code = latestCode(client, email);
  // If the real code happens to be 000000, the test sends 111111, so the wrong code can never be
  // right by chance.
  JsonAnswer wrong = request(client, "POST", "/auth/verify-email",
                             {{"email", email}, {"code", code == "000000" ? "111111" : "000000"}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body["error"], "Invalid verification code");
  // A failed verification must not leave the address marked as proved.
  EXPECT_EQ(
      request(client, "POST", "/auth/register", registrationBody(email, "Jikoni-2026")).status,
      400);

  // Another address's proof does not count either.
  verifyEmail(client, freshEmail("someone.else"));
  EXPECT_EQ(
      request(client, "POST", "/auth/register", registrationBody(email, "Jikoni-2026")).status,
      400);
}

TEST(AuthRegistration, TheWizardsRulesAreCheckedWithItsMessages) {
  struct Case {
    const char* field;
    Json value;
    const char* error;
  };
  // Each password breaks a single rule: Aa1!aaa has all the kinds of character but only seven of
  // them, and NoSpecial123 is long enough but has no special character. A name of one letter or of
  // spaces counts as missing, and one unknown channel spoils a list that also holds a valid one. A
  // value of the wrong type gets a message that names the field and the value.
  const std::vector<Case> cases = {
      {"password", "Aa1!aaa", "Password must be at least 8 characters"},
      {"password", "lowercase-1", "Must include an uppercase letter"},
      {"password", "UPPERCASE-1", "Must include a lowercase letter"},
      {"password", "No-Digits-Here", "Must include a number"},
      {"password", "NoSpecial123", "Must include a special character"},
      {"first_name", "W", "First name is required"},
      {"last_name", nullptr, "Last name is required"},
      {"store_name", "  ", "Store name is required"},
      {"category", "toys", "Select a category"},
      {"sales_channels", Json::array(), "Select at least one channel"},
      {"sales_channels", {"inperson", "telepathy"}, "Select at least one channel"},
      {"experience_level", "", "Select your experience"},
      {"email", "not-an-address", "Enter a valid email address"},
      {"first_name", 42, "first_name must be text (got 42)"},
  };
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("rules");
  // One proof serves the whole table and the final registration, so a refused attempt must not use
  // it up.
  verifyEmail(client, email);
  for (const auto& c : cases) {
    Json body = registrationBody(email, "Jikoni-2026");
    // A null in the table is sent as an explicit null, which has to be treated like a missing
    // value.
    body[c.field] = c.value;
    JsonAnswer answer = request(client, "POST", "/auth/register", body);
    EXPECT_EQ(answer.status, 400) << c.field << " = " << c.value.dump();
    EXPECT_EQ(answer.body["error"], c.error) << c.field << " = " << c.value.dump();
  }
  // Exactly eight characters with every class passes, and nothing above was stored.
  JsonAnswer created =
      request(client, "POST", "/auth/register", registrationBody(email, "Aa1!aaaa"));
  EXPECT_EQ(created.status, 201) << created.raw;
}

// These bodies go straight through the HTTP client as text, because a Json value could not hold
// the broken one.
TEST(AuthRegistration, MalformedAndOversizedBodiesAreRefusedWithAnError) {
  BackendProcess server;
  auto client = server.client();
  auto malformed =
      client.Post("/api/v1/auth/login", "{\"email\": \"a@b.example\",", "application/json");
  ASSERT_TRUE(malformed) << httplib::to_string(malformed.error());
  EXPECT_EQ(malformed->status, 400);
  EXPECT_EQ(Json::parse(malformed->body)["error"], "The request body is not valid JSON");

  // An array parses as valid JSON, so it gets past the syntax check and has to be refused for not
  // being an object.
  auto notObject = client.Post("/api/v1/auth/register", "[1, 2]", "application/json");
  ASSERT_TRUE(notObject);
  EXPECT_EQ(notObject->status, 400);
  EXPECT_TRUE(Json::parse(notObject->body).contains("error"));

  // The body is well formed, so only its size can be the reason for the refusal: 17 * 1024 * 1024
  // is 17,825,792 letters.
  const std::string huge = "{\"email\": \"" + std::string(17 * 1024 * 1024, 'a') + "\"}";
  auto oversized = client.Post("/api/v1/auth/register", huge, "application/json");
  ASSERT_TRUE(oversized) << httplib::to_string(oversized.error());
  EXPECT_EQ(oversized->status, 413);
  // With false as the last argument, parse returns a discarded value and does not throw. The next
  // check then fails and prints the body.
  const Json error = Json::parse(oversized->body, nullptr, false);
  ASSERT_TRUE(error.is_object()) << oversized->body;
  EXPECT_EQ(error["error"], "The request is too large");
}

}  // namespace
}  // namespace kovrin::backend::testing_support
