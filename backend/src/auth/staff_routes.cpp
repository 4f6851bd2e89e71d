/*
 * Serves the routes through which a store runs its team: a member's own profile, the member list,
 * invitations, and changes to or removal of a member. Handlers do their database work inside one
 * db.read or db.write callback, scoped by context.sellerId(), and answer with JSON. Changing or
 * removing a member goes through staffMember, which loads the record and compares its permissions
 * with the caller's; inviting and resending make the same comparison on the invitation's
 * permissions. An invitation token is handed to the database as a hash, while the token itself
 * goes into the mailed link and the answer.
 */
#include <cctype>

#include "auth/auth_context.h"
#include "auth/fields.h"
#include "auth/invitation_store.h"
#include "auth/roles.h"

// The store's team: members, their roles and permissions, invitations, and a member's own
// profile.
namespace kovrin::backend::auth {
namespace {

// Capitalises the first letter for use in mail text, so "custom" becomes "Custom"; an empty role
// comes back unchanged. The cast to unsigned char is needed because std::toupper is undefined for
// negative char values.
std::string roleLabel(std::string role) {
  if (!role.empty()) {
    role[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(role[0])));
  }
  return role;
}

// Missing permissions, or a value that is not an array, give an empty list, and entries that are
// not strings are skipped: ["a", 3, "b"] yields a and b.
std::vector<std::string> keysOf(const Json& record) {
  std::vector<std::string> keys;
  if (auto found = record.find("permissions"); found != record.end() && found->is_array()) {
    for (const auto& key : *found) {
      if (key.is_string()) {
        keys.push_back(key.get<std::string>());
      }
    }
  }
  return keys;
}

Json withStaffKey(Json record) {
  // Screens take either the record itself or its `staff` member.
  Json answer = record;
  // The copy above has to come first, because the record is moved from here. {"_id": "7"} becomes
  // {"_id": "7", "staff": {"_id": "7"}}.
  answer["staff"] = std::move(record);
  return answer;
}

// E-mails the link of the invitation's token (once the change commits); returns the link.
std::string mailInvitation(AuthContext& auth, const Invitation& invitation, const Json& store,
                           const std::string& token) {
  const std::string link = auth.services.config.consoleUrl + "/invite/" + token;
  // The fallback texts here and in the body apply only when the key is absent; an empty name is
  // used as it stands.
  const std::string storeName = store.value("store_name", "a store");
  Mailbox::Message message;
  message.channel = "email";
  message.to = invitation.email;
  message.subject = "You're invited to join " + storeName + " on Kovrin";
  message.body = store.value("first_name", "The store owner") + " has invited you to help run " +
                 storeName + " on Kovrin as " + roleLabel(invitation.role) +
                 ".\n\nAccept the invitation and create your account here:\n\n    " + link +
                 "\n\nThe link works for 7 days. If you were not expecting this invitation, you "
                 "can ignore this email.\n\nThe Kovrin team";
  auth.sendAfterCommit(std::move(message));
  return link;
}

// Loads the member named in the path from the caller's store, or throws not found. It works on the
// session it is given, so the check and the change that follows it belong to the same write.
Json staffMember(AuthContext& auth, Session& session, const RequestContext& context) {
  auto record = auth.staffRecord(session, context.sellerId(), context.param("id"));
  if (!record) {
    throw notFound("Staff member not found");
  }
  // A member with more rights than the caller is out of the caller's reach.
  requireCanGrant(context.identity(), keysOf(*record));
  return *record;
}

void registerOwnProfile(Api& api, const AuthContextPtr& auth) {
  // Shared by both handlers below, which keep their own copies of it and of auth because they run
  // after this function has returned.
  auto ownRecord = [auth](Session& session, const RequestContext& context) {
    const Identity& caller = context.identity();
    // Owners are turned away before staffId is dereferenced below, since that value is there for
    // staff members only.
    if (caller.isOwner()) {
      throw forbidden("Only staff members have a staff profile; the owner edits the store profile");
    }
    auto record = auth->staffRecord(session, caller.sellerId, *caller.staffId);
    if (!record) {
      throw notFound("Staff member not found");
    }
    return *record;
  };

  api.get("/staff/me", Access::signedIn(), [auth, ownRecord](RequestContext& context) -> Answer {
    return auth->services.db.read(
        [&](Session& session) { return withStaffKey(ownRecord(session, context)); });
  });

  // Only the names, phone and avatar are copied from the body into the patch, so a role, status or
  // permissions sent here have no effect and members cannot change their own rights through this
  // route.
  api.put("/staff/me", Access::signedIn(), [auth, ownRecord](RequestContext& context) -> Answer {
    const Json& body = context.body();
    Json fields = Json::object();
    // A name is checked only when its key is sent: a body with just last_name leaves first_name
    // out of the patch.
    for (const char* name : {"first_name", "last_name"}) {
      if (body.contains(name)) {
        fields[name] = requiredText(body, name, "First and last name are required");
      }
    }
    if (auto phone = optionalText(body, "phone")) {
      fields["phone"] = *phone;
    }
    // Looking the key up tells a missing avatar, which stays out of the patch, from an explicit
    // null, which is written into it.
    if (auto avatar = body.find("avatar"); avatar != body.end()) {
      if (!avatar->is_null() &&
          !(avatar->is_object() && avatar->value("url", Json("")).is_string())) {
        throw badRequest("avatar must be an image object with a url, or null");
      }
      fields["avatar"] = *avatar;
    }
    return auth->services.db.write([&](Session& session) {
      const Json record = ownRecord(session, context);
      return withStaffKey(*auth->services.documents.patch(session, context.sellerId(), "staff",
                                                          record["_id"], fields));
    });
  });
}

void registerTeam(Api& api, const AuthContextPtr& auth) {
  const Access manageStaff = Access::needs("manage_staff");

  api.get("/staff", manageStaff, [auth](RequestContext& context) -> Answer {
    return auth->services.db.read([&](Session& session) {
      // One page of up to 1000 members, oldest first by created_at; the answer carries no paging
      // values.
      ListQuery query;
      query.sortField = "created_at";
      query.descending = false;
      query.limit = 1000;
      const ListPage members =
          auth->services.documents.list(session, context.sellerId(), "staff", query);
      Json invitations = Json::array();
      for (const auto& invitation : pendingInvitations(session, context.sellerId())) {
        invitations.push_back(invitationJson(invitation));
      }
      return Json{{"staff", members.items}, {"invitations", invitations}};
    });
  });

  api.post("/staff/invite", manageStaff, [auth](RequestContext& context) -> Answer {
    const Json& body = context.body();
    // Called for its check and message alone; the address that is used comes from emailField on
    // the next line.
    requiredText(body, "email", "Email is required");
    const std::string email = emailField(body, "email");
    const StaffAccess access = staffAccessFrom(body);
    // Callers can invite only within the rights they may grant, and this is settled before the
    // write begins.
    requireCanGrant(context.identity(), access.permissions);
    Json answer = auth->services.db.write([&](Session& session) {
      // The lookup takes no seller id, so an address registered with a different store is refused
      // with 409 as well.
      if (findAccountByEmail(session, email)) {
        throw HttpError(409, "This email is already registered", "email_taken",
                        "email: " + email + " already signs in to Kovrin");
      }
      const Json store = auth->sellerProfile(session, context.sellerId());
      // Earlier pending invitations to this address are revoked before the new one is inserted. In
      // the reverse order the new invitation would be pending too and would be revoked with them.
      revokePendingInvitations(session, context.sellerId(), email);
      Invitation invitation;
      invitation.id = newObjectId();
      invitation.sellerId = context.sellerId();
      invitation.email = email;
      invitation.role = access.role;
      invitation.permissions = access.permissions;
      invitation.state = "pending";
      invitation.expiresAt = auth->now() + kInvitationLifetime;
      invitation.createdAt = auth->nowIso();
      const std::string token = randomToken(32);
      // The row gets only the hash, so the link cannot be rebuilt from it later; that is why
      // resending has to make a new token.
      insertInvitation(session, invitation, invitationTokenHash(token));
      const std::string link = mailInvitation(*auth, invitation, store, token);
      return Json{{"invite_link", link}, {"invitation", invitationJson(invitation)}};
    });
    context.status(201);
    return answer;
  });

  api.del("/staff/invitations/{id}", manageStaff, [auth](RequestContext& context) -> Answer {
    auth->services.db.write([&](Session& session) {
      auto invitation = findInvitation(session, context.sellerId(), context.param("id"));
      // Only a pending invitation can be revoked. Repeating the request finds the state "revoked"
      // and answers not found, as does an invitation that was accepted.
      if (!invitation || invitation->state != "pending") {
        throw notFound("Invitation not found");
      }
      setInvitationState(session, invitation->id, "revoked");
    });
    return Json{{"success", true}, {"_id", context.param("id")}};
  });

  api.post("/staff/invitations/{id}/resend", manageStaff,
           [auth](RequestContext& context) -> Answer {
             return auth->services.db.write([&](Session& session) {
               auto invitation = findInvitation(session, context.sellerId(), context.param("id"));
               // A revoked invitation is treated as absent, and one in a state other than pending
               // is a conflict. The expiry is not tested, so an invitation that has lapsed but is
               // still marked pending can be renewed here.
               if (!invitation || invitation->state == "revoked") {
                 throw notFound("Invitation not found");
               }
               if (invitation->state != "pending") {
                 throw conflict("This invitation has already been accepted");
               }
               // The stored permissions are compared again because the caller who resends may hold
               // fewer rights than the one who sent the invitation.
               requireCanGrant(context.identity(), invitation->permissions);
               // Set on the loaded copy, so the expiry written by renewInvitation and the one in
               // the answer are the same.
               invitation->expiresAt = auth->now() + kInvitationLifetime;
               const Json store = auth->sellerProfile(session, context.sellerId());
               // A new token: the link sent before stops working.
               const std::string token = randomToken(32);
               renewInvitation(session, invitation->id, invitationTokenHash(token),
                               invitation->expiresAt);
               const std::string link = mailInvitation(*auth, *invitation, store, token);
               return Json{{"invite_link", link}, {"invitation", invitationJson(*invitation)}};
             });
           });

  api.put("/staff/{id}", manageStaff, [auth](RequestContext& context) -> Answer {
    const Json& body = context.body();
    return auth->services.db.write([&](Session& session) {
      // The member's present rights are checked here and the wanted ones further down, so the
      // caller must be able to grant both.
      const Json record = staffMember(*auth, session, context);
      Json fields = Json::object();
      if (body.contains("role") || body.contains("permissions")) {
        // When only permissions are sent, the stored role is filled in, or "custom" if the record
        // has none, so staffAccessFrom has a role to work with. When only a role is sent, the
        // stored permissions are not added.
        Json wanted = body;
        if (!wanted.contains("role")) {
          wanted["role"] = record.value("role", "custom");
        }
        const StaffAccess access = staffAccessFrom(wanted);
        requireCanGrant(context.identity(), access.permissions);
        fields["role"] = access.role;
        fields["permissions"] = access.permissions;
      }
      if (auto status = optionalText(body, "status")) {
        if (*status != "active" && *status != "suspended") {
          throw HttpError(400, "Unknown status \"" + *status + "\"", "bad_request",
                          "status: active or suspended");
        }
        fields["status"] = *status;
      }
      return withStaffKey(*auth->services.documents.patch(session, context.sellerId(), "staff",
                                                          record["_id"], fields));
    });
  });

  api.del("/staff/{id}", manageStaff, [auth](RequestContext& context) -> Answer {
    auth->services.db.write([&](Session& session) {
      const Json record = staffMember(*auth, session, context);
      const std::string id = record["_id"];
      // The account is looked up by the staff record's own id. That lookup takes no seller, so the
      // comparison keeps an account of a different store untouched; a member without an account
      // loses just the record.
      if (auto account = findAccountById(session, id);
          account && account->sellerId == context.sellerId()) {
        // The member's open sessions end with the account: its tokens stop working now.
        revokeSessions(session, account->id);
        deleteAccount(session, account->id);
      }
      auth->services.documents.remove(session, context.sellerId(), "staff", id);
    });
    return Json{{"success", true}, {"_id", context.param("id")}};
  });
}

}  // namespace

void registerStaffRoutes(Api& api, const AuthContextPtr& auth) {
  // /staff/me before /staff/{id}: the first pattern that matches takes the request.
  registerOwnProfile(api, auth);
  registerTeam(api, auth);
}

}  // namespace kovrin::backend::auth
