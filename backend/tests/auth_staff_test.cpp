// Staff members: what each role reaches, changes that apply to open sessions at once,
// and invitation links through their states.
#include <gtest/gtest.h>

#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

// Body shared by two tests as a permission probe. The same body gets 403 without the right and 201
// once the member holds manage_settings, so a refusal cannot come from the body itself.
const Json kVoucher = {{"code", "KARIBU10"}, {"type", "percentage"}, {"value", 1000}};

TEST(AuthStaff, AStaffMemberReachesOnlyWhatItsRoleAllows) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"));
  const std::string email = freshEmail("cashier");
  // No password is passed here, yet the later signIn uses a literal one. That literal has to match
  // the password inviteStaff sets for the member, or the second sign-in breaks.
  const SignedIn cashier = inviteStaff(client, owner.token, email);
  EXPECT_EQ(cashier.staff["role"], "staff");
  // Json arrays compare element by element, so the order of the permissions is part of this
  // expectation, not just their presence.
  EXPECT_EQ(cashier.staff["permissions"],
            Json({"manage_orders", "manage_inventory", "view_customers"}));
  EXPECT_EQ(cashier.staff["status"], "active");
  EXPECT_EQ(cashier.seller["_id"], owner.seller["_id"]);

  struct Case {
    const char* method;
    const char* path;
    Json body;
    int status;
  };
  // The rows run in this order on one cashier session: three allowed calls, then six refused ones.
  // The PUT row writes a name that is read back after the loop, so dropping it breaks that check.
  // GET /sellers/me is allowed while PUT on the same path is refused, which separates reading the
  // store from changing it.
  const std::vector<Case> cases = {
      {"GET", "/sellers/me", nullptr, 200},
      {"GET", "/staff/me", nullptr, 200},
      {"PUT", "/staff/me", {{"first_name", "Otieno"}, {"last_name", "Odhiambo"}}, 200},
      {"POST", "/sellers/me/change-email/send-code", {{"new_email", freshEmail("x")}}, 403},
      {"POST", "/vouchers", kVoucher, 403},
      {"PUT", "/sellers/me", {{"store_name", "Taken over"}}, 403},
      {"GET", "/staff", nullptr, 403},
      {"POST", "/staff/invite", {{"email", freshEmail("y")}, {"role", "staff"}}, 403},
      {"GET", "/sellers/me/payout-settings", nullptr, 403},
  };
  for (const auto& c : cases) {
    JsonAnswer answer = request(client, c.method, c.path, c.body, cashier.token);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path << ": " << answer.raw;
    // A refusal must also explain itself: the body needs an "error" key, whatever its text.
    if (c.status == 403) {
      EXPECT_TRUE(answer.body.contains("error")) << c.path;
    }
  }
  // Reading the name back shows that the PUT row really stored it, which its status 200 alone
  // would not prove.
  JsonAnswer me = request(client, "GET", "/staff/me", nullptr, cashier.token);
  EXPECT_EQ(me.body["last_name"], "Odhiambo");
  // This test never passes "Wanjiku"; the value depends on the name registerSeller signs the owner
  // up with.
  EXPECT_EQ(request(client, "GET", "/sellers/me", nullptr, owner.token).body["first_name"],
            "Wanjiku")
      << "a staff member's profile edit touched the owner's";

  // Signing in again follows the same code flow and stamps the last sign-in.
  const SignedIn again = signIn(client, email, "Counter-pass-7");
  // The same _id means that the second sign-in found the existing member and did not create
  // another.
  EXPECT_EQ(again.staff["_id"], cashier.staff["_id"]);
  JsonAnswer team = request(client, "GET", "/staff", nullptr, owner.token);
  // An ASSERT, because the next line indexes element 0. The size of 1 also shows that the owner is
  // not counted among the staff.
  ASSERT_EQ(team.body["staff"].size(), 1u);
  EXPECT_TRUE(team.body["staff"][0]["last_login_at"].is_string());
}

// Keeps one cashier token for the whole test. The owner changes the member, and the effect is then
// read through that old token with no new sign-in, so a server that fixed rights at sign-in time
// would fail here.
TEST(AuthStaff, RoleChangesSuspensionAndRemovalApplyToOpenSessionsAtOnce) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"));
  const std::string email = freshEmail("cashier");
  const SignedIn cashier = inviteStaff(client, owner.token, email);
  const std::string member = "/staff/" + cashier.staff["_id"].get<std::string>();

  // The baseline: with the "staff" role the voucher is refused, so the 201 further down can be put
  // down to the change of role.
  EXPECT_EQ(request(client, "POST", "/vouchers", kVoucher, cashier.token).status, 403);
  JsonAnswer promoted =
      request(client, "PUT", member, {{"role", "custom"}, {"permissions", {"manage_settings"}}},
              owner.token);
  ASSERT_EQ(promoted.status, 200) << promoted.raw;
  // The new list replaces the old one. The three permissions that come with "staff" are gone, and
  // just manage_settings is left.
  EXPECT_EQ(promoted.body["permissions"], Json({"manage_settings"}));
  EXPECT_EQ(request(client, "POST", "/vouchers", kVoucher, cashier.token).status, 201);

  // An unknown permission is refused with 400, and the error must name the offending word so that
  // the owner can tell which entry was wrong.
  JsonAnswer unknown =
      request(client, "PUT", member, {{"role", "custom"}, {"permissions", {"manage_everything"}}},
              owner.token);
  EXPECT_EQ(unknown.status, 400);
  EXPECT_NE(unknown.body["error"].get<std::string>().find("manage_everything"), std::string::npos);

  // Suspension shows up differently on the two paths: the open session gets 401, while a login
  // with the right password gets 403. After removal that same login gets 401, as the account is no
  // longer there.
  ASSERT_EQ(request(client, "PUT", member, {{"status", "suspended"}}, owner.token).status, 200);
  EXPECT_EQ(request(client, "GET", "/staff/me", nullptr, cashier.token).status, 401);
  EXPECT_EQ(
      request(client, "POST", "/auth/login", {{"email", email}, {"password", "Counter-pass-7"}})
          .status,
      403);
  // Reactivating brings the old token back to 200 without a new sign-in, so suspension blocks the
  // session but does not destroy it.
  ASSERT_EQ(request(client, "PUT", member, {{"status", "active"}}, owner.token).status, 200);
  EXPECT_EQ(request(client, "GET", "/staff/me", nullptr, cashier.token).status, 200);

  ASSERT_EQ(request(client, "DELETE", member, nullptr, owner.token).status, 200);
  EXPECT_EQ(request(client, "GET", "/staff/me", nullptr, cashier.token).status, 401);
  EXPECT_EQ(
      request(client, "POST", "/auth/login", {{"email", email}, {"password", "Counter-pass-7"}})
          .status,
      401);
  EXPECT_TRUE(request(client, "GET", "/staff", nullptr, owner.token).body["staff"].empty());
  // Deleting twice is not silently accepted: the member is already gone, so the second call finds
  // nothing and gets 404.
  EXPECT_EQ(request(client, "DELETE", member, nullptr, owner.token).status, 404);
}

// The manager holds manage_staff and manage_orders. It may therefore invite people, but just with
// rights from its own set: "admin" fails, while a custom role with manage_orders passes.
TEST(AuthStaff, AStaffManagerCannotHandOutRightsItLacks) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"));
  const SignedIn manager = inviteStaff(client, owner.token, freshEmail("team.lead"), "custom",
                                       {"manage_staff", "manage_orders"});
  JsonAnswer admin = request(client, "POST", "/staff/invite",
                             {{"email", freshEmail("a")}, {"role", "admin"}}, manager.token);
  EXPECT_EQ(admin.status, 403);
  // The message shows which check refused the call. It names manage_inventory, a right the manager
  // lacks, and not manage_staff, so the route itself was open and the role being handed out was
  // the problem.
  EXPECT_EQ(admin.body["message"], "Missing permission: manage_inventory");
  JsonAnswer within =
      request(client, "POST", "/staff/invite",
              {{"email", freshEmail("b")}, {"role", "custom"}, {"permissions", {"manage_orders"}}},
              manager.token);
  EXPECT_EQ(within.status, 201) << within.raw;
  // The path holds the manager's own _id, so this covers raising one's own role through the update
  // route instead of through an invitation.
  JsonAnswer self = request(client, "PUT", "/staff/" + manager.staff["_id"].get<std::string>(),
                            {{"role", "admin"}}, manager.token);
  EXPECT_EQ(self.status, 403);
}

TEST(AuthStaff, AnInvitationLinkGoesThroughItsStates) {
  BackendProcess server;
  auto client = server.client();
  // The store name is given explicitly because the invitation page and the accept answer are both
  // compared with it below.
  const SignedIn owner =
      registerSeller(client, freshEmail("owner"), "Till-pass-2026!", "Duka la Juma");
  const std::string email = freshEmail("new.hire");
  JsonAnswer invite =
      request(client, "POST", "/staff/invite",
              {{"email", email}, {"role", "manager"}, {"permissions", Json::array()}}, owner.token);
  ASSERT_EQ(invite.status, 201) << invite.raw;
  const std::string link = invite.body["invite_link"];
  // rfind with start position 0 can match at index 0 alone, so this is a "starts with" test. The
  // rest of the link is the token.
  EXPECT_EQ(link.rfind("http://127.0.0.1:4173/invite/", 0), 0u) << link;
  const std::string first = linkToken(link);

  // Called without a session: someone who has no account yet must be able to read the invitation,
  // with the token in the path as the key.
  JsonAnswer info = request(client, "GET", "/invites/" + first);
  ASSERT_EQ(info.status, 200) << info.raw;
  EXPECT_EQ(info.body["status"], "pending");
  EXPECT_EQ(info.body["expired"], false);
  // The server answers with the address in lower case, so the test lowers its own copy before
  // comparing.
  EXPECT_EQ(info.body["email"], lowerCase(email));
  EXPECT_EQ(info.body["store_name"], "Duka la Juma");
  EXPECT_EQ(info.body["role"], "manager");
  EXPECT_TRUE(info.body["store_logo"].is_object());
  JsonAnswer team = request(client, "GET", "/staff", nullptr, owner.token);
  ASSERT_EQ(team.body["invitations"].size(), 1u);
  // The invitation has two handles. This id serves the owner's routes and stays the same over
  // resends, while the link token serves the invited person and changes each time.
  const std::string id = team.body["invitations"][0]["_id"];
  EXPECT_TRUE(team.body["invitations"][0]["expires_at"].is_string());

  // A resent invitation has a new link; the old one stops working.
  JsonAnswer resent =
      request(client, "POST", "/staff/invitations/" + id + "/resend", nullptr, owner.token);
  ASSERT_EQ(resent.status, 200) << resent.raw;
  const std::string second = linkToken(resent.body["invite_link"]);
  EXPECT_NE(second, first);
  // A replaced token is unknown to the server and gets 404. Accepted and revoked tokens differ:
  // they still answer with their status.
  EXPECT_EQ(request(client, "GET", "/invites/" + first).status, 404);
  EXPECT_EQ(request(client, "GET", "/invites/" + second).body["status"], "pending");

  // The same body is used before verification, for the accepted call and for the repeat, so the
  // different answers come from the invitation's state and not from the input.
  const Json person = {
      {"first_name", "Juma"}, {"last_name", "Mwangi"}, {"password", "Counter-pass-7"}};
  JsonAnswer unproved = request(client, "POST", "/invites/" + second + "/accept", person);
  EXPECT_EQ(unproved.status, 400);
  EXPECT_EQ(unproved.body["error"], "Verify your email first");

  // The address proved, a resend (a new link) and the rules of the password screen.
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  // latestCode needs a code that has already been sent, so the send call has to come first. The
  // proof belongs to the address and not to the link: it is given before the third token exists
  // and still counts for it.
  request(client, "POST", "/auth/verify-email",
          {{"email", email}, {"code", latestCode(client, email)}});
  const std::string third = linkToken(
      request(client, "POST", "/staff/invitations/" + id + "/resend", nullptr, owner.token)
          .body["invite_link"]);
  EXPECT_EQ(request(client, "GET", "/invites/" + second).status, 404);
  // "countertop-7" has lower-case letters, a digit and a hyphen but no capital, so it trips that
  // one rule. The refusal leaves the invitation pending, as the next call accepts the same token.
  JsonAnswer weak =
      request(client, "POST", "/invites/" + third + "/accept",
              {{"first_name", "Juma"}, {"last_name", "Mwangi"}, {"password", "countertop-7"}});
  EXPECT_EQ(weak.body["error"], "Password must include an uppercase letter");
  JsonAnswer accepted = request(client, "POST", "/invites/" + third + "/accept", person);
  ASSERT_EQ(accepted.status, 201) << accepted.raw;
  EXPECT_EQ(accepted.body["staff"]["role"], "manager");
  EXPECT_EQ(accepted.body["seller"]["store_name"], "Duka la Juma");
  // Accepting also signs the person in: the token in the answer works at once, with no login in
  // between.
  EXPECT_EQ(request(client, "GET", "/staff/me", nullptr, accepted.body["token"]).status, 200);

  EXPECT_EQ(request(client, "GET", "/invites/" + third).body["status"], "accepted");
  JsonAnswer twice = request(client, "POST", "/invites/" + third + "/accept", person);
  EXPECT_EQ(twice.status, 409);
  // An accepted invitation leaves the owner's list, although its link can still be read.
  EXPECT_TRUE(request(client, "GET", "/staff", nullptr, owner.token).body["invitations"].empty());
}

TEST(AuthStaff, AnExpiredInvitationSaysSoUntilItIsResent) {
  // Declared outside the block because its database path is needed after it has stopped. The
  // strings below carry the owner's session, the invitation id and the link token over to the
  // second process.
  BackendProcess first;
  std::string ownerToken;
  std::string id;
  std::string token;
  const std::string email = freshEmail("late.hire");
  {
    // The inner block ends the client's life before the process it talks to is stopped.
    auto client = first.client();
    ownerToken = registerSeller(client, freshEmail("owner")).token;
    JsonAnswer invite =
        request(client, "POST", "/staff/invite", {{"email", email}, {"role", "staff"}}, ownerToken);
    id = invite.body["invitation"]["_id"];
    token = linkToken(invite.body["invite_link"]);
  }
  // The row is edited between the two processes: the first has stopped, and the second opens the
  // same database afterwards and sees the new value.
  first.stop();
  // strftime('%s','now') gives the current Unix time in seconds, so minus 1 puts the expiry one
  // second in the past, and the test need not wait for it.
  runSql(first.databasePath(),
         "UPDATE auth_invitations SET expires_at = strftime('%s','now') - 1 WHERE id = ?", id);
  BackendProcess server(onDatabaseOf(first));
  auto client = server.client();

  JsonAnswer info = request(client, "GET", "/invites/" + token);
  // Expiry is a flag beside the status and not a status of its own, so a late invitation still
  // reads "pending".
  EXPECT_EQ(info.body["status"], "pending");
  EXPECT_EQ(info.body["expired"], true);
  // The address is proved first; otherwise the accept call could fail with the 400 for an
  // unverified email and never show the 410 for expiry.
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  request(client, "POST", "/auth/verify-email",
          {{"email", email}, {"code", latestCode(client, email)}});
  const Json person = {
      {"first_name", "Juma"}, {"last_name", "Mwangi"}, {"password", "Counter-pass-7"}};
  JsonAnswer late = request(client, "POST", "/invites/" + token + "/accept", person);
  EXPECT_EQ(late.status, 410);
  EXPECT_EQ(late.body["error"],
            "This invitation has expired. Ask the store owner to send a new one.");

  // The owner's token came from the first process and still works here. The resend gives a new
  // link and a new expiry, after which the same person is accepted.
  JsonAnswer resent =
      request(client, "POST", "/staff/invitations/" + id + "/resend", nullptr, ownerToken);
  ASSERT_EQ(resent.status, 200) << resent.raw;
  const std::string fresh = linkToken(resent.body["invite_link"]);
  EXPECT_EQ(request(client, "GET", "/invites/" + fresh).body["expired"], false);
  EXPECT_EQ(request(client, "POST", "/invites/" + fresh + "/accept", person).status, 201);
}

TEST(AuthStaff, ARevokedInvitationCannotBeAccepted) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"));
  const std::string email = freshEmail("not.after.all");
  JsonAnswer invite =
      request(client, "POST", "/staff/invite", {{"email", email}, {"role", "staff"}}, owner.token);
  const std::string token = linkToken(invite.body["invite_link"]);
  const std::string id = invite.body["invitation"]["_id"];
  ASSERT_EQ(request(client, "DELETE", "/staff/invitations/" + id, nullptr, owner.token).status,
            200);
  // Revoking keeps the record: the old link still answers and says what happened, where a replaced
  // link gets 404.
  EXPECT_EQ(request(client, "GET", "/invites/" + token).body["status"], "revoked");
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  request(client, "POST", "/auth/verify-email",
          {{"email", email}, {"code", latestCode(client, email)}});
  JsonAnswer refused =
      request(client, "POST", "/invites/" + token + "/accept",
              {{"first_name", "Juma"}, {"last_name", "Mwangi"}, {"password", "Counter-pass-7"}});
  // Status 410 is shared with the expired case, so the error text is what tells the two apart.
  EXPECT_EQ(refused.status, 410);
  EXPECT_EQ(refused.body["error"], "This invitation is no longer valid.");
  // Revoking is final. An expired invitation can be resent, but a revoked one is not found.
  EXPECT_EQ(
      request(client, "POST", "/staff/invitations/" + id + "/resend", nullptr, owner.token).status,
      404);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
