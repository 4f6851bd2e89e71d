// One store never reaches another's rows: not by id, not in lists, not through search.
#include <gtest/gtest.h>

#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

// Gives store A a voucher, a staff member and an open invitation, then tries to reach each of them
// with store B's token. The closing checks read as A, so the refusals cannot pass merely because
// the rows were gone.
TEST(AuthIsolation, AStoreSeesNothingOfAnother) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn a = registerSeller(client, freshEmail("store.a"), "Till-pass-2026!", "Duka A");
  const SignedIn b = registerSeller(client, freshEmail("store.b"), "Till-pass-2026!", "Duka B");

  JsonAnswer voucher =
      request(client, "POST", "/vouchers", {{"code", "ONLYA"}, {"name", "Only A"}}, a.token);
  ASSERT_EQ(voucher.status, 201) << voucher.raw;
  const std::string voucherPath = "/vouchers/" + voucher.body["_id"].get<std::string>();
  const SignedIn staffOfA = inviteStaff(client, a.token, freshEmail("staff.of.a"));
  const std::string staffPath = "/staff/" + staffOfA.staff["_id"].get<std::string>();
  // This invitation stays unaccepted, so it can still be deleted or resent in the attempts below.
  const JsonAnswer invite =
      request(client, "POST", "/staff/invite",
              {{"email", freshEmail("invitee.of.a")}, {"role", "staff"}}, a.token);
  const std::string invitationPath =
      "/staff/invitations/" + invite.body["invitation"]["_id"].get<std::string>();

  struct Case {
    const char* method;
    std::string path;
    Json body;
  };
  // B is an owner with a valid session, so a refusal here comes from whose row it is and not from
  // a missing role.
  const std::vector<Case> reaches = {
      {"GET", voucherPath, nullptr},
      {"PUT", voucherPath, {{"name", "Taken"}}},
      {"DELETE", voucherPath, nullptr},
      {"PUT", staffPath, {{"role", "admin"}}},
      {"DELETE", staffPath, nullptr},
      {"DELETE", invitationPath, nullptr},
      {"POST", invitationPath + "/resend", nullptr},
  };
  // The answer has to be 404, because a 403 would confirm to B that the id exists in some other
  // store.
  for (const auto& c : reaches) {
    JsonAnswer answer = request(client, c.method, c.path, c.body, b.token);
    EXPECT_EQ(answer.status, 404) << c.method << " " << c.path << ": " << answer.raw;
  }

  // B has created nothing, so anything in these lists would have to belong to A.
  JsonAnswer vouchersOfB = request(client, "GET", "/vouchers", nullptr, b.token);
  EXPECT_TRUE(vouchersOfB.body["items"].empty()) << vouchersOfB.raw;
  JsonAnswer teamOfB = request(client, "GET", "/staff", nullptr, b.token);
  EXPECT_TRUE(teamOfB.body["staff"].empty()) << teamOfB.raw;
  EXPECT_TRUE(teamOfB.body["invitations"].empty()) << teamOfB.raw;
  EXPECT_TRUE(
      request(client, "GET", "/search/users?q=Otieno", nullptr, b.token).body["results"].empty());
  EXPECT_TRUE(request(client, "GET",
                      "/search/accounts/resolve?ids=" + staffOfA.staff["_id"].get<std::string>(),
                      nullptr, b.token)
                  .body["accounts"]
                  .empty());

  // A's rows are untouched and A still finds its own people.
  EXPECT_EQ(request(client, "GET", voucherPath, nullptr, a.token).body["name"], "Only A");
  // The query decodes to "otieno ach", so lower case and the start of a last name are enough to
  // find Otieno Achieng.
  JsonAnswer found =
      request(client, "GET", "/search/accounts?q=otieno%20ach&limit=5", nullptr, a.token);
  ASSERT_EQ(found.body["accounts"].size(), 1u) << found.raw;
  EXPECT_EQ(found.body["accounts"][0]["display_name"], "Otieno Achieng");
  EXPECT_EQ(found.body["accounts"][0]["account_type"], "staff");
  // The staff row outlived B's DELETE, and the open invitation does not count as staff.
  EXPECT_EQ(request(client, "GET", "/staff", nullptr, a.token).body["staff"].size(), 1u);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
