/*
 * Issues six-digit codes, checks them and remembers which addresses were lately proved by one.
 * issueCode keeps at most one row per address and purpose; checkCode deletes that row on success
 * or raises its attempt count, and codeRefusal turns its other results into an answer. Accepting a
 * code leaves no proof behind by itself: the caller records it with markEmailVerified, which
 * emailVerifiedSince and forgetEmailVerification then work on. Everything runs on the caller's
 * session, and nothing here commits.
 */
#include "auth/codes.h"

#include "auth/attempt_limits.h"
#include "auth/crypto.h"

namespace kovrin::backend::auth {
namespace {

// These names are stored in the purpose column and go into the hash, so changing one makes the
// codes already sent under it unusable. ChangeEmail leaves the switch so that the function ends in
// a return on every path.
const char* purposeName(CodePurpose purpose) {
  switch (purpose) {
    case CodePurpose::SignUp:
      return "signup";
    case CodePurpose::Login:
      return "login";
    case CodePurpose::PasswordReset:
      return "password_reset";
    case CodePurpose::ChangeEmail:
      break;
  }
  return "change_email";
}

// The purpose and address are hashed with the digits, so the same digits issued for another
// purpose or address give another hash. The key matters because six digits have only a million
// values, few enough to try them all against a plain digest.
std::string codeHash(std::string_view key, const std::string& email, CodePurpose purpose,
                     const std::string& code) {
  return toHex(hmacSha256(key, std::string(purposeName(purpose)) + "\n" + email + "\n" + code));
}

}  // namespace

void createCodeTables(Session& session) {
  // The limits on guessing codes (and passwords) keep their counts beside the codes.
  createAttemptTables(session);
  session.exec(R"(CREATE TABLE IF NOT EXISTS auth_codes (
    email TEXT NOT NULL,
    purpose TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    subject TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (email, purpose)
  ))");
  session.exec(R"(CREATE TABLE IF NOT EXISTS auth_verified_emails (
    email TEXT PRIMARY KEY,
    verified_at INTEGER NOT NULL
  ))");
}

std::string issueCode(Session& session, std::string_view key, const std::string& email,
                      CodePurpose purpose, const std::string& subject, std::int64_t now) {
  // Codes and proofs a day past use are of no use to anyone; they go as new ones come.
  auto purge = session.prepare("DELETE FROM auth_codes WHERE expires_at < ?");
  // Times are in seconds. Expired rows stay for a day so that checkCode can still answer Expired;
  // once purged, the same code is merely Invalid.
  purge.bind(1, now - 24 * 60 * 60);
  purge.run();
  auto purgeProofs = session.prepare("DELETE FROM auth_verified_emails WHERE verified_at < ?");
  purgeProofs.bind(1, now - 24 * 60 * 60);
  purgeProofs.run();
  const std::string code = randomDigits(6);
  auto upsert = session.prepare(
      "INSERT INTO auth_codes (email, purpose, code_hash, subject, expires_at, attempts) "
      "VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT (email, purpose) DO UPDATE SET "
      "code_hash = excluded.code_hash, subject = excluded.subject, "
      "expires_at = excluded.expires_at, attempts = 0");
  // With now = 1000 the code expires at 1600: checkCode takes it at 1599 and refuses it at 1600.
  upsert.bind(1, email)
      .bind(2, purposeName(purpose))
      .bind(3, codeHash(key, email, purpose, code))
      .bind(4, subject)
      .bind(5, now + kCodeLifetimeSeconds);
  upsert.run();
  return code;
}

CodeCheck checkCode(Session& session, std::string_view key, const std::string& email,
                    CodePurpose purpose, const std::string& code, const std::string& subject,
                    std::int64_t now) {
  std::string storedHash;
  std::string storedSubject;
  std::int64_t expiresAt = 0;
  std::int64_t attempts = 0;
  {
    auto row = session.prepare(
        "SELECT code_hash, subject, expires_at, attempts FROM auth_codes "
        "WHERE email = ? AND purpose = ?");
    row.bind(1, email).bind(2, purposeName(purpose));
    if (!row.step()) {
      return CodeCheck::Invalid;
    }
    storedHash = row.text(0);
    storedSubject = row.text(1);
    expiresAt = row.integer(2);
    attempts = row.integer(3);
  }
  // Tested before the expiry and the code itself, so a used-up row refuses even the right digits
  // and still reports TooManyAttempts after it has expired.
  if (attempts >= kCodeAttempts) {
    return CodeCheck::TooManyAttempts;
  }
  if (expiresAt <= now) {
    return CodeCheck::Expired;
  }
  // A right code with another subject counts as a wrong one and costs an attempt.
  const bool right = constantTimeEquals(codeHash(key, email, purpose, code), storedHash) &&
                     constantTimeEquals(subject, storedSubject);
  if (right) {
    // Removing the row makes a code work once; repeating it finds nothing and gives Invalid.
    auto remove = session.prepare("DELETE FROM auth_codes WHERE email = ? AND purpose = ?");
    remove.bind(1, email).bind(2, purposeName(purpose));
    remove.run();
    return CodeCheck::Accepted;
  }
  auto count = session.prepare(
      "UPDATE auth_codes SET attempts = attempts + 1 WHERE email = ? AND purpose = ?");
  count.bind(1, email).bind(2, purposeName(purpose));
  count.run();
  // attempts still holds the count read before the update: 3 gives Invalid, while 4 makes this the
  // fifth miss and gives TooManyAttempts.
  return attempts + 1 >= kCodeAttempts ? CodeCheck::TooManyAttempts : CodeCheck::Invalid;
}

// Looks at neither expiry nor attempts, so a subject found here does not mean the code still
// works; checkCode decides that.
std::optional<std::string> codeSubject(Session& session, const std::string& email,
                                       CodePurpose purpose) {
  auto row = session.prepare("SELECT subject FROM auth_codes WHERE email = ? AND purpose = ?");
  row.bind(1, email).bind(2, purposeName(purpose));
  if (!row.step()) {
    return std::nullopt;
  }
  return row.text(0);
}

HttpError codeRefusal(CodeCheck check) {
  switch (check) {
    case CodeCheck::Expired:
      return HttpError(400, "This code has expired. Request a new one.", "code_expired");
    case CodeCheck::TooManyAttempts:
      return HttpError(400, "Too many attempts. Request a new code.", "code_attempts_exceeded");
    // Accepted falls in with Invalid, so callers must test for success before asking for a
    // refusal.
    case CodeCheck::Accepted:
    case CodeCheck::Invalid:
      break;
  }
  return HttpError(400, "Invalid verification code", "invalid_code");
}

Mailbox::Message codeMessage(const std::string& email, CodePurpose purpose,
                             const std::string& code) {
  Mailbox::Message message;
  message.channel = "email";
  message.to = email;
  message.code = code;
  // The ten minutes are written out here and must change together with kCodeLifetimeSeconds.
  const std::string expiry =
      "\n\nThe code expires in 10 minutes. If you did not ask for it, you can ignore this "
      "email; nothing changes on your account.\n\nThe Kovrin team";
  switch (purpose) {
    case CodePurpose::SignUp:
      message.subject = code + " is your Kovrin verification code";
      message.body = "Welcome to Kovrin!\n\nEnter this code to verify your email address:\n\n    " +
                     code + expiry;
      break;
    case CodePurpose::Login:
      message.subject = code + " is your Kovrin sign-in code";
      message.body =
          "Someone (hopefully you) is signing in to Kovrin with this email address.\n\n"
          "Enter this code to finish signing in:\n\n    " +
          code + expiry;
      break;
    case CodePurpose::PasswordReset:
      message.subject = "Reset your Kovrin password";
      message.body =
          "We received a request to reset the password of your Kovrin account.\n\n"
          "Enter this reset code to choose a new password:\n\n    " +
          code + expiry;
      break;
    case CodePurpose::ChangeEmail:
      message.subject = "Confirm your new Kovrin email address";
      message.body =
          "You asked to use this address to sign in to Kovrin.\n\n"
          "Enter this code to confirm the change:\n\n    " +
          code + expiry;
      break;
  }
  return message;
}

void markEmailVerified(Session& session, const std::string& email, std::int64_t now) {
  auto upsert = session.prepare(
      "INSERT INTO auth_verified_emails (email, verified_at) VALUES (?, ?) "
      "ON CONFLICT (email) DO UPDATE SET verified_at = excluded.verified_at");
  upsert.bind(1, email).bind(2, now);
  upsert.run();
}

bool emailVerifiedSince(Session& session, const std::string& email, std::int64_t since) {
  auto row = session.prepare("SELECT verified_at FROM auth_verified_emails WHERE email = ?");
  row.bind(1, email);
  // The bound is inclusive: a proof from exactly that second still counts. An address with no row
  // gives false before a column is read.
  return row.step() && row.integer(0) >= since;
}

void forgetEmailVerification(Session& session, const std::string& email) {
  auto remove = session.prepare("DELETE FROM auth_verified_emails WHERE email = ?");
  remove.bind(1, email);
  remove.run();
}

}  // namespace kovrin::backend::auth
