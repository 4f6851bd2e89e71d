/*
 * Counts guesses at a secret in the auth_attempts table and turns too many of them into locks that
 * grow. A caller asks admitAttempt first, checks the secret only on a 0, and reports a right one
 * with attemptSucceeded; a wrong one needs no call, as it is already counted. The lock arithmetic
 * in secondsLocked and afterFailure works on plain records with the time passed in, while the
 * small helpers move records to and from the table. Nothing here opens a transaction: the caller's
 * session has to hold one around load and store.
 */
#include "auth/attempt_limits.h"

#include <algorithm>

namespace kovrin::backend::auth {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;

// These names are stored as part of the primary key, so changing one cuts the existing counts and
// locks off from their kind.
const char* kindName(AttemptKind kind) {
  switch (kind) {
    case AttemptKind::Password:
      return "password";
    case AttemptKind::LoginCode:
      return "login_code";
    case AttemptKind::ResetCode:
      return "reset_code";
    case AttemptKind::SignUpCode:
      break;
  }
  return "signup_code";
}

// The scope keeps an account and an address apart even if their texts were equal.
constexpr const char* kAccountScope = "account";
constexpr const char* kAddressScope = "address";

AttemptRecord loadRecord(Session& session, AttemptKind kind, const char* scope,
                         const std::string& subject) {
  auto row = session.prepare(
      "SELECT failures, window_start, locked_until, locks, last_failure_at FROM auth_attempts "
      "WHERE kind = ? AND scope = ? AND subject = ?");
  row.bind(1, kindName(kind)).bind(2, scope).bind(3, subject);
  // Without a row the record stays all zeros, which reads as open, with no failures and no earlier
  // locks.
  AttemptRecord record;
  if (row.step()) {
    record.failures = static_cast<int>(row.integer(0));
    record.windowStart = row.integer(1);
    record.lockedUntil = row.integer(2);
    record.locks = static_cast<int>(row.integer(3));
    record.lastFailureAt = row.integer(4);
  }
  return record;
}

void storeRecord(Session& session, AttemptKind kind, const char* scope, const std::string& subject,
                 const AttemptRecord& record) {
  auto upsert = session.prepare(
      "INSERT INTO auth_attempts (kind, scope, subject, failures, window_start, locked_until, "
      "locks, last_failure_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (kind, scope, subject) DO UPDATE SET failures = excluded.failures, "
      "window_start = excluded.window_start, locked_until = excluded.locked_until, "
      "locks = excluded.locks, last_failure_at = excluded.last_failure_at");
  upsert.bind(1, kindName(kind))
      .bind(2, scope)
      .bind(3, subject)
      .bind(4, record.failures)
      .bind(5, record.windowStart)
      .bind(6, record.lockedUntil)
      .bind(7, record.locks)
      .bind(8, record.lastFailureAt);
  upsert.run();
}

void deleteRecord(Session& session, AttemptKind kind, const char* scope,
                  const std::string& subject) {
  auto remove =
      session.prepare("DELETE FROM auth_attempts WHERE kind = ? AND scope = ? AND subject = ?");
  remove.bind(1, kindName(kind)).bind(2, scope).bind(3, subject);
  remove.run();
}

}  // namespace

AttemptPolicy attemptPolicy(AttemptKind kind) {
  // Two codes' worth of wrong guesses (each code takes five) before an account locks, so
  // a mistyped code and a fresh one never lock anyone out. A client address tries many
  // accounts and shares one address with every tab of the shop, so it gets more room.
  // Reset and sign-up codes are the only secret of their step: their locks may grow to a
  // day, which keeps a six-digit code out of reach however often it is re-sent.
  switch (kind) {
    case AttemptKind::Password:
    case AttemptKind::LoginCode:
      // In the order of AttemptPolicy: 10 failures for an account, 50 for an address, a window of
      // 900 s, a first lock of 60 s, and locks of at most 3600 s.
      return {10, 50, 15 * kMinute, kMinute, kHour};
    case AttemptKind::ResetCode:
    case AttemptKind::SignUpCode:
      break;
  }
  return {10, 50, 15 * kMinute, kMinute, 24 * kHour};
}

std::int64_t secondsLocked(const AttemptRecord& record, std::int64_t now) {
  return std::max<std::int64_t>(0, record.lockedUntil - now);
}

// Works on a copy and leaves storing to the caller. With the password policy the tenth failure in
// a window locks an account for 60 s, the next lock lasts 120 s, then 240 s; the seventh would be
// 60 << 6 = 3840 s and is cut to 3600 s.
AttemptRecord afterFailure(AttemptRecord record, const AttemptPolicy& policy, int allowed,
                           std::int64_t now) {
  // Both times must be a day old, so a long lock is not forgotten while it runs or soon after it
  // ends.
  if (record.lastFailureAt + kAttemptMemory <= now && record.lockedUntil + kAttemptMemory <= now) {
    record = AttemptRecord{};
  }
  // The window is fixed at its first failure and does not slide: one begun at 1000 with 900 s
  // still counts a failure at 1899, while one at 1900 starts afresh.
  if (record.failures == 0 || record.windowStart + policy.window <= now) {
    record.failures = 0;
    record.windowStart = now;
  }
  record.failures += 1;
  record.lastFailureAt = now;
  if (record.failures >= allowed) {
    // Doubling from the first lock; the shift stops well before it could overflow.
    const std::int64_t length =
        record.locks >= 30 ? policy.longestLock
                           : std::min(policy.longestLock, policy.firstLock << record.locks);
    record.lockedUntil = now + length;
    record.locks += 1;
    // After the lock the key gets its full allowance again; only locks remembers the past, and it
    // makes the next lock longer.
    record.failures = 0;
    record.windowStart = now;
  }
  return record;
}

HttpError tooManyAttempts(std::int64_t seconds) {
  // Rounds up, so that nobody is told to come back too early: 60 s gives 1 minute, 61 s gives 2.
  const std::int64_t minutes = std::max<std::int64_t>(1, (seconds + 59) / 60);
  return HttpError(429,
                   "Too many attempts. Try again in " + std::to_string(minutes) +
                       (minutes == 1 ? " minute." : " minutes."),
                   "too_many_attempts", "retry after " + std::to_string(seconds) + " s");
}

void createAttemptTables(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS auth_attempts (
    kind TEXT NOT NULL,
    scope TEXT NOT NULL,
    subject TEXT NOT NULL,
    failures INTEGER NOT NULL,
    window_start INTEGER NOT NULL,
    locked_until INTEGER NOT NULL,
    locks INTEGER NOT NULL,
    last_failure_at INTEGER NOT NULL,
    PRIMARY KEY (kind, scope, subject)
  ))");
}

std::int64_t admitAttempt(Session& session, AttemptKind kind, const AttemptSource& source,
                          std::int64_t now) {
  // Keys nobody has failed on for a day are of no use; they go as new failures come.
  auto purge =
      session.prepare("DELETE FROM auth_attempts WHERE last_failure_at < ? AND locked_until < ?");
  purge.bind(1, now - kAttemptMemory).bind(2, now - kAttemptMemory);
  purge.run();

  const AttemptPolicy policy = attemptPolicy(kind);
  const AttemptRecord account = loadRecord(session, kind, kAccountScope, source.account);
  const AttemptRecord address = loadRecord(session, kind, kAddressScope, source.address);
  const std::int64_t locked = std::max(secondsLocked(account, now), secondsLocked(address, now));
  // Returns before anything is stored, so trying again during a lock does not lengthen it.
  if (locked > 0) {
    return locked;
  }
  // The attempt that reaches the limit is still admitted: its record is stored as locked, but the
  // answer is 0 and the lock meets the next one.
  storeRecord(session, kind, kAccountScope, source.account,
              afterFailure(account, policy, policy.accountFailures, now));
  storeRecord(session, kind, kAddressScope, source.address,
              afterFailure(address, policy, policy.addressFailures, now));
  return 0;
}

// Deleting the account's row also drops its lock history, so its next lock starts from the
// shortest length again.
void attemptSucceeded(Session& session, AttemptKind kind, const AttemptSource& source) {
  deleteRecord(session, kind, kAccountScope, source.account);
  // MAX keeps the count at 0 when a lock has just reset it; an address without a row is left
  // without one.
  auto refund = session.prepare(
      "UPDATE auth_attempts SET failures = MAX(failures - 1, 0) "
      "WHERE kind = ? AND scope = ? AND subject = ?");
  refund.bind(1, kindName(kind)).bind(2, kAddressScope).bind(3, source.address);
  refund.run();
}

// The address keeps its own count, since that may come from guesses at other accounts.
void forgetAccountAttempts(Session& session, AttemptKind kind, const std::string& account) {
  deleteRecord(session, kind, kAccountScope, account);
}

}  // namespace kovrin::backend::auth
