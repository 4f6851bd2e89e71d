/*
 * Shows an invitation to whoever holds its link and turns it into a staff account with an open
 * session. Both routes are public: the token in the path, looked up by its hash, names the
 * invitation. Accepting also needs a recent proof of the invited address, recorded beforehand. The
 * conditions are tested once before the slow password hashing and again in the write that creates
 * the account.
 */
#include "auth/account_setup.h"
#include "auth/auth_context.h"
#include "auth/codes.h"
#include "auth/fields.h"
#include "auth/invitation_store.h"
#include "auth/passwords.h"

// The invited person's side of an invitation: what the link shows, and accepting it.
namespace kovrin::backend::auth {
namespace {

// A token that matches no stored hash gives not found, whatever is wrong with it.
Invitation invitationFor(Session& session, const std::string& token) {
  auto invitation = findInvitationByToken(session, invitationTokenHash(token));
  if (!invitation) {
    throw notFound("Invitation not found or the link is invalid.");
  }
  return *invitation;
}

}  // namespace

void registerInvitationRoutes(Api& api, const AuthContextPtr& auth) {
  api.get("/invites/{token}", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
    return auth->services.db.read([&](Session& session) {
      const Invitation invitation = invitationFor(session, context.param("token"));
      const Json store = auth->sellerProfile(session, invitation.sellerId);
      Json logo = store.value("logo", Json());
      // Accepted, revoked and expired invitations are shown too, not refused. An overdue one can
      // read pending with expired true, so a reader needs both fields.
      return Json{{"status", invitation.state},
                  {"expired", invitation.expiresAt <= auth->now()},
                  {"email", invitation.email},
                  {"store_name", store.value("store_name", "")},
                  {"store_logo", {{"url", logo.is_object() ? logo.value("url", Json()) : Json()}}},
                  {"role", invitation.role},
                  {"permissions", invitation.permissions},
                  {"expires_at", invitationJson(invitation)["expires_at"]}};
    });
  });

  api.post(
      "/invites/{token}/accept", Access::publicRoute(), [auth](RequestContext& context) -> Answer {
        const Json& body = context.body();
        const std::string token = context.param("token");
        // Run first in a read and then in the write. The state is tested before the expiry, so an
        // accepted link says so even after its date.
        const auto usable = [&](Session& session) {
          const Invitation invitation = invitationFor(session, token);
          if (invitation.state == "accepted") {
            throw HttpError(409,
                            "This invitation has already been accepted. Sign in with your "
                            "credentials to continue.",
                            "invitation_accepted");
          }
          if (invitation.state != "pending") {
            throw HttpError(410, "This invitation is no longer valid.", "invitation_revoked");
          }
          if (invitation.expiresAt <= auth->now()) {
            throw HttpError(410,
                            "This invitation has expired. Ask the store owner to send a new one.",
                            "invitation_expired");
          }
          if (!emailVerifiedSince(session, invitation.email, auth->now() - kVerifiedEmailWindow)) {
            throw HttpError(
                400, "Verify your email first", "email_not_verified",
                "email: " + invitation.email + " has no verified code from the last hour");
          }
          return invitation;
        };
        // Refuses a dead link before the fields are read and the password is hashed.
        auth->services.db.read(usable);
        NewStaff staff;
        staff.firstName = requiredText(body, "first_name", "First and last name are required");
        staff.lastName = requiredText(body, "last_name", "First and last name are required");
        staff.password = passwordField(body, "password", "Password must be at least 8 characters");
        if (auto failure = passwordRuleFailure(staff.password, PasswordWording::Invitation)) {
          throw HttpError(400, *failure, "weak_password", "password");
        }
        // Hashing is slow by design, so it is done before the write transaction opens.
        const std::string hash =
            hashPassword(staff.password, auth->services.config.passwordIterations);
        Json answer = auth->services.db.write([&](Session& session) {
          // Checked again inside the transaction: two accepts of one link make one account.
          const Invitation invitation = usable(session);
          // Store, address, role and permissions come from the invitation, never from the request,
          // so the invited person cannot choose them.
          staff.sellerId = invitation.sellerId;
          staff.email = invitation.email;
          staff.role = invitation.role;
          staff.permissions = invitation.permissions;
          Json record = createStaffWithHash(auth->services, session, staff, hash);
          // This state makes a second accept fail with 409, and dropping the proof below means it
          // cannot serve for another registration or invitation.
          setInvitationState(session, invitation.id, "accepted");
          forgetEmailVerification(session, invitation.email);
          const Account account = *findAccountByEmail(session, invitation.email);
          const std::string sessionToken = auth->openSessionToken(
              session, account, SessionState::Active, SessionOrigin::Invitation);
          auth->noteSignIn(session, account);
          // Read again after the sign-in is noted; the record from the creation stands in if none
          // is found.
          record = auth->staffRecord(session, account.sellerId, *account.staffId).value_or(record);
          return Json{{"token", sessionToken},
                      {"staff", record},
                      {"seller", auth->sellerProfile(session, account.sellerId)}};
        });
        context.status(201);
        return answer;
      });
}

}  // namespace kovrin::backend::auth
