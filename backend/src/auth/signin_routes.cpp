/*
 * Answers the HTTP requests that create a session or change a password, on top of the session,
 * code and attempt-limit functions. A login normally opens a pending session, which an e-mailed
 * code bound to that session then activates; registration needs a proven e-mail address first and
 * opens an active session at once. Handlers that test a secret count the attempt before testing it
 * and clear the count after success. Slow password work runs between database writes, so facts
 * read earlier are looked up again where the later write depends on them.
 */
#include <algorithm>
#include <array>

#include "auth/account_setup.h"
#include "auth/attempt_limits.h"
#include "auth/auth_context.h"
#include "auth/codes.h"
#include "auth/fields.h"
#include "auth/passwords.h"

// Registration, sign-in with password and e-mailed code, forgotten passwords and the
// signed-in person's own password change.
namespace kovrin::backend::auth {
namespace {

// How long a password sign-in waits for its code.
constexpr std::int64_t kLoginCodeWindow = 15 * 60;

// Accepted answers for category, sales_channels and experience_level. sellerFromRegistration
// refuses others with 400 and copies the accepted words unchanged into seller.extra.
constexpr std::array kCategories = {"fashion", "electronics", "beauty",  "food", "home",
                                    "health",  "art",         "digital", "other"};
constexpr std::array kChannels = {"online", "social", "inperson", "marketplace"};
constexpr std::array kExperience = {"starting", "selling", "switching"};

// Reads a required text and lets `valid` decide on it. `valid` is a plain function pointer, so a
// lambda passed here cannot capture anything. The same `missing` message answers both an absent
// value and an unknown one; only the detail text differs.
std::string choiceField(const Json& body, const std::string& field, const std::string& missing,
                        bool valid(const std::string&)) {
  const std::string value = requiredText(body, field, missing);
  if (!valid(value)) {
    throw HttpError(400, missing, "bad_request", field + ": \"" + value + "\" is not a choice");
  }
  return value;
}

// Like choiceField, but the test is length: one character is refused, two pass. The limit counts
// characters through characterCount, not the bytes of the string.
std::string nameField(const Json& body, const std::string& field, const std::string& missing) {
  const std::string value = requiredText(body, field, missing);
  if (characterCount(value) < 2) {
    throw HttpError(400, missing, "bad_request",
                    field + ": \"" + value + "\" needs at least 2 characters");
  }
  return value;
}

// Fields are checked in the order written and the first failure throws, so the client learns of
// one problem at a time. The e-mail comes from the caller, which has already checked that it is
// verified.
NewSeller sellerFromRegistration(const Json& body, const std::string& email) {
  NewSeller seller;
  seller.email = email;
  seller.firstName = nameField(body, "first_name", "First name is required");
  seller.lastName = nameField(body, "last_name", "Last name is required");
  seller.storeName = nameField(body, "store_name", "Store name is required");
  seller.country = nameField(body, "country", "Country is required");
  const std::string category =
      choiceField(body, "category", "Select a category",
                  [](const std::string& v) { return isOneOf(kCategories, v); });
  Json channels = Json::array();
  if (auto given = body.find("sales_channels"); given != body.end() && given->is_array()) {
    for (const auto& channel : *given) {
      // The type test must come first: get<std::string>() throws its own JSON error on a number or
      // an object, and the client would miss the message meant for it.
      if (!channel.is_string() || !isOneOf(kChannels, channel.get<std::string>())) {
        throw HttpError(400, "Select at least one channel", "bad_request",
                        "sales_channels: " + channel.dump() + " is not a channel");
      }
      // Repeated channels are dropped and the first position kept: online, social, online becomes
      // online, social.
      if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
        channels.push_back(channel);
      }
    }
  } else if (given != body.end() && !given->is_null()) {
    // Reached for a value that is neither a list nor null, such as a plain string. A missing or
    // null field goes on to the empty check below, as does an empty list.
    throw badRequest("sales_channels must be a list of channels");
  }
  if (channels.empty()) {
    throw HttpError(400, "Select at least one channel", "bad_request",
                    "sales_channels is required");
  }
  const std::string experience =
      choiceField(body, "experience_level", "Select your experience",
                  [](const std::string& v) { return isOneOf(kExperience, v); });
  seller.extra = {
      {"category", category}, {"sales_channels", channels}, {"experience_level", experience}};
  return seller;
}

// Both parts come from the request at hand, so counting an attempt and clearing it later must use
// the same source value; the handlers build it once and reuse it.
AttemptSource attemptSource(const RequestContext& context, const std::string& email) {
  // The peer's own address: a forwarded-for header is the client's word and would let it
  // choose its own key.
  return {email, context.request.remote_addr};
}

// Counts a guess at a secret before it is checked; a locked account or address is answered
// 429 with the wait, in seconds, in Retry-After.
void admitOrRefuse(const AuthContext& auth, Session& session, RequestContext& context,
                   AttemptKind kind, const AttemptSource& source) {
  // A positive result is the number of seconds to wait; zero means the attempt was admitted and
  // counted.
  const std::int64_t locked = admitAttempt(session, kind, source, auth.now());
  if (locked > 0) {
    context.response.set_header("Retry-After", std::to_string(locked));
    throw tooManyAttempts(locked);
  }
}

Json signInAnswer(AuthContext& auth, Session& session, const Account& account,
                  const std::string& token) {
  Json answer = {{"token", token}, {"seller", auth.sellerProfile(session, account.sellerId)}};
  if (account.staffId) {
    // A staff member whose record is not found gets a null "staff" entry; an owner's answer has no
    // such key at all.
    answer["staff"] =
        auth.staffRecord(session, account.sellerId, *account.staffId).value_or(Json());
  }
  return answer;
}

void registerCodeRoutes(Api& api, const AuthContextPtr& auth) {
  api.post("/auth/send-verification-code", Access::publicRoute(),
           [auth](RequestContext& context) -> Answer {
             const std::string email = emailField(context.body(), "email");
             auth->services.db.write([&](Session& session) {
               // The code is issued whether or not the address has an account, because /auth/login
               // also accepts the resulting proof for a known address.
               const std::string code = issueCode(session, auth->signingKey, email,
                                                  CodePurpose::SignUp, "", auth->now());
               auth->sendAfterCommit(codeMessage(email, CodePurpose::SignUp, code));
             });
             return Json{{"success", true}, {"message", "Verification code sent to " + email}};
           });

  api.post("/auth/verify-email", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
    const std::string email = emailField(context.body(), "email");
    const std::string code = requiredText(context.body(), "code", "Invalid verification code");
    const AttemptSource source = attemptSource(context, email);
    const CodeCheck check = auth->services.db.write([&](Session& session) {
      // Must stay ahead of checkCode: a locked source is turned away by the exception before its
      // code is looked at.
      admitOrRefuse(*auth, session, context, AttemptKind::SignUpCode, source);
      const CodeCheck result =
          checkCode(session, auth->signingKey, email, CodePurpose::SignUp, code, "", auth->now());
      if (result == CodeCheck::Accepted) {
        attemptSucceeded(session, AttemptKind::SignUpCode, source);
        // Records when the address was proven. /auth/register and /auth/login look for this proof
        // through emailVerifiedSince and use it up.
        markEmailVerified(session, email, auth->now());
      }
      return result;
    });
    // The refusal is thrown after the write has returned normally, so the counted guess does not
    // depend on how a write treats an exception. The other code checks follow the same pattern.
    if (check != CodeCheck::Accepted) {
      throw codeRefusal(check);
    }
    return Json{{"success", true}, {"verified", true}, {"email", email}};
  });

  api.post(
      "/auth/send-login-code", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
        const std::string email = emailField(context.body(), "email");
        auth->services.db.write([&](Session& session) {
          // Unknown addresses, and accounts with no password sign-in waiting, get the same
          // answer and no e-mail. The code is for the newest waiting sign-in only, so that it
          // cannot finish a sign-in somebody else started with the same password.
          const auto account = findAccountByEmail(session, email);
          // The window reaches back 900 seconds: at time 10000 a sign-in opened at 9100 still
          // counts, one opened at 9099 does not.
          const auto pending =
              account ? latestPendingSession(session, account->id, auth->now() - kLoginCodeWindow)
                      : std::nullopt;
          if (pending) {
            // The session id goes in as the code's subject, which ties the code to this one
            // sign-in; verify-login-code reads it back with codeSubject.
            const std::string code = issueCode(session, auth->signingKey, email, CodePurpose::Login,
                                               pending->id, auth->now());
            auth->sendAfterCommit(codeMessage(email, CodePurpose::Login, code));
          }
        });
        return Json{{"success", true}, {"message", "Verification code sent to " + email}};
      });

  api.post(
      "/auth/verify-login-code", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
        const std::string email = emailField(context.body(), "email");
        const std::string code = requiredText(context.body(), "code", "Invalid verification code");
        const AttemptSource source = attemptSource(context, email);
        const CodeCheck check = auth->services.db.write([&](Session& session) {
          admitOrRefuse(*auth, session, context, AttemptKind::LoginCode, source);
          const auto account = findAccountByEmail(session, email);
          // The client sends only e-mail and code, so the session to activate is taken from the
          // code's own subject and not from whichever sign-in is newest now.
          const std::string sessionId =
              codeSubject(session, email, CodePurpose::Login).value_or("");
          CodeCheck result = checkCode(session, auth->signingKey, email, CodePurpose::Login, code,
                                       sessionId, auth->now());
          // Activation is tried only when the code was right and the account exists.
          // activatePendingSession then also demands that the session belongs to this account and
          // is still pending.
          if (result == CodeCheck::Accepted &&
              !(account && activatePendingSession(session, sessionId, account->id))) {
            // The sign-in it was for has ended meanwhile (a reset password, an expiry).
            result = CodeCheck::Invalid;
          }
          // Accepted at this point implies that account holds a value, since the test above turned
          // every other case into Invalid; that is why it can be dereferenced here.
          if (result == CodeCheck::Accepted) {
            attemptSucceeded(session, AttemptKind::LoginCode, source);
            auth->noteSignIn(session, *account);
          }
          return result;
        });
        if (check != CodeCheck::Accepted) {
          throw codeRefusal(check);
        }
        // No token is returned: the one /auth/login handed out belongs to the session just
        // activated.
        return Json{{"success", true}, {"verified", true}};
      });
}

void registerPasswordRoutes(Api& api, const AuthContextPtr& auth) {
  api.post("/auth/forgot-password", Access::publicRoute(),
           [auth](RequestContext& context) -> Answer {
             const std::string email = emailField(context.body(), "email");
             auth->services.db.write([&](Session& session) {
               // The answer is the same for unknown addresses, so it tells nobody who has an
               // account.
               if (findAccountByEmail(session, email)) {
                 const std::string code = issueCode(session, auth->signingKey, email,
                                                    CodePurpose::PasswordReset, "", auth->now());
                 auth->sendAfterCommit(codeMessage(email, CodePurpose::PasswordReset, code));
               }
             });
             return Json{
                 {"success", true},
                 {"message", "If an account exists for " + email + ", we sent it a reset code."}};
           });

  api.post(
      "/auth/reset-password", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
        const Json& body = context.body();
        const std::string email = emailField(body, "email");
        const std::string code = requiredText(body, "code", "Enter the reset code");
        const std::string password =
            passwordField(body, "new_password", "Password must be at least 8 characters");
        if (characterCount(password) < 8) {
          throw HttpError(400, "Password must be at least 8 characters", "weak_password",
                          "new_password");
        }
        // Hashing is slow by design, so it is done before the write begins and does not hold the
        // database meanwhile.
        const std::string hash = hashPassword(password, auth->services.config.passwordIterations);
        const AttemptSource source = attemptSource(context, email);
        const CodeCheck check = auth->services.db.write([&](Session& session) {
          admitOrRefuse(*auth, session, context, AttemptKind::ResetCode, source);
          const auto account = findAccountByEmail(session, email);
          CodeCheck result = checkCode(session, auth->signingKey, email, CodePurpose::PasswordReset,
                                       code, "", auth->now());
          // The account may be missing although the code is right. Turning that into Invalid gives
          // the usual refusal and keeps account-> below from touching an empty optional.
          if (result == CodeCheck::Accepted && !account) {
            result = CodeCheck::Invalid;
          }
          if (result == CodeCheck::Accepted) {
            attemptSucceeded(session, AttemptKind::ResetCode, source);
            // The new hash and the end of the old sessions belong to one write, so that neither
            // takes effect without the other.
            setAccountPassword(session, account->id, hash);
            // Whoever knew the old password loses the sessions it opened; the owner, who
            // proved the mailbox, is no longer held back by guesses at the old one.
            revokeSessions(session, account->id);
            // These calls take the e-mail without the peer address, unlike attemptSucceeded, which
            // gets the whole source.
            forgetAccountAttempts(session, AttemptKind::Password, email);
            forgetAccountAttempts(session, AttemptKind::LoginCode, email);
          }
          return result;
        });
        if (check != CodeCheck::Accepted) {
          throw codeRefusal(check);
        }
        return Json{{"success", true},
                    {"message", "Your password has been reset. Sign in with your new password."}};
      });

  // Changes the password in three database steps: read the caller's account, count the attempt,
  // then store the new hash and end other sessions. Both slow password operations run between the
  // last two steps, outside any write.
  api.post("/me/change-password", Access::signedIn(), [auth](RequestContext& context) -> Answer {
    const Json& body = context.body();
    const std::string current =
        passwordField(body, "current_password", "Enter your current password.");
    const std::string next =
        passwordField(body, "new_password", "New password must be at least 8 characters.");
    if (characterCount(next) < 8) {
      throw HttpError(400, "New password must be at least 8 characters.", "weak_password",
                      "new_password");
    }
    // Compares the two typed texts, so it needs no hashing, and it answers before an attempt is
    // counted.
    if (next == current) {
      throw HttpError(400, "New password must be different from the current one.", "bad_request",
                      "new_password");
    }
    const Account account = auth->services.db.read(
        [&](Session& session) { return auth->callerAccount(session, context); });
    // A stolen session must not become a way to guess the password it does not know.
    const AttemptSource source = attemptSource(context, account.email);
    // A write of its own, finished before the password is checked, so a wrong password thrown
    // below leaves the attempt counted. The kind is the one /auth/login uses, so guesses at both
    // places add up under the same e-mail and address.
    auth->services.db.write([&](Session& session) {
      admitOrRefuse(*auth, session, context, AttemptKind::Password, source);
    });
    if (!verifyPassword(current, account.passwordHash)) {
      throw HttpError(403, "Your current password is incorrect", "incorrect_password",
                      "current_password");
    }
    const std::string hash = hashPassword(next, auth->services.config.passwordIterations);
    auth->services.db.write([&](Session& session) {
      attemptSucceeded(session, AttemptKind::Password, source);
      setAccountPassword(session, account.id, hash);
      // Other devices signed in with the old password are signed out; this one stays.
      const auto own = auth->sessionOf(session, context);
      if (own) {
        revokeOtherSessions(session, account.id, own->id);
      } else {
        // With no session found for the caller there is no id to spare, so all of the account's
        // sessions end.
        revokeSessions(session, account.id);
      }
    });
    return Json{{"success", true}, {"message", "Your password has been changed."}};
  });
}

void registerAccountRoutes(Api& api, const AuthContextPtr& auth) {
  api.post("/auth/register", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
    const Json& body = context.body();
    const std::string email = emailField(body, "email");
    // Used twice, once before the slow work and once inside the final write. It asks for the time
    // on each call, so the second check measures the window from that later moment.
    auto verified = [&](Session& session) {
      return emailVerifiedSince(session, email, auth->now() - kVerifiedEmailWindow);
    };
    // Checked before anything else, so that only the owner of the address learns whether
    // it is registered.
    if (!auth->services.db.read(verified)) {
      throw HttpError(400, "Verify your email first", "email_not_verified",
                      "email: " + email + " has no verified code from the last hour");
    }
    const NewSeller seller = sellerFromRegistration(body, email);
    const std::string password = passwordField(body, "password", "Password is required");
    // A returned text is the rule the password breaks and goes to the client as the message; an
    // empty optional means it passed.
    if (auto failure = passwordRuleFailure(password, PasswordWording::Registration)) {
      throw HttpError(400, *failure, "weak_password", "password");
    }
    // An early look that answers 409 before any hashing is done for an address already taken.
    const bool known = auth->services.db.read(
        [&](Session& session) { return findAccountByEmail(session, email).has_value(); });
    if (known) {
      throw HttpError(409, "This email is already registered", "email_taken");
    }
    const std::string hash = hashPassword(password, auth->services.config.passwordIterations);
    Json answer = auth->services.db.write([&](Session& session) {
      // Hashing took time, and a parallel request may have used up the same proof. Of two
      // registrations for one address, the first forgets the verification in its write and the
      // second stops here.
      if (!verified(session)) {
        throw HttpError(400, "Verify your email first", "email_not_verified");
      }
      Json profile = createSellerWithHash(auth->services, session, seller, hash);
      // The proof is good for one registration; removing it in the same write as the new seller is
      // what makes the check above work.
      forgetEmailVerification(session, email);
      // Relies on createSellerWithHash having added the account for this e-mail earlier in the
      // same write; the optional is dereferenced without a test.
      const Account account = *findAccountByEmail(session, email);
      // The session is active from the start, as the owner of the address has already entered a
      // code.
      const std::string token = auth->openSessionToken(session, account, SessionState::Active,
                                                       SessionOrigin::Registration);
      return Json{{"token", token}, {"seller", profile}};
    });
    context.status(201);
    return answer;
  });

  api.post("/auth/login", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
    const Json& body = context.body();
    const std::string email = emailField(body, "email");
    const std::string password = passwordField(body, "password", "Password is required");
    // One refusal prepared for an unknown e-mail, a wrong password and an account that changed
    // meanwhile, so the answer does not tell them apart.
    const HttpError refused(401, "Invalid email or password", "invalid_credentials");
    const AttemptSource source = attemptSource(context, email);
    // The attempt is counted before the slow check, so parallel guesses cannot outrun it.
    const auto account = auth->services.db.write([&](Session& session) {
      admitOrRefuse(*auth, session, context, AttemptKind::Password, source);
      return findAccountByEmail(session, email);
    });
    if (!account) {
      // Spends password work at the configured iterations although there is nothing to compare, so
      // that a quick answer does not give away an unknown address.
      verifyAgainstNothing(password, auth->services.config.passwordIterations);
      throw refused;
    }
    if (!verifyPassword(password, account->passwordHash)) {
      throw refused;
    }
    // Kept apart from the next write, which can still refuse a suspended member: the password was
    // right, so the count is cleared whatever happens there.
    auth->services.db.write(
        [&](Session& session) { attemptSucceeded(session, AttemptKind::Password, source); });
    return auth->services.db.write([&](Session& session) {
      // Looked up afresh because the password check ran outside a write. A different id means the
      // address now belongs to another account than the one whose password was checked.
      const auto current = findAccountByEmail(session, email);
      if (!current || current->id != account->id) {
        throw refused;
      }
      if (current->staffId) {
        const auto staff = auth->staffRecord(session, current->sellerId, *current->staffId);
        if (!staff) {
          throw refused;
        }
        // Told only to somebody who knew the password. A record without a status counts as not
        // active.
        if (staff->value("status", "") != "active") {
          throw HttpError(403, "Your access to this store is suspended. Contact the store owner.",
                          "staff_suspended");
        }
      }
      // The registration wizard signs a known address in after proving it by code (within
      // the time it allows for registering); that proof stands in for the sign-in code, once.
      const bool proven = emailVerifiedSince(session, email, auth->now() - kVerifiedEmailWindow);
      if (proven) {
        forgetEmailVerification(session, email);
        // Noted here only when the sign-in is complete; without proof, verify-login-code does it
        // after the code is accepted.
        auth->noteSignIn(session, *current);
      }
      // With proof the session is active and verification_required is false. Without it the token
      // belongs to a pending session, and the client goes on with send-login-code and
      // verify-login-code.
      const std::string token = auth->openSessionToken(
          session, *current, proven ? SessionState::Active : SessionState::Pending,
          SessionOrigin::Login);
      Json answer = signInAnswer(*auth, session, *current, token);
      answer["verification_required"] = !proven;
      return answer;
    });
  });
}

}  // namespace

// The handlers capture `auth` by value, since they run long after this function and its reference
// parameter are gone.
void registerSignInRoutes(Api& api, const AuthContextPtr& auth) {
  registerCodeRoutes(api, auth);
  registerPasswordRoutes(api, auth);
  registerAccountRoutes(api, auth);
}

}  // namespace kovrin::backend::auth
