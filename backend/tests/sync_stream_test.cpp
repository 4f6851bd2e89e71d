// The change stream: a signed-in device hears of every committed change of its own store.
#include <gtest/gtest.h>

#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

Json supplier(unsigned long n) {
  return {{"_id", deviceObjectId(n)}, {"company", "Supplier " + std::to_string(n)}};
}

TEST(SyncStream, ChangeEventsFollowAPushOfTheStoreOnly) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn a = registerSeller(client, "stream.a@example.co.ke", "Till-pass-2026!", "Duka A");
  const SignedIn b = registerSeller(client, "stream.b@example.co.ke", "Till-pass-2026!", "Duka B");

  EventStreamReader streamA(server, a.token);
  EventStreamReader streamB(server, b.token);
  ASSERT_TRUE(streamA.waitFor(": connected")) << "stream A did not open";
  ASSERT_TRUE(streamB.waitFor(": connected")) << "stream B did not open";
  EXPECT_EQ(streamA.status(), 200);
  EXPECT_EQ(streamA.contentType(), "text/event-stream");

  // A write outside the sync tables is not announced: each event costs every till a pull.
  JsonAnswer menu = request(client, "POST", "/menus", {{"title", "Main"}}, a.token);
  ASSERT_EQ(menu.status, 201) << menu.raw;

  // A's change first, then B's: if A's leaked to B, it would come before B's own.
  JsonAnswer pushedA = push(client, a.token,
                            {upsertOf("s-a", "customers",
                                      {{"_id", deviceObjectId(1)},
                                       {"first_name", "Akinyi"},
                                       {"email", "akinyi@example.co.ke"}})});
  ASSERT_EQ(pushedA.status, 200) << pushedA.raw;
  ASSERT_TRUE(streamA.waitFor("event: change")) << "no event after the push";
  EXPECT_EQ(streamA.changeEvents().front(), Json({{"table", "customers"}}));

  JsonAnswer pushedB = push(client, b.token, {upsertOf("s-b", "suppliers", supplier(2))});
  ASSERT_EQ(pushedB.status, 200) << pushedB.raw;
  ASSERT_TRUE(streamB.waitFor("event: change"));
  EXPECT_EQ(streamB.changeEvents().front(), Json({{"table", "suppliers"}}))
      << "store B heard of store A's change";

  // Later changes keep coming on the open stream.
  ASSERT_EQ(push(client, a.token, {upsertOf("s-a2", "suppliers", supplier(3))}).status, 200);
  ASSERT_TRUE(streamA.waitFor("\"suppliers\""));
}

TEST(SyncStream, AnInvalidTokenIsRefusedWithJson) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "stream.token@example.co.ke");
  struct Case {
    const char* name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"no token", "/sync/stream"},
      {"empty token", "/sync/stream?token="},
      {"made-up token", "/sync/stream?token=abc.def.ghi"},
      {"token with a changed signature",
       "/sync/stream?token=" + percentEncoded(owner.token.substr(0, owner.token.size() - 2) +
                                              (owner.token.back() == 'A' ? "BB" : "AA"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonAnswer answer = request(client, "GET", c.path);
    EXPECT_EQ(answer.status, 401) << answer.raw;
    EXPECT_FALSE(answer.body.value("error", "").empty()) << answer.raw;
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
