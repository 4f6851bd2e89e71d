#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/services.h"
#include "auth/account_store.h"
#include "auth/session_store.h"
#include "http/api.h"

namespace kovrin::backend::auth {

// What the account routes share: the server's parts and the key that signs session tokens
// and code hashes (never printed, never answered).
struct AuthContext {
  Services& services;
  std::string signingKey;

  std::int64_t now() const;  // seconds since 1970
  std::string nowIso() const;

  // Opens a session for the account and returns its bearer token.
  std::string openSessionToken(Session& session, const Account& account, SessionState state,
                               SessionOrigin origin);
  // The session behind the request's bearer token; the authenticator has already accepted
  // it on signed-in routes.
  std::optional<SessionRecord> sessionOf(Session& session, const RequestContext& context) const;

  // The caller turned into a known account (its password hash included); 401 when gone.
  Account callerAccount(Session& session, const RequestContext& context) const;

  // The store's profile as GET /sellers/me answers it; 404 when there is none.
  Json sellerProfile(Session& session, const std::string& sellerId) const;
  std::optional<Json> staffRecord(Session& session, const std::string& sellerId,
                                  const std::string& staffId) const;
  // Stamps `last_login_at` on a staff member's record when it finishes signing in.
  void noteSignIn(Session& session, const Account& account);

  // The e-mail goes out once the transaction that made it has committed.
  void sendAfterCommit(Mailbox::Message message);
};

// The signing key: the configured one, else KOVRIN_JWT_SECRET, else 32 random bytes made
// once and kept in the database so that tokens outlive a restart.
std::string loadSigningKey(Session& session, const Config& config);
void createSigningKeyTable(Session& session);

// The turn of a bearer token into the caller: a valid signature, an unexpired token and a
// session that is active; for staff, a member who is still active, with the permissions of
// the record as it is now. A password sign-in whose code is not yet verified is refused
// with its own 401.
std::optional<Identity> authenticateToken(AuthContext& auth, const std::string& token);

using AuthContextPtr = std::shared_ptr<AuthContext>;
void registerSignInRoutes(Api& api, const AuthContextPtr& auth);
void registerSellerProfileRoutes(Api& api, const AuthContextPtr& auth);
void registerPayoutRoutes(Api& api, const AuthContextPtr& auth);
void registerStaffRoutes(Api& api, const AuthContextPtr& auth);
void registerInvitationRoutes(Api& api, const AuthContextPtr& auth);
void registerSearchRoutes(Api& api, const AuthContextPtr& auth);

}  // namespace kovrin::backend::auth
