/*
 * Ties accounts, session records and signed tokens together. Signing in stores a session record
 * and then signs a token that names it; on a request the token is verified with the same key and
 * the record is looked up again, so a token counts for no more than the record behind it. The
 * signing key therefore has to be loaded before a token is made or read. Other helpers fetch
 * profiles and staff records for the routes and hold e-mails back until a commit.
 */
#include "auth/auth_context.h"

#include <cstdlib>

#include "auth/crypto.h"
#include "auth/tokens.h"

namespace kovrin::backend::auth {

std::int64_t AuthContext::now() const {
  return std::chrono::duration_cast<std::chrono::seconds>(services.clock.now().time_since_epoch())
      .count();
}

std::string AuthContext::nowIso() const {
  return isoTime(services.clock.now());
}

// The record is opened first, because the token carries its id and expiry; taking the expiry from
// the record makes both lapse at the same second.
std::string AuthContext::openSessionToken(Session& session, const Account& account,
                                          SessionState state, SessionOrigin origin) {
  const std::int64_t issuedAt = now();
  const std::int64_t lifetime = services.config.tokenLifetime.count();
  forgetExpiredSessions(session, issuedAt);
  const SessionRecord record = openSession(session, account, state, origin, issuedAt, lifetime);
  TokenClaims claims;
  claims.accountId = account.id;
  claims.sellerId = account.sellerId;
  claims.staffId = account.staffId;
  claims.sessionId = record.id;
  claims.issuedAt = issuedAt;
  claims.expiresAt = record.expiresAt;
  return signToken(claims, signingKey);
}

// Whatever follows the first run of blanks is the token: in "Bearer   abc" the first blank is at 6
// and the token starts at 9. A header without a blank, or with nothing after it, yields nothing.
std::optional<SessionRecord> AuthContext::sessionOf(Session& session,
                                                    const RequestContext& context) const {
  const std::string header = context.request.get_header_value("Authorization");
  const std::size_t space = header.find(' ');
  if (space == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t start = header.find_first_not_of(' ', space);
  if (start == std::string::npos) {
    return std::nullopt;
  }
  const std::string token = header.substr(start);
  const auto claims = verifyToken(token, signingKey, now());
  if (!claims) {
    return std::nullopt;
  }
  return findSession(session, claims->sessionId);
}

Account AuthContext::callerAccount(Session& session, const RequestContext& context) const {
  auto account = findAccountById(session, context.identity().accountId);
  if (!account) {
    throw unauthorized("Your session has expired. Please sign in again.");
  }
  return *account;
}

Json AuthContext::sellerProfile(Session& session, const std::string& sellerId) const {
  auto profile = services.documents.find(session, sellerId, "sellers", sellerId);
  if (!profile) {
    throw notFound("Store not found");
  }
  return *profile;
}

std::optional<Json> AuthContext::staffRecord(Session& session, const std::string& sellerId,
                                             const std::string& staffId) const {
  return services.documents.find(session, sellerId, "staff", staffId);
}

// An owner's account has no staff id, so nothing is written for it.
void AuthContext::noteSignIn(Session& session, const Account& account) {
  if (account.staffId) {
    services.documents.patch(session, account.sellerId, "staff", *account.staffId,
                             Json{{"last_login_at", nowIso()}});
  }
}

void AuthContext::sendAfterCommit(Mailbox::Message message) {
  // The closure keeps its own copy of the message, since the parameter is gone by the time it
  // runs, and is mutable so that the copy can be moved out. The mailbox is held by reference and
  // must still exist then.
  services.db.afterCommit(
      [&mailbox = services.mailbox, message]() mutable { mailbox.send(std::move(message)); });
}

void createSigningKeyTable(Session& session) {
  session.exec(
      "CREATE TABLE IF NOT EXISTS auth_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

std::string loadSigningKey(Session& session, const Config& config) {
  if (!config.jwtSecret.empty()) {
    return config.jwtSecret;
  }
  if (const char* fromEnvironment = std::getenv("KOVRIN_JWT_SECRET");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return fromEnvironment;
  }
  {
    auto row = session.prepare("SELECT value FROM auth_settings WHERE name = 'signing_key'");
    if (row.step()) {
      // A stored key that does not decode or is shorter than 32 bytes is passed over and
      // overwritten below; tokens signed with the earlier key then stop verifying.
      if (auto key = base64UrlDecode(row.text(0)); key && key->size() >= 32) {
        return *key;
      }
    }
  }
  const std::string key = randomBytes(32);
  auto store = session.prepare(
      "INSERT INTO auth_settings (name, value) VALUES ('signing_key', ?) "
      "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
  store.bind(1, base64UrlEncode(key));
  store.run();
  return key;
}

std::optional<Identity> authenticateToken(AuthContext& auth, const std::string& token) {
  // One reading of the clock judges both the token and its session record.
  const std::int64_t now = auth.now();
  const auto claims = verifyToken(token, auth.signingKey, now);
  if (!claims) {
    return std::nullopt;
  }
  return auth.services.db.read([&](Session& session) -> std::optional<Identity> {
    const auto record = findSession(session, claims->sessionId);
    // Account, store and staff member must match the record too, not just the session id. A record
    // that expires at second 1000 is already refused at 1000.
    if (!record || record->accountId != claims->accountId || record->sellerId != claims->sellerId ||
        record->staffId != claims->staffId || record->expiresAt <= now) {
      return std::nullopt;
    }
    // Thrown rather than returned as nothing, so that the client can tell an unfinished sign-in
    // from a bad token.
    if (record->state == SessionState::Pending) {
      throw HttpError(401, "Verify the code we e-mailed you to finish signing in",
                      "verification_required");
    }
    if (record->state != SessionState::Active) {
      return std::nullopt;
    }
    Identity identity{record->accountId, record->sellerId, record->staffId, {}};
    if (record->staffId) {
      // Read on every request, so that a changed permission or a suspension applies at once.
      const auto staff = auth.staffRecord(session, record->sellerId, *record->staffId);
      if (!staff || staff->value("status", "") != "active") {
        return std::nullopt;
      }
      // A missing or non-array list leaves the member without permissions; entries that are not
      // text are skipped. Owners never get here and keep an empty set.
      if (auto keys = staff->find("permissions"); keys != staff->end() && keys->is_array()) {
        for (const auto& key : *keys) {
          if (key.is_string()) {
            identity.permissions.insert(key.get<std::string>());
          }
        }
      }
    }
    return identity;
  });
}

}  // namespace kovrin::backend::auth
