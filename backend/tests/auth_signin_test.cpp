// Signing in: password, then the e-mailed code before the session reaches anything; the
// token's signature, expiry and session; forgotten and changed passwords.
#include <gtest/gtest.h>

#include <thread>

#include "auth/crypto.h"
#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

const std::string kPassword = "Till-pass-2026!";

// Gives a six-digit code sure to differ from the right one, so a refusal is down to its value and
// not its form.
std::string wrongCode(const std::string& right) {
  return right == "000000" ? "111111" : "000000";
}

// An answer that differed for an unknown address would tell strangers who has an account, so the
// two bodies are compared byte for byte.
TEST(AuthSignIn, WrongPasswordAndUnknownAddressAnswerAlike) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  registerSeller(client, email, kPassword);

  JsonAnswer wrong =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", "Till-pass-2025!"}});
  JsonAnswer unknown = request(client, "POST", "/auth/login",
                               {{"email", freshEmail("nobody")}, {"password", kPassword}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(wrong.body["error"], "Invalid email or password");
  EXPECT_EQ(unknown.raw, wrong.raw);
  EXPECT_FALSE(wrong.body.contains("token"));
}

// A password sign-in hands out its token at once, but the session behind it stays closed until the
// code is verified. The same token is tried after each step, so it is the server's record that
// changes and not the token.
TEST(AuthSignIn, TheTokenWorksOnlyOnceTheEmailedCodeIsVerified) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  registerSeller(client, email, kPassword);

  JsonAnswer login =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}});
  ASSERT_EQ(login.status, 200) << login.raw;
  const std::string token = login.body["token"];
  JsonAnswer early = request(client, "GET", "/sellers/me", nullptr, token);
  EXPECT_EQ(early.status, 401);
  EXPECT_EQ(early.body["error"], "Verify the code we e-mailed you to finish signing in");

  ASSERT_EQ(request(client, "POST", "/auth/send-login-code", {{"email", email}}).status, 200);
  const std::string code = latestCode(client, email);
  ASSERT_EQ(code.size(), 6u);
  JsonAnswer wrong = request(client, "POST", "/auth/verify-login-code",
                             {{"email", email}, {"code", wrongCode(code)}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.body["error"], "Invalid verification code");
  // The wrong try neither opens the session nor spoils the code, which still works further down.
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 401);

  // A code of another purpose (sign-up) for the same address does not finish a sign-in.
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  // The newest mail for this address now holds the sign-up code, which is why the sign-in code had
  // to be saved earlier.
  const std::string signUpCode = latestCode(client, email);
  request(client, "POST", "/auth/verify-login-code", {{"email", email}, {"code", signUpCode}});
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 401);

  // Sending a sign-up code did not replace the sign-in code, as each purpose keeps its own.
  JsonAnswer right =
      request(client, "POST", "/auth/verify-login-code", {{"email", email}, {"code", code}});
  EXPECT_EQ(right.status, 200) << right.raw;
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 200);
  // The code is used up.
  EXPECT_EQ(
      request(client, "POST", "/auth/verify-login-code", {{"email", email}, {"code", code}}).status,
      400);
}

// Wrong tries 1 to 4 are simply invalid and the 5th voids the code. A new code then finishes the
// sign-in that was started at the beginning.
TEST(AuthSignIn, FiveWrongCodesVoidTheCodeUntilANewOneIsSent) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  registerSeller(client, email, kPassword);
  const std::string token =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}})
          .body["token"];
  request(client, "POST", "/auth/send-login-code", {{"email", email}});
  const std::string code = latestCode(client, email);

  const Json tries = {{"email", email}, {"code", wrongCode(code)}};
  for (int attempt = 1; attempt <= 4; ++attempt) {
    EXPECT_EQ(request(client, "POST", "/auth/verify-login-code", tries).body["error"],
              "Invalid verification code")
        << "attempt " << attempt;
  }
  // The fifth wrong try already gets the limit message itself, not just the tries after it.
  EXPECT_EQ(request(client, "POST", "/auth/verify-login-code", tries).body["error"],
            "Too many attempts. Request a new code.");
  // Even the right code is refused now; otherwise the limit would change only the message and
  // guessing could go on.
  JsonAnswer late =
      request(client, "POST", "/auth/verify-login-code", {{"email", email}, {"code", code}});
  EXPECT_EQ(late.status, 400);
  EXPECT_EQ(late.body["error"], "Too many attempts. Request a new code.");
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 401);

  // A new code starts with a new count of tries, and the earlier token can still be completed
  // without another password sign-in.
  request(client, "POST", "/auth/send-login-code", {{"email", email}});
  const std::string fresh = latestCode(client, email);
  EXPECT_EQ(request(client, "POST", "/auth/verify-login-code", {{"email", email}, {"code", fresh}})
                .status,
            200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 200);
}

TEST(AuthSignIn, ATokenStopsWorkingWhenItExpires) {
  std::vector<std::string> arguments = BackendProcess::testArguments();
  // Tokens last two seconds on this server, in addition to the usual test settings.
  arguments.insert(arguments.end(), {"--token-ttl", "2"});
  BackendProcess server(arguments);
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"));
  // Shows that the token was good to begin with, so the later 401 is down to its age. This request
  // has to arrive within the two seconds.
  ASSERT_EQ(request(client, "GET", "/sellers/me", nullptr, owner.token).status, 200);
  // Waiting 3.1 seconds goes more than a second past the lifetime, which leaves room for times
  // kept in whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  JsonAnswer expired = request(client, "GET", "/sellers/me", nullptr, owner.token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body["error"], "Your session has expired. Please sign in again.");
}

// The token with its payload replaced, the header and signature kept.
std::string withPayload(const std::string& token, const Json& payload) {
  // A token is header, payload and signature joined by dots. For aa.bb.cc, first is 2 and second
  // is 5: the first substr keeps "aa." and the last one brings ".cc", so both dots survive. The
  // token must contain both of them.
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  return token.substr(0, first + 1) + auth::base64UrlEncode(payload.dump()) + token.substr(second);
}

// Reads the middle part of a token. The length second - first - 1 leaves out both dots, so
// aa.bb.cc gives 5 - 2 - 1 = 2 characters. It expects a well-formed token, since the decoded value
// is used without a check.
Json payloadOf(const std::string& token) {
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  return Json::parse(*auth::base64UrlDecode(token.substr(first + 1, second - first - 1)));
}

// The forgeries start from a real token of the forger and mostly change one thing each, so the
// parts left alone cannot be the cause of a refusal.
TEST(AuthSignIn, ForgedTokensAreRefused) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn victim = registerSeller(client, freshEmail("victim"));
  const SignedIn forger = registerSeller(client, freshEmail("forger"));
  const std::string token = forger.token;
  Json payload = payloadOf(token);

  Json otherStore = payload;
  otherStore["seller"] = victim.seller["_id"];
  Json longer = payload;
  // The expiry counts seconds, so this adds 31,536,000 of them, or 365 days.
  longer["exp"] = payload["exp"].get<std::int64_t>() + 365 * 24 * 3600;
  const std::string unsignedHeader = auth::base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
  // Runs from the first dot up to the last one without including it, so aa.bb.cc gives ".bb". With
  // a header in front and a dot behind, it forms a token of three parts whose signature is empty.
  const std::string body = token.substr(token.find('.'), token.rfind('.') - token.find('.'));
  const std::vector<std::pair<std::string, std::string>> forgeries = {
      {"payload naming another store", withPayload(token, otherStore)},
      {"payload with a later expiry", withPayload(token, longer)},
      {"algorithm none, no signature", unsignedHeader + body + "."},
      {"signature cut off", token.substr(0, token.rfind('.') + 1)},
      {"not a token", "kovrin"},
  };
  for (const auto& [what, forged] : forgeries) {
    EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, forged).status, 401) << what;
  }
  // The genuine token still works after all the attempts and still leads to the forger's own
  // store.
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).body["_id"],
            forger.seller["_id"]);
}

TEST(AuthSignIn, TokensOutliveARestartButNotAChangeOfKey) {
  // This server is stopped later on, but the object has to stay in scope because onDatabaseOf
  // takes the database from it.
  BackendProcess first;
  std::string token;
  {
    auto client = first.client();
    token = registerSeller(client, freshEmail("owner")).token;
  }
  first.stop();
  {
    // The block ends this server's life before the third one starts on the same database.
    BackendProcess again(onDatabaseOf(first));
    auto client = again.client();
    EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 200);
  }
  // The database and the token are the same as before and only the signing key differs, so the 401
  // has to come from the signature.
  BackendProcess otherKey(
      onDatabaseOf(first, {"--jwt-secret", "another-signing-key-for-this-test"}));
  auto client = otherKey.client();
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, token).status, 401);
}

// Covers a reset from the request for a code to the new sign-in, with the refused attempts placed
// before the one that succeeds.
TEST(AuthSignIn, AForgottenPasswordIsResetByCodeAndOldSessionsEnd) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("forgetful");
  const SignedIn owner = registerSeller(client, email, kPassword);

  const std::string stranger = freshEmail("stranger");
  // An unknown address also gets a 200, so the answer does not reveal who has an account. The
  // empty mailbox shows that no code was sent.
  JsonAnswer unknown = request(client, "POST", "/auth/forgot-password", {{"email", stranger}});
  EXPECT_EQ(unknown.status, 200);
  EXPECT_TRUE(request(client, "GET", "/dev/mailbox?to=" + stranger).body["messages"].empty());

  ASSERT_EQ(request(client, "POST", "/auth/forgot-password", {{"email", email}}).status, 200);
  const std::string code = latestCode(client, email);
  const Json reset = {{"email", email}, {"code", code}, {"new_password", "Duka-mpya-9"}};
  Json wrong = reset;
  wrong["code"] = wrongCode(code);
  EXPECT_EQ(request(client, "POST", "/auth/reset-password", wrong).body["error"],
            "Invalid verification code");
  // The code is right here and only the password is too short, with seven characters. The refusal
  // must not use up the code, because the full reset below sends it again.
  Json shortPassword = reset;
  shortPassword["new_password"] = "Short-1";
  EXPECT_EQ(request(client, "POST", "/auth/reset-password", shortPassword).body["error"],
            "Password must be at least 8 characters");

  JsonAnswer done = request(client, "POST", "/auth/reset-password", reset);
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(
      request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}}).status,
      401);
  const SignedIn again = signIn(client, email, "Duka-mpya-9");
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, again.token).status, 200);
  // This token was issued at registration, before the reset. The reset ends such sessions, while
  // the one opened with the new password works.
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, owner.token).status, 401);
  EXPECT_EQ(request(client, "POST", "/auth/reset-password", reset).status, 400) << "code reused";
}

// Tries each refusal first and the real change last, all with the same session.
TEST(AuthSignIn, ChangingThePasswordNeedsTheCurrentOne) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  const SignedIn owner = registerSeller(client, email, kPassword);
  struct Case {
    Json body;
    int status;
    const char* error;
  };
  // The status separates the causes: 403 is for a wrong current password, while 400 is for a
  // missing one or a new password that breaks a rule.
  const std::vector<Case> refused = {
      {{{"current_password", "Not-my-pass-1"}, {"new_password", "Duka-mpya-9"}},
       403,
       "Your current password is incorrect"},
      {{{"current_password", kPassword}, {"new_password", "Short-1"}},
       400,
       "New password must be at least 8 characters."},
      {{{"current_password", kPassword}, {"new_password", kPassword}},
       400,
       "New password must be different from the current one."},
      {{{"new_password", "Duka-mpya-9"}}, 400, "Enter your current password."},
  };
  for (const auto& c : refused) {
    JsonAnswer answer = request(client, "POST", "/me/change-password", c.body, owner.token);
    EXPECT_EQ(answer.status, c.status) << c.body.dump();
    EXPECT_EQ(answer.body["error"], c.error) << c.body.dump();
  }
  // Success here also shows that none of the refused attempts changed the password, since the
  // original one is still accepted as current.
  EXPECT_EQ(request(client, "POST", "/me/change-password",
                    {{"current_password", kPassword}, {"new_password", "Duka-mpya-9"}}, owner.token)
                .status,
            200);
  EXPECT_EQ(
      request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}}).status,
      401);
  signIn(client, email, "Duka-mpya-9");
}

}  // namespace
}  // namespace kovrin::backend::testing_support
