// The seller's notification inbox and its preferences, and the print templates the order
// screens print with.
#include <gtest/gtest.h>

#include <memory>

#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

// Exercises notifications, notification preferences and print templates through the HTTP API of
// one backend process shared by the suite. Each test opens a shop of its own under a fresh email,
// so inbox counts and template lists start from nothing although the server keeps running. Sales
// made at the till or pushed from offline are what fill the inbox, and the saved preferences
// decide whether a new order gets there. State is read back with separate requests, so the checks
// cover what was stored and not just what was echoed.
class CommerceInbox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }

  // The counter lives as long as the test program and goes up with each call, so two shops get
  // different addresses even when the same name is passed twice.
  static std::string uniqueEmail(const std::string& name) {
    static int counter = 0;
    return name + "-" + std::to_string(++counter) + "@inbox.test";
  }

  // The server is started before the first test object is built, so it can be used in this
  // initialiser.
  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
};

std::unique_ptr<BackendProcess> CommerceInbox::server_;

TEST_F(CommerceInbox, NewOrdersAndSyncedOfflineSalesReachTheInbox) {
  const Shop shop = openShop(client_, uniqueEmail("inbox"));
  const std::string tea = addProduct(client_, shop, {{"title", "Tea"}, {"price", 100}});
  JsonAnswer sale = sellAtTill(client_, shop, {{{"product_id", tea}, {"quantity", 1}}});
  ASSERT_EQ(sale.status, 201) << sale.raw;
  // Pushed after the till sale, so its notification is the newer of the two; the order of the
  // items below relies on this.
  push(client_, shop.token,
       {upsertOf("m-inbox-1", "orders", offlineSale("inbox-uuid-1", shop.sellerId))});

  Json inbox = getJson(client_, shop, "/sellers/me/notifications");
  // Stops the test on a wrong count, since both items are indexed afterwards.
  ASSERT_EQ(inbox["items"].size(), 2u) << inbox.dump();
  EXPECT_EQ(inbox["unread_count"], 2);
  const Json newest = inbox["items"][0];
  EXPECT_EQ(newest["title"].get<std::string>().rfind("Offline sale synced", 0), 0u)
      << newest.dump();
  // The till sale comes second because the list runs from newest to oldest. It carries the order
  // id, which ties the notification to its order.
  EXPECT_EQ(inbox["items"][1]["order_id"], sale.body["order_id"]);
  EXPECT_EQ(inbox["items"][1]["type"], "order_update");

  // Paging back from the newest: the older one only.
  const Json older = getJson(
      client_, shop,
      "/sellers/me/notifications?limit=30&before=" + newest["created_at"].get<std::string>());
  // The bound is exclusive: the item whose own time was passed does not come back, so a client can
  // page with the last time it has seen.
  ASSERT_EQ(older["items"].size(), 1u);
  EXPECT_EQ(older["items"][0]["_id"], inbox["items"][1]["_id"]);

  // The repeated id counts once and the unknown one is passed over without an error, so a single
  // notification changes and 2 - 1 = 1 stays unread.
  JsonAnswer marked = request(client_, "POST", "/sellers/me/notifications/mark-read",
                              {{"ids", {newest["_id"], newest["_id"], "no-such-id"}}}, shop.token);
  ASSERT_EQ(marked.status, 200) << marked.raw;
  EXPECT_EQ(marked.body["modified"], 1);
  EXPECT_EQ(marked.body["unread_count"], 1);
  EXPECT_EQ(
      request(client_, "POST", "/sellers/me/notifications/mark-read", {{"all", true}}, shop.token)
          .body["unread_count"],
      0);
  EXPECT_EQ(getJson(client_, shop, "/sellers/me/notifications/unread-count")["unread_count"], 0);

  // Another store's inbox stays empty.
  const Shop other = openShop(client_, uniqueEmail("inbox-other"));
  EXPECT_TRUE(getJson(client_, other, "/sellers/me/notifications")["items"].empty());
}

TEST_F(CommerceInbox, PreferencesAreCheckedAndSwitchTheInboxOff) {
  const Shop shop = openShop(client_, uniqueEmail("prefs"));
  // Nothing has been saved for this shop yet, so these are the built-in values.
  const Json defaults = getJson(client_, shop, "/sellers/me/notification-preferences");
  EXPECT_EQ(defaults["language"], "en");
  EXPECT_EQ(defaults["quiet_hours"]["allow_critical"], true);
  const Json events =
      getJson(client_, shop, "/sellers/me/notification-preferences/events")["events"];
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["id"], "new_order");

  // Each body is paired with a fragment the error must name. Quiet hours that are switched on need
  // both ends, 25:00 is no time of day, unknown channels are not ignored, and one unknown source
  // spoils a list that also holds a valid one.
  for (const auto& [body, field] : std::vector<std::pair<Json, std::string>>{
           {{{"language", "fr"}}, "language"},
           {{{"quiet_hours", {{"enabled", true}, {"start", "22:00"}, {"end", ""}}}},
            "Do Not Disturb"},
           {{{"quiet_hours", {{"start", "25:00"}}}}, "quiet_hours.start"},
           {{{"defaults", {{"pigeon", true}}}}, "defaults.pigeon"},
           {{{"new_order_whatsapp_sources", {"online", "fax"}}}, "new_order_whatsapp_sources"}}) {
    JsonAnswer refused =
        request(client_, "PUT", "/sellers/me/notification-preferences", body, shop.token);
    EXPECT_EQ(refused.status, 400) << body.dump();
    EXPECT_NE(refused.body.value("error", "").find(field), std::string::npos) << refused.raw;
  }

  // Only the inbox channel of new orders is turned off, push stays on. The quiet hours run past
  // midnight, so an end earlier than the start has to be accepted.
  const Json chosen = {
      {"language", "ar"},
      {"event_channels", {{"new_order", {{"inbox", false}, {"push", true}}}}},
      {"quiet_hours",
       {{"enabled", true}, {"start", "22:00"}, {"end", "06:30"}, {"timezone", "Africa/Nairobi"}}}};
  JsonAnswer saved =
      request(client_, "PUT", "/sellers/me/notification-preferences", chosen, shop.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["language"], "ar");
  EXPECT_EQ(getJson(client_, shop, "/sellers/me/notification-preferences")["quiet_hours"]["end"],
            "06:30");

  const std::string tea = addProduct(client_, shop, {{"title", "Tea"}, {"price", 100}});
  // The sale must succeed first, otherwise the empty inbox below would prove nothing.
  ASSERT_EQ(sellAtTill(client_, shop, {{{"product_id", tea}, {"quantity", 1}}}).status, 201);
  EXPECT_TRUE(getJson(client_, shop, "/sellers/me/notifications")["items"].empty())
      << "new orders were switched off for the inbox";
}

TEST_F(CommerceInbox, PrintTemplatesKeepOneDefaultPerType) {
  const Shop shop = openShop(client_, uniqueEmail("templates"));
  auto create = [&](const Json& body) {
    return request(client_, "POST", "/sellers/me/print-templates", body, shop.token);
  };
  JsonAnswer first = create({{"type", "invoice"}, {"name", "Plain"}, {"is_default", true}});
  JsonAnswer receipt = create({{"type", "receipt"}, {"name", "Till roll"}, {"is_default", true}});
  // Sent without the default flag, so the first invoice template stays the default until the
  // update further down. The spaces around the name are there to be trimmed.
  JsonAnswer second = create({{"type", "invoice"},
                              {"name", "  Branded  "},
                              {"settings", {{"branding", {{"accent_color", "#0a7"}}}}}});
  ASSERT_EQ(first.status, 201) << first.raw;
  ASSERT_EQ(second.status, 201) << second.raw;
  EXPECT_EQ(second.body["name"], "Branded");

  const std::string secondId = second.body["_id"];
  // Only the second template is touched by the request; clearing the flag on the first is left to
  // the backend.
  JsonAnswer updated = request(client_, "PUT", "/sellers/me/print-templates/" + secondId,
                               {{"is_default", true}}, shop.token);
  ASSERT_EQ(updated.status, 200) << updated.raw;

  const Json invoices =
      getJson(client_, shop, "/sellers/me/print-templates?type=invoice")["templates"];
  ASSERT_EQ(invoices.size(), 2u);
  for (const auto& tpl : invoices) {
    // Compares the flag with whether this is the chosen template, so one line checks both that the
    // new default is set and that the old one is cleared.
    EXPECT_EQ(tpl["is_default"], tpl["_id"] == secondId) << tpl.dump();
  }
  EXPECT_EQ(getJson(client_, shop,
                    "/sellers/me/print-templates/" +
                        receipt.body["_id"].get<std::string>())["is_default"],
            true)
      << "a default of another type is left alone";
  // Without a type filter the list spans types: two invoices and one receipt.
  EXPECT_EQ(getJson(client_, shop, "/sellers/me/print-templates")["templates"].size(), 3u);

  EXPECT_EQ(create({{"type", "menu"}, {"name", "X"}}).status, 400);
  // A name made of spaces is empty once trimmed, so it is refused like a missing one.
  EXPECT_EQ(create({{"type", "invoice"}, {"name", "   "}}).status, 400);
  // The limit is 80, so 81 is the shortest length that must fail.
  EXPECT_EQ(create({{"type", "invoice"}, {"name", std::string(81, 'x')}}).status, 400);
  // The limit counts characters: 80 dashes of three bytes each are allowed.
  std::string dashes;
  // In UTF-8 the 80 dashes take 240 bytes, so a check on byte length would wrongly refuse a name
  // that is exactly at the limit.
  for (int n = 0; n < 80; ++n)
    dashes += "\u2014";
  EXPECT_EQ(create({{"type", "invoice"}, {"name", dashes}}).status, 201);
  // One more character makes 81, which shows that the limit holds for multi-byte names too.
  EXPECT_EQ(create({{"type", "invoice"}, {"name", dashes + "x"}}).status, 400);
  // This template is the current default at this point, and being the default does not protect it
  // from deletion.
  EXPECT_EQ(
      request(client_, "DELETE", "/sellers/me/print-templates/" + secondId, nullptr, shop.token)
          .status,
      200);
  EXPECT_EQ(request(client_, "GET", "/sellers/me/print-templates/" + secondId, nullptr, shop.token)
                .status,
            404);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
