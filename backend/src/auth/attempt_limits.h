#pragma once

#include <cstdint>
#include <string>

#include "http/http_error.h"
#include "store/documents.h"

// Limits on guessing secrets: passwords and e-mailed codes. Failures are counted per
// account (the e-mail address, known or not, so that the answers tell nobody which
// addresses have accounts) and per client address; too many in a window lock the key for
// a while, longer at each lock. The counts live in the database: they are updated in the
// same transaction as the check they guard, every server thread sees them at once, and a
// restart does not wipe them.
namespace kovrin::backend::auth {

// What is being guessed; each has its own counts.
enum class AttemptKind { Password, LoginCode, ResetCode, SignUpCode };

struct AttemptPolicy {
  int accountFailures;       // failures of one account in a window that lock it
  int addressFailures;       // the same for one client address, which tries many accounts
  std::int64_t window;       // seconds
  std::int64_t firstLock;    // seconds; doubled at each further lock
  std::int64_t longestLock;  // seconds
};

AttemptPolicy attemptPolicy(AttemptKind kind);

// A key's counts; times in seconds since 1970.
struct AttemptRecord {
  int failures = 0;
  std::int64_t windowStart = 0;
  std::int64_t lockedUntil = 0;
  int locks = 0;  // locks so far: the next one lasts twice as long as the last
  std::int64_t lastFailureAt = 0;
};

// A key left alone this long (no failure, no lock) is forgotten, its lock length with it.
inline constexpr std::int64_t kAttemptMemory = 24 * 60 * 60;

// Seconds the key stays locked from `now`; 0 when it is open.
std::int64_t secondsLocked(const AttemptRecord& record, std::int64_t now);
// The record after one more failure, locked when it reaches `allowed` failures.
AttemptRecord afterFailure(AttemptRecord record, const AttemptPolicy& policy, int allowed,
                           std::int64_t now);
// The 429 answer for a key locked for `seconds` more.
HttpError tooManyAttempts(std::int64_t seconds);

// Who is guessing: the account's e-mail address and the client's network address.
struct AttemptSource {
  std::string account;
  std::string address;
};

void createAttemptTables(Session& session);

// Called before a secret is checked. When the account or the address is locked, answers
// how many seconds it stays so (and counts nothing). Otherwise counts the attempt as a
// failure in advance, so that parallel guesses cannot overtake the count while a slow
// password check runs, and answers 0; a right secret takes it back with attemptSucceeded.
std::int64_t admitAttempt(Session& session, AttemptKind kind, const AttemptSource& source,
                          std::int64_t now);
// The secret was right: the account's failures are forgiven, and the address gets back
// the failure counted in advance (its other failures stand, as they may be other accounts').
void attemptSucceeded(Session& session, AttemptKind kind, const AttemptSource& source);
// Forgets the account's failures of this kind (its password was just reset by code).
void forgetAccountAttempts(Session& session, AttemptKind kind, const std::string& account);

}  // namespace kovrin::backend::auth
