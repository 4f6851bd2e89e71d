// Guessing secrets: wrong passwords and codes lock the account (and a client address that
// tries many accounts) for a growing while; a sign-in code finishes only its own sign-in; a
// changed password signs the other devices out.
#include <gtest/gtest.h>

#include <functional>

#include "auth/attempt_limits.h"
#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

const std::string kPassword = "Till-pass-2026!";
const std::string kWrongPassword = "Till-pass-2025!";

std::string wrongCode(const std::string& right) {
  return right == "000000" ? "111111" : "000000";
}

// The raw answer, for its headers.
httplib::Result post(httplib::Client& client, const std::string& path, const Json& body) {
  return client.Post(("/api/v1" + path).c_str(), body.dump(), "application/json");
}

// The limiter's arithmetic, with time moved by hand.
TEST(AttemptLimits, LocksAfterTheAllowedFailuresAndDoublesEachLock) {
  const auth::AttemptPolicy policy{3, 10, 15 * 60, 60, 300};
  const std::int64_t start = 1'800'000'000;
  auth::AttemptRecord record;
  record = auth::afterFailure(record, policy, 3, start);
  record = auth::afterFailure(record, policy, 3, start + 1);
  EXPECT_EQ(auth::secondsLocked(record, start + 1), 0);
  record = auth::afterFailure(record, policy, 3, start + 2);
  EXPECT_EQ(auth::secondsLocked(record, start + 2), 60);

  // Each later lock lasts twice as long as the one before, up to the longest.
  std::int64_t now = start + 2;
  for (const std::int64_t expected : {120, 240, 300, 300}) {
    now = record.lockedUntil;
    EXPECT_EQ(auth::secondsLocked(record, now), 0);
    for (int i = 0; i < 3; ++i) {
      record = auth::afterFailure(record, policy, 3, now);
    }
    EXPECT_EQ(auth::secondsLocked(record, now), expected);
  }

  // A day without failures forgets the key, its lock length with it.
  const std::int64_t later = record.lockedUntil + auth::kAttemptMemory;
  for (int i = 0; i < 3; ++i) {
    record = auth::afterFailure(record, policy, 3, later);
  }
  EXPECT_EQ(auth::secondsLocked(record, later), 60);
}

TEST(AttemptLimits, FailuresOlderThanTheWindowNoLongerCount) {
  const auth::AttemptPolicy policy{3, 10, 15 * 60, 60, 300};
  const std::int64_t start = 1'800'000'000;
  auth::AttemptRecord record;
  record = auth::afterFailure(record, policy, 3, start);
  record = auth::afterFailure(record, policy, 3, start + 60);
  // The window runs from the first failure: 15 minutes later the count starts again.
  record = auth::afterFailure(record, policy, 3, start + 15 * 60);
  EXPECT_EQ(auth::secondsLocked(record, start + 15 * 60), 0);
  record = auth::afterFailure(record, policy, 3, start + 15 * 60 + 1);
  record = auth::afterFailure(record, policy, 3, start + 15 * 60 + 2);
  EXPECT_EQ(auth::secondsLocked(record, start + 15 * 60 + 2), 60);
}

TEST(AttemptLimits, TheRefusalSaysHowManyMinutesToWait) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {1, "Too many attempts. Try again in 1 minute."},
      {60, "Too many attempts. Try again in 1 minute."},
      {61, "Too many attempts. Try again in 2 minutes."},
      {3600, "Too many attempts. Try again in 60 minutes."},
  };
  for (const auto& [seconds, text] : cases) {
    const HttpError refusal = auth::tooManyAttempts(seconds);
    EXPECT_EQ(refusal.status, 429);
    EXPECT_EQ(refusal.error, text) << seconds;
  }
}

TEST(AuthSignInLimits, TheEleventhWrongPasswordIsRefusedWhileOtherAccountsSignIn) {
  BackendProcess server;
  auto client = server.client();
  const std::string victim = freshEmail("victim");
  const std::string neighbour = freshEmail("neighbour");
  registerSeller(client, victim, kPassword);
  registerSeller(client, neighbour, kPassword);
  // An address with no account is limited alike, so the answers tell nobody which exist.
  for (const std::string& email : {victim, freshEmail("nobody")}) {
    const Json wrong = {{"email", email}, {"password", kWrongPassword}};
    for (int attempt = 1; attempt <= 10; ++attempt) {
      ASSERT_EQ(request(client, "POST", "/auth/login", wrong).status, 401)
          << email << " attempt " << attempt;
    }
    auto locked = post(client, "/auth/login", wrong);
    ASSERT_TRUE(locked) << httplib::to_string(locked.error());
    EXPECT_EQ(locked->status, 429) << email;
    EXPECT_EQ(Json::parse(locked->body)["error"], "Too many attempts. Try again in 1 minute.");
    const int retryAfter = std::stoi("0" + locked->get_header_value("Retry-After"));
    EXPECT_GT(retryAfter, 0);
    EXPECT_LE(retryAfter, 60);
  }
  // The right password waits too, while the neighbour on the same machine signs in.
  EXPECT_EQ(
      request(client, "POST", "/auth/login", {{"email", victim}, {"password", kPassword}}).status,
      429);
  EXPECT_EQ(signIn(client, neighbour, kPassword).token.empty(), false);
}

TEST(AuthSignInLimits, ALockLiftsWhenItsTimeIsUpAndTheNextOneLastsLonger) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  registerSeller(client, email, kPassword);
  const Json wrong = {{"email", email}, {"password", kWrongPassword}};
  for (int attempt = 1; attempt <= 10; ++attempt) {
    request(client, "POST", "/auth/login", wrong);
  }
  ASSERT_EQ(request(client, "POST", "/auth/login", wrong).status, 429);

  // The minute passes: the server's clock cannot be moved, so the lock is.
  server.stop();
  runSql(server.databasePath(), "UPDATE auth_attempts SET locked_until = 0 WHERE subject = ?",
         email);
  server.restart();
  auto again = server.client();
  for (int attempt = 1; attempt <= 10; ++attempt) {
    ASSERT_EQ(request(again, "POST", "/auth/login", wrong).status, 401) << attempt;
  }
  EXPECT_EQ(request(again, "POST", "/auth/login", wrong).body["error"],
            "Too many attempts. Try again in 2 minutes.");
}

// Each kind of code: how to ask for one, where to send a guess, and what starts it.
struct CodeRoute {
  const char* name;
  const char* send;
  const char* verify;
  std::function<Json(const std::string& email, const std::string& code)> guess;
};

class AuthCodeLimits : public ::testing::TestWithParam<CodeRoute> {};

TEST_P(AuthCodeLimits, ACodeCannotBeGuessedAcrossResentCodes) {
  const CodeRoute& route = GetParam();
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  registerSeller(client, email, kPassword);
  auto freshCode = [&] {
    if (std::string(route.send) == "/auth/send-login-code") {
      request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}});
    }
    EXPECT_EQ(request(client, "POST", route.send, {{"email", email}}).status, 200);
    return latestCode(client, email);
  };
  // Five wrong guesses use up a code; a new one does not give five more for free.
  for (int round = 0; round < 2; ++round) {
    const std::string code = freshCode();
    for (int attempt = 1; attempt <= 5; ++attempt) {
      EXPECT_EQ(request(client, "POST", route.verify, route.guess(email, wrongCode(code))).status,
                400)
          << "round " << round << " attempt " << attempt;
    }
  }
  const std::string code = freshCode();
  JsonAnswer locked = request(client, "POST", route.verify, route.guess(email, code));
  EXPECT_EQ(locked.status, 429) << locked.raw;
  EXPECT_EQ(locked.body["error"], "Too many attempts. Try again in 1 minute.");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, AuthCodeLimits,
    ::testing::Values(
        CodeRoute{"reset", "/auth/forgot-password", "/auth/reset-password",
                  [](const std::string& email, const std::string& code) {
                    return Json{{"email", email}, {"code", code}, {"new_password", "Duka-mpya-9"}};
                  }},
        CodeRoute{"login", "/auth/send-login-code", "/auth/verify-login-code",
                  [](const std::string& email, const std::string& code) {
                    return Json{{"email", email}, {"code", code}};
                  }},
        CodeRoute{"signup", "/auth/send-verification-code", "/auth/verify-email",
                  [](const std::string& email, const std::string& code) {
                    return Json{{"email", email}, {"code", code}};
                  }}),
    [](const ::testing::TestParamInfo<CodeRoute>& shown) { return std::string(shown.param.name); });

TEST(AuthSignInLimits, OneClientAddressCannotSprayGuessesOverManyAccounts) {
  BackendProcess server;
  auto client = server.client();
  // Five wrong passwords for each of ten addresses: no account reaches its own limit.
  for (int account = 0; account < 10; ++account) {
    const Json wrong = {{"email", freshEmail("sprayed")}, {"password", kWrongPassword}};
    for (int attempt = 1; attempt <= 5; ++attempt) {
      ASSERT_EQ(request(client, "POST", "/auth/login", wrong).status, 401)
          << "account " << account << " attempt " << attempt;
    }
  }
  JsonAnswer locked = request(client, "POST", "/auth/login",
                              {{"email", freshEmail("next")}, {"password", kWrongPassword}});
  EXPECT_EQ(locked.status, 429) << locked.raw;
}

TEST(AuthSignInLimits, RightPasswordsDoNotCountAgainstTheClientAddress) {
  // A shop, or a test run, signs in many times from one machine.
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("busy");
  registerSeller(client, email, kPassword);
  for (int attempt = 1; attempt <= 60; ++attempt) {
    ASSERT_EQ(
        request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}}).status,
        200)
        << attempt;
  }
}

TEST(AuthSignInLimits, ALoginCodeFinishesOnlyTheSignInItWasSentFor) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  registerSeller(client, email, kPassword);
  auto passwordStep = [&] {
    return request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}})
        .body["token"]
        .get<std::string>();
  };
  auto codeStep = [&] {
    request(client, "POST", "/auth/send-login-code", {{"email", email}});
    return request(client, "POST", "/auth/verify-login-code",
                   {{"email", email}, {"code", latestCode(client, email)}})
        .status;
  };

  // Someone else with the password signs in first; the owner's code is for the owner's.
  const std::string earlier = passwordStep();
  const std::string own = passwordStep();
  ASSERT_EQ(codeStep(), 200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, own).status, 200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, earlier).status, 401);

  // Someone signs in while the owner's code is on its way; the code stays the owner's.
  const std::string asked = passwordStep();
  request(client, "POST", "/auth/send-login-code", {{"email", email}});
  const std::string meanwhile = passwordStep();
  ASSERT_EQ(request(client, "POST", "/auth/verify-login-code",
                    {{"email", email}, {"code", latestCode(client, email)}})
                .status,
            200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, asked).status, 200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, meanwhile).status, 401);
}

TEST(AuthSignInLimits, ChangingThePasswordSignsOutTheOtherSessions) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  const SignedIn registered = registerSeller(client, email, kPassword);
  const SignedIn tablet = signIn(client, email, kPassword);
  const std::string waiting =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", kPassword}})
          .body["token"];

  ASSERT_EQ(
      request(client, "POST", "/me/change-password",
              {{"current_password", kPassword}, {"new_password", "Duka-mpya-9"}}, tablet.token)
          .status,
      200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, tablet.token).status, 200);
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, registered.token).status, 401);
  // A sign-in begun with the old password cannot be finished with a code either.
  request(client, "POST", "/auth/send-login-code", {{"email", email}});
  request(client, "POST", "/auth/verify-login-code",
          {{"email", email}, {"code", latestCode(client, email)}});
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, waiting).status, 401);
}

TEST(AuthSignInLimits, GuessingTheCurrentPasswordOfASessionIsLimitedToo) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = freshEmail("owner");
  const SignedIn owner = registerSeller(client, email, kPassword);
  const Json guess = {{"current_password", kWrongPassword}, {"new_password", "Duka-mpya-9"}};
  for (int attempt = 1; attempt <= 10; ++attempt) {
    ASSERT_EQ(request(client, "POST", "/me/change-password", guess, owner.token).status, 403)
        << attempt;
  }
  EXPECT_EQ(request(client, "POST", "/me/change-password", guess, owner.token).status, 429);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
