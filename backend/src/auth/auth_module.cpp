/*
 * Wires up the account code for the server: one function creates the tables, the other builds the
 * shared context, installs the authenticator and registers the routes. The tables must exist
 * first, since loading the signing key may read and write one.
 */
#include "app/routes.h"
#include "auth/auth_context.h"
#include "auth/codes.h"
#include "auth/invitation_store.h"

namespace kovrin::backend {

void createAuthTables(Session& session) {
  auth::createSigningKeyTable(session);
  auth::createAccountTables(session);
  auth::createSessionTables(session);
  auth::createCodeTables(session);
  auth::createInvitationTables(session);
}

void registerAuthRoutes(Api& api, Services& services) {
  auto context = std::make_shared<auth::AuthContext>(auth::AuthContext{services, {}});
  // A write transaction, because a first start may have to store a new key.
  context->signingKey = services.db.write(
      [&](Session& session) { return auth::loadSigningKey(session, services.config); });
  api.setAuthenticator(
      [context](const std::string& token) { return auth::authenticateToken(*context, token); });
  auth::registerSignInRoutes(api, context);
  auth::registerSellerProfileRoutes(api, context);
  auth::registerPayoutRoutes(api, context);
  auth::registerStaffRoutes(api, context);
  auth::registerInvitationRoutes(api, context);
  auth::registerSearchRoutes(api, context);
}

}  // namespace kovrin::backend
