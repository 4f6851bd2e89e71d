// The development mailbox: every code the server "sent", as JSON and as an escaped page.
#include <gtest/gtest.h>

#include "support/auth_helpers.h"

namespace kovrin::backend::testing_support {
namespace {

// The sends alternate between two addresses, so that the order and the filter are tested apart:
// three messages in all, two of them for the first address.
TEST(AuthMailbox, ListsTheCodesNewestFirstPerAddress) {
  BackendProcess server;
  auto client = server.client();
  const std::string first = freshEmail("first");
  const std::string second = freshEmail("second");
  request(client, "POST", "/auth/send-verification-code", {{"email", first}});
  request(client, "POST", "/auth/send-verification-code", {{"email", second}});
  request(client, "POST", "/auth/send-verification-code", {{"email", first}});

  JsonAnswer all = request(client, "GET", "/dev/mailbox");
  ASSERT_EQ(all.status, 200);
  ASSERT_EQ(all.body["messages"].size(), 3u);
  JsonAnswer mine = request(client, "GET", "/dev/mailbox?to=" + first);
  ASSERT_EQ(mine.body["messages"].size(), 2u);
  // This refers into mine, which therefore has to stay alive and unchanged while newest is in use.
  const Json& newest = mine.body["messages"][0];
  EXPECT_EQ(newest["to"], first);
  EXPECT_EQ(newest["channel"], "email");
  const std::string code = newest["code"];
  EXPECT_EQ(code.size(), 6u);
  EXPECT_NE(newest["subject"].get<std::string>().find(code), std::string::npos);
  EXPECT_NE(newest["body"].get<std::string>().find("10 minutes"), std::string::npos);

  // Only the newest code works: a new one replaces the old.
  const std::string older = mine.body["messages"][1]["code"];
  // Two sends may happen to draw the same digits. The older code would then equal the valid one,
  // and a refusal could not be expected.
  if (older != code) {
    EXPECT_EQ(
        request(client, "POST", "/auth/verify-email", {{"email", first}, {"code", older}}).status,
        400);
  }
  // The failed try with the older code must not void the newest one.
  EXPECT_EQ(
      request(client, "POST", "/auth/verify-email", {{"email", first}, {"code", code}}).status,
      200);
}

// The store name carries markup and an ampersand and reaches the page through the invitation mail,
// so the invitation has to be sent before the page is fetched.
TEST(AuthMailbox, ThePageEscapesWhatItShows) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, freshEmail("owner"), "Till-pass-2026!",
                                        "<script>alert(1)</script> & Sons");
  const std::string invitee = freshEmail("invitee");
  ASSERT_EQ(
      request(client, "POST", "/staff/invite", {{"email", invitee}, {"role", "staff"}}, owner.token)
          .status,
      201);
  auto page = client.Get("/dev/mailbox.html");
  // A failed connection leaves the result empty, so the test must stop here before page is
  // dereferenced.
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
  // The raw tag being absent would also hold if the name were dropped altogether, so the escaped
  // form is required as well.
  EXPECT_EQ(page->body.find("<script>"), std::string::npos);
  EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; Sons"), std::string::npos);
  EXPECT_NE(page->body.find(invitee), std::string::npos);
  EXPECT_NE(page->body.find("/invite/"), std::string::npos);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
