/*
 * Keeps sign-in sessions as rows of one SQLite table, auth_sessions. A row starts in the state the
 * caller of openSession picks; activatePendingSession moves it from pending to active, the two
 * revoke functions end it, and forgetExpiredSessions deletes it once its time is over. The lookups
 * by id return revoked and expired rows too, so the caller has to judge state and expiry. The
 * functions share no state but the database session passed in.
 */
#include "auth/session_store.h"

#include "store/clock.h"

namespace kovrin::backend::auth {
namespace {

// These words are stored in the table, and the SQL below spells them out again as literals, so a
// renamed state must change in both places and in stateFrom.
const char* stateName(SessionState state) {
  switch (state) {
    case SessionState::Pending:
      return "pending";
    case SessionState::Active:
      return "active";
    case SessionState::Revoked:
      break;
  }
  return "revoked";
}

// Any text other than the two known words reads as Revoked, so an unknown state in a row does not
// count as a live session.
SessionState stateFrom(const std::string& name) {
  if (name == "pending")
    return SessionState::Pending;
  if (name == "active")
    return SessionState::Active;
  return SessionState::Revoked;
}

const char* originName(SessionOrigin origin) {
  switch (origin) {
    case SessionOrigin::Registration:
      return "registration";
    case SessionOrigin::Invitation:
      return "invitation";
    case SessionOrigin::Login:
      break;
  }
  return "login";
}

// The inverse of originName; unknown text falls back to Login.
SessionOrigin originFrom(const std::string& name) {
  if (name == "registration")
    return SessionOrigin::Registration;
  if (name == "invitation")
    return SessionOrigin::Invitation;
  return SessionOrigin::Login;
}

}  // namespace

void createSessionTables(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS auth_sessions (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    seller_id TEXT NOT NULL,
    staff_id TEXT,
    state TEXT NOT NULL,
    origin TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
  ))");
  // Serves the search for an account's pending sessions as well as the updates that select by
  // account_id alone, its first column.
  session.exec(
      "CREATE INDEX IF NOT EXISTS auth_sessions_account ON auth_sessions(account_id, state)");
}

SessionRecord openSession(Session& session, const Account& account, SessionState state,
                          SessionOrigin origin, std::int64_t now, std::int64_t lifetime) {
  SessionRecord record;
  record.id = randomToken(24);
  record.accountId = account.id;
  record.sellerId = account.sellerId;
  record.staffId = account.staffId;
  record.state = state;
  record.origin = origin;
  record.createdAt = now;
  // With now 1000 and a lifetime of 3600 the session expires at 4600.
  record.expiresAt = now + lifetime;
  auto insert = session.prepare(
      "INSERT INTO auth_sessions (id, account_id, seller_id, staff_id, state, origin, created_at, "
      "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, record.id)
      .bind(2, record.accountId)
      .bind(3, record.sellerId)
      .bind(4, record.staffId)
      .bind(5, stateName(state))
      .bind(6, originName(origin))
      .bind(7, record.createdAt)
      .bind(8, record.expiresAt);
  insert.run();
  return record;
}

std::optional<SessionRecord> findSession(Session& session, const std::string& id) {
  auto row = session.prepare(
      "SELECT id, account_id, seller_id, staff_id, state, origin, created_at, expires_at "
      "FROM auth_sessions WHERE id = ?");
  row.bind(1, id);
  if (!row.step()) {
    return std::nullopt;
  }
  SessionRecord record;
  record.id = row.text(0);
  record.accountId = row.text(1);
  record.sellerId = row.text(2);
  record.staffId = row.optionalText(3);
  record.state = stateFrom(row.text(4));
  record.origin = originFrom(row.text(5));
  record.createdAt = row.integer(6);
  record.expiresAt = row.integer(7);
  return record;
}

std::optional<SessionRecord> latestPendingSession(Session& session, const std::string& accountId,
                                                  std::int64_t since) {
  // The id is copied out and the inner block closed, so this statement is gone before findSession
  // prepares its own.
  std::string id;
  {
    // created_at counts whole seconds, so rowid decides between two sign-ins of the same second:
    // the later insert wins.
    auto row = session.prepare(
        "SELECT id FROM auth_sessions WHERE account_id = ? AND state = 'pending' "
        "AND created_at >= ? ORDER BY created_at DESC, rowid DESC LIMIT 1");
    row.bind(1, accountId).bind(2, since);
    if (!row.step()) {
      return std::nullopt;
    }
    id = row.text(0);
  }
  return findSession(session, id);
}

bool activatePendingSession(Session& session, const std::string& sessionId,
                            const std::string& accountId) {
  // The state test sits inside the UPDATE, so check and change are one step, and a second call for
  // the same session matches no row.
  auto update = session.prepare(
      "UPDATE auth_sessions SET state = 'active' "
      "WHERE id = ? AND account_id = ? AND state = 'pending'");
  update.bind(1, sessionId).bind(2, accountId);
  update.run();
  // Read directly after the update, before another statement can change the count.
  return session.changes() > 0;
}

void revokeSessions(Session& session, const std::string& accountId) {
  // Pending rows are included, so a sign-in still waiting for its code ends as well.
  auto update = session.prepare("UPDATE auth_sessions SET state = 'revoked' WHERE account_id = ?");
  update.bind(1, accountId);
  update.run();
}

void revokeOtherSessions(Session& session, const std::string& accountId,
                         const std::string& keptSessionId) {
  auto update = session.prepare(
      "UPDATE auth_sessions SET state = 'revoked' WHERE account_id = ? AND id <> ?");
  update.bind(1, accountId).bind(2, keptSessionId);
  update.run();
}

void forgetExpiredSessions(Session& session, std::int64_t now) {
  // The comparison is strict: a session expiring at 4600 is still kept when now is 4600 and goes
  // at 4601.
  auto remove = session.prepare("DELETE FROM auth_sessions WHERE expires_at < ?");
  remove.bind(1, now);
  remove.run();
}

}  // namespace kovrin::backend::auth
