/*
 * Keeps staff invitations in one table and turns its rows into Invitation values and those into
 * JSON. A caller hashes the link's token with invitationTokenHash, then saves the hash through
 * insertInvitation or renewInvitation; an opened link is hashed the same way and looked up with
 * findInvitationByToken. The three lookups share one SELECT and one row reader. Nothing here
 * compares expiresAt with the clock or limits which state may follow which, so those decisions
 * belong to the caller.
 */
#include "auth/invitation_store.h"

#include <chrono>

#include "auth/crypto.h"
#include "store/clock.h"

namespace kovrin::backend::auth {
namespace {

// The column order is tied to the indexes in readInvitation, so change both together. The trailing
// space lets each query append its WHERE. token_hash is left out, so it does not travel in an
// Invitation.
constexpr const char* kColumns =
    "SELECT id, seller_id, email, role, permissions, state, expires_at, created_at "
    "FROM auth_invitations ";

Invitation readInvitation(const Statement& row) {
  Invitation invitation;
  invitation.id = row.text(0);
  invitation.sellerId = row.text(1);
  invitation.email = row.text(2);
  invitation.role = row.text(3);
  // The last argument turns off exceptions: broken JSON gives a discarded value that is not an
  // array, and the invitation ends up with no permissions. Entries that are not text are skipped,
  // so ["a", 3] yields just "a".
  const Json keys = Json::parse(row.text(4), nullptr, false);
  if (keys.is_array()) {
    for (const auto& key : keys) {
      if (key.is_string()) {
        invitation.permissions.push_back(key.get<std::string>());
      }
    }
  }
  invitation.state = row.text(5);
  invitation.expiresAt = row.integer(6);
  invitation.createdAt = row.text(7);
  return invitation;
}

}  // namespace

// Can run on a database that already has the table, because both statements use IF NOT EXISTS. For
// the same reason, a column added here does not reach an existing table.
void createInvitationTables(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS auth_invitations (
    id TEXT PRIMARY KEY,
    seller_id TEXT NOT NULL,
    email TEXT NOT NULL,
    role TEXT NOT NULL,
    permissions TEXT NOT NULL,
    token_hash TEXT NOT NULL UNIQUE,
    state TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    created_at TEXT NOT NULL
  ))");
  session.exec(
      "CREATE INDEX IF NOT EXISTS auth_invitations_seller ON auth_invitations(seller_id, state)");
}

// No salt goes in: equal tokens must give equal hashes, or the lookup by token_hash would find
// nothing.
std::string invitationTokenHash(const std::string& token) {
  return toHex(sha256(token));
}

// The primary key and the unique token_hash rule out a second row with the same id or token.
// Permissions are stored as JSON text; an empty list becomes "[]", which satisfies NOT NULL.
void insertInvitation(Session& session, const Invitation& invitation,
                      const std::string& tokenHash) {
  auto insert = session.prepare(
      "INSERT INTO auth_invitations (id, seller_id, email, role, permissions, token_hash, state, "
      "expires_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, invitation.id)
      .bind(2, invitation.sellerId)
      .bind(3, invitation.email)
      .bind(4, invitation.role)
      .bind(5, Json(invitation.permissions).dump())
      .bind(6, tokenHash)
      .bind(7, invitation.state)
      .bind(8, invitation.expiresAt)
      .bind(9, invitation.createdAt);
  insert.run();
}

// Both store and id must match, so an id belonging to another store gives nothing.
std::optional<Invitation> findInvitation(Session& session, const std::string& sellerId,
                                         const std::string& id) {
  auto row = session.prepare(std::string(kColumns) + "WHERE seller_id = ? AND id = ?");
  row.bind(1, sellerId).bind(2, id);
  if (!row.step()) {
    return std::nullopt;
  }
  return readInvitation(row);
}

// Takes the hash, not the token from the link. Accepted, revoked and expired invitations are found
// too, so check state and expiresAt before using the result.
std::optional<Invitation> findInvitationByToken(Session& session, const std::string& tokenHash) {
  auto row = session.prepare(std::string(kColumns) + "WHERE token_hash = ?");
  row.bind(1, tokenHash);
  if (!row.step()) {
    return std::nullopt;
  }
  return readInvitation(row);
}

std::vector<Invitation> pendingInvitations(Session& session, const std::string& sellerId) {
  // Expired invitations stay in this list as long as their state is 'pending'. The id settles the
  // order of rows with equal created_at.
  auto row = session.prepare(std::string(kColumns) +
                             "WHERE seller_id = ? AND state = 'pending' ORDER BY created_at, id");
  row.bind(1, sellerId);
  std::vector<Invitation> out;
  while (row.step()) {
    out.push_back(readInvitation(row));
  }
  return out;
}

// Overwrites whatever state was there; an unknown id changes no row.
void setInvitationState(Session& session, const std::string& id, const std::string& state) {
  auto update = session.prepare("UPDATE auth_invitations SET state = ? WHERE id = ?");
  update.bind(1, state).bind(2, id);
  update.run();
}

void renewInvitation(Session& session, const std::string& id, const std::string& tokenHash,
                     std::int64_t expiresAt) {
  // State and created_at stay as they are, so renewing a revoked invitation does not make it
  // pending again.
  auto update =
      session.prepare("UPDATE auth_invitations SET token_hash = ?, expires_at = ? WHERE id = ?");
  update.bind(1, tokenHash).bind(2, expiresAt).bind(3, id);
  update.run();
}

// Call this before insertInvitation for the new invitation; afterwards it would revoke the new
// pending row as well. Accepted rows are left alone.
void revokePendingInvitations(Session& session, const std::string& sellerId,
                              const std::string& email) {
  auto update = session.prepare(
      "UPDATE auth_invitations SET state = 'revoked' "
      "WHERE seller_id = ? AND email = ? AND state = 'pending'");
  update.bind(1, sellerId).bind(2, email);
  update.run();
}

// The state goes out as "status" and the id as "_id"; the store id is left out. expiresAt is a
// count of seconds and has to become a time point for isoTime, while createdAt is already text.
Json invitationJson(const Invitation& invitation) {
  return {
      {"_id", invitation.id},
      {"email", invitation.email},
      {"role", invitation.role},
      {"permissions", invitation.permissions},
      {"status", invitation.state},
      {"expires_at",
       isoTime(std::chrono::system_clock::time_point(std::chrono::seconds(invitation.expiresAt)))},
      {"created_at", invitation.createdAt}};
}

}  // namespace kovrin::backend::auth
