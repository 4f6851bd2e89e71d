/*
 * Registers the routes that read and edit the store profile, and the two steps that change the
 * sign-in e-mail. An edit needs manage_settings and passes through profileEdit before it is
 * patched into the seller record; the e-mail change is for the owner alone. Its first step issues
 * a code for the new address, and the second must be sent the same address with that code before
 * the account and the seller record are changed together.
 */
#include "auth/account_store.h"
#include "auth/auth_context.h"
#include "auth/codes.h"
#include "auth/fields.h"
#include "auth/profile_edit.h"

// The store's profile (GET/PUT /sellers/me) and the owner's change of sign-in e-mail.
namespace kovrin::backend::auth {
namespace {

Json withSellerKey(Json profile) {
  // Screens take either the record itself or its `seller` member.
  Json answer = profile;
  // The copy above must be made first, because this move empties profile. An edit may send the
  // whole answer back, since profileEdit skips the "seller" key.
  answer["seller"] = std::move(profile);
  return answer;
}

}  // namespace

void registerSellerProfileRoutes(Api& api, const AuthContextPtr& auth) {
  api.get("/sellers/me", Access::signedIn(), [auth](RequestContext& context) -> Answer {
    return auth->services.db.read(
        [&](Session& session) { return auth->sellerProfile(session, context.sellerId()); });
  });

  api.put("/sellers/me", Access::needs("manage_settings"),
          [auth](RequestContext& context) -> Answer {
            const Json& body = context.body();
            return auth->services.db.write([&](Session& session) {
              auth->sellerProfile(session, context.sellerId());
              // Runs in the same write as the patch, so the slug is looked up in the session that
              // then stores it.
              const Json fields = profileEdit(session, context.sellerId(), body);
              auto updated = auth->services.documents.patch(session, context.sellerId(), "sellers",
                                                            context.sellerId(), fields);
              return withSellerKey(*updated);
            });
          });

  api.post("/sellers/me/change-email/send-code", Access::ownerOnly(),
           [auth](RequestContext& context) -> Answer {
             const std::string email = emailField(context.body(), "new_email");
             auth->services.db.write([&](Session& session) {
               const Account account = auth->callerAccount(session, context);
               // Tested before the lookup below, which would find the caller's own account and
               // answer 409 instead.
               if (account.email == email) {
                 throw HttpError(400, "New email must be different from your current one.",
                                 "bad_request", "new_email: " + email);
               }
               if (findAccountByEmail(session, email)) {
                 throw HttpError(409, "This email is already registered", "email_taken",
                                 "new_email: " + email);
               }
               // The code is tied to the new address, the purpose and the account; the verify
               // route passes the same three to checkCode.
               const std::string code =
                   issueCode(session, auth->signingKey, email, CodePurpose::ChangeEmail, account.id,
                             auth->now());
               auth->sendAfterCommit(codeMessage(email, CodePurpose::ChangeEmail, code));
             });
             return Json{{"success", true}, {"message", "Verification code sent to " + email}};
           });

  api.post("/sellers/me/change-email/verify", Access::ownerOnly(),
           [auth](RequestContext& context) -> Answer {
             const std::string email = emailField(context.body(), "new_email");
             const std::string code = requiredText(
                 context.body(), "code", "Enter the verification code sent to your new email.");
             Json profile;
             // A refused code is returned and not thrown, so the write ends normally instead of
             // being broken off by an exception. The refusal is thrown after it.
             const CodeCheck check = auth->services.db.write([&](Session& session) {
               const Account account = auth->callerAccount(session, context);
               // Looked up again, because another account may have taken the address since the
               // code was sent.
               if (findAccountByEmail(session, email)) {
                 throw HttpError(409, "This email is already registered", "email_taken",
                                 "new_email: " + email);
               }
               const CodeCheck result =
                   checkCode(session, auth->signingKey, email, CodePurpose::ChangeEmail, code,
                             account.id, auth->now());
               if (result != CodeCheck::Accepted) {
                 return result;
               }
               // The address is kept both in the account and in the seller record, so both change
               // within this one write.
               setAccountEmail(session, account.id, email);
               Json current = auth->sellerProfile(session, account.sellerId);
               Json change = {{"email", email}};
               // A contact address that was the sign-in address follows it.
               const std::string contact = current.value("business_email", "");
               // account was read before setAccountEmail and still holds the old address, which is
               // what the contact must be compared with. A different contact address is left
               // alone.
               if (contact.empty() || normalizeEmail(contact) == account.email) {
                 change["business_email"] = email;
               }
               profile = *auth->services.documents.patch(session, account.sellerId, "sellers",
                                                         account.sellerId, change);
               return result;
             });
             // Must come before the answer: profile is filled only when the code was accepted.
             if (check != CodeCheck::Accepted) {
               throw codeRefusal(check);
             }
             return withSellerKey(profile);
           });
}

}  // namespace kovrin::backend::auth
