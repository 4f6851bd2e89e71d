#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/account_store.h"

namespace kovrin::backend::auth {

// A password sign-in stays pending until the e-mailed code is verified; only active
// sessions reach the store's data.
enum class SessionState { Pending, Active, Revoked };
// How the session began: registration and invitation sessions follow a code check of the
// e-mail, a login session asks for one.
enum class SessionOrigin { Login, Registration, Invitation };

struct SessionRecord {
  std::string id;
  std::string accountId;
  std::string sellerId;
  std::optional<std::string> staffId;
  SessionState state = SessionState::Pending;
  SessionOrigin origin = SessionOrigin::Login;
  std::int64_t createdAt = 0;  // seconds since 1970
  std::int64_t expiresAt = 0;
};

void createSessionTables(Session& session);

SessionRecord openSession(Session& session, const Account& account, SessionState state,
                          SessionOrigin origin, std::int64_t now, std::int64_t lifetime);
std::optional<SessionRecord> findSession(Session& session, const std::string& id);
// The account's newest password sign-in opened at or after `since` that still waits for
// its code.
std::optional<SessionRecord> latestPendingSession(Session& session, const std::string& accountId,
                                                  std::int64_t since);
// Activates one pending session of the account; false when it is not pending (any more).
bool activatePendingSession(Session& session, const std::string& sessionId,
                            const std::string& accountId);
// Ends every session of the account (a removed staff member, a reset password).
void revokeSessions(Session& session, const std::string& accountId);
// Ends the account's sessions but the one given (the one that changed the password).
void revokeOtherSessions(Session& session, const std::string& accountId,
                         const std::string& keptSessionId);
// Drops sessions that expired before `now`; they can never be used again.
void forgetExpiredSessions(Session& session, std::int64_t now);

}  // namespace kovrin::backend::auth
