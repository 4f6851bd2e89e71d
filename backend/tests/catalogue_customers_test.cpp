// Customers ("buyers") over HTTP: the record's rules, merging duplicates with their
// orders, segments and store credit.

#include <gtest/gtest.h>

#include "support/catalogue_store.h"

namespace kovrin::backend::testing_support {
namespace {

class CustomersTest : public CatalogueTest {
 protected:
  // For tests that need just the id of a new customer, not the record itself.
  std::string newCustomer(const std::string& token, Json body) {
    return created("/buyers", body, token)["customer"]["_id"];
  }

  // A paid cash sale at the till for a known customer; gives the order's id.
  std::string sellTo(const std::string& token, const std::string& productId,
                     const std::string& customerId, int quantity) {
    // Only _id links the sale to a customer. The name, email and phone are the same fixed values
    // for each sale, even when the customer is someone else, and the erasure test relies on
    // finding these very strings on the order.
    JsonAnswer sale = call("POST", "/sellers/me/pos/sale",
                           {{"items", {{{"product_id", productId}, {"quantity", quantity}}}},
                            {"payment_method", "cash"},
                            {"customer",
                             {{"_id", customerId},
                              {"name", "Juma Bakari"},
                              {"email", "juma@example.com"},
                              {"phone", "+254 728 660 514"}}}},
                           token);
    // EXPECT and not ASSERT: a fatal check returns without a value, which a function with a result
    // cannot do. If the sale fails, the caller gets an empty id when the answer has no order_id.
    EXPECT_EQ(sale.status, 201) << sale.raw;
    return sale.body.value("order_id", "");
  }
};

TEST_F(CustomersTest, KeepsTheRecordCleanAndRefusesBadFields) {
  const std::string token = newStore("customers");
  // The input is untidy on purpose: spaces around values, mixed case, a repeated tag, an empty
  // tag, and an order count that the client has no say in.
  Json customer = created("/buyers",
                          {{"first_name", " Achieng "},
                           {"last_name", "Odhiambo"},
                           {"email", "  Achieng.Odhiambo@Example.COM "},
                           {"kra_pin", "p051234567x"},
                           {"customer_tags", {"vip", " VIP ", "", "wholesale"}},
                           {"addresses", {{{"city", "Nairobi"}, {"is_default", true}}}},
                           {"total_orders", 99}},
                          token)["customer"];
  const std::string id = customer["_id"];
  EXPECT_EQ(customer["email"], "achieng.odhiambo@example.com");
  EXPECT_EQ(customer["first_name"], "Achieng");
  EXPECT_EQ(customer["kra_pin"], "P051234567X");
  // Four tags become two. " VIP " is trimmed and matches "vip" whatever its case, the first
  // spelling stays, and the empty tag is dropped.
  EXPECT_EQ(customer["customer_tags"], Json({"vip", "wholesale"}));
  // The address was sent without an _id, so the server gave it one.
  EXPECT_EQ(customer["addresses"][0]["_id"].get<std::string>().size(), 24u);
  EXPECT_FALSE(customer.contains("total_orders")) << "figures come from orders, not the body";

  struct Case {
    std::string method;
    Json body;
    int status;
    std::string error;
  };
  // The error is a fragment that must appear in the answer. The stored pin has P, nine digits and
  // X; one bad pin has eight digits and the other starts with B. The duplicate row differs from
  // the stored address in case alone, so addresses are compared without regard to case. Nested
  // fields are named by path, as in addresses[0].city.
  const std::vector<Case> cases = {
      {"POST", {{"first_name", "No email"}}, 400, "email is required"},
      {"POST", {{"email", "not-an-address"}}, 400, "email must be an e-mail address"},
      {"POST", {{"email", "a@b.co"}, {"kra_pin", "P05123456X"}}, 400, "kra_pin looks wrong"},
      {"POST", {{"email", "a@b.co"}, {"kra_pin", "B051234567X"}}, 400, "kra_pin looks wrong"},
      {"POST", {{"email", "a@b.co"}, {"customer_tags", "vip"}}, 400, "customer_tags"},
      {"POST",
       {{"email", "a@b.co"}, {"marketing_consent", {{"email", "yes"}}}},
       400,
       "marketing_consent.email"},
      {"POST", {{"email", "ACHIENG.odhiambo@example.com"}}, 409, "already exists"},
      {"PATCH", {{"addresses", {{{"city", 5}}}}}, 400, "addresses[0].city"},
  };
  for (const auto& test : cases) {
    // POST goes to the collection and PATCH to the customer made above, so the method alone picks
    // the path.
    JsonAnswer answer =
        call(test.method, test.method == "POST" ? "/buyers" : "/buyers/" + id, test.body, token);
    EXPECT_EQ(answer.status, test.status) << test.body.dump();
    // value() falls back to an empty string, so an answer without "error" fails this check instead
    // of throwing.
    EXPECT_NE(answer.body.value("error", "").find(test.error), std::string::npos) << answer.raw;
  }

  // A partial update changes only what it names, and stamps a new opt-in.
  JsonAnswer patched =
      call("PATCH", "/buyers/" + id,
           {{"notes", "Prefers M-Pesa"}, {"marketing_consent", {{"email", true}}}}, token);
  ASSERT_EQ(patched.status, 200) << patched.raw;
  // The pin was not in the PATCH body, so it must come through unchanged.
  EXPECT_EQ(patched.body["customer"]["kra_pin"], "P051234567X");
  EXPECT_EQ(patched.body["customer"]["notes"], "Prefers M-Pesa");
  // The request sent just the consent flag; the time of the opt-in is added by the server.
  EXPECT_FALSE(
      patched.body["customer"]["marketing_consent"].value("email_opted_in_at", "").empty());

  JsonAnswer detail = call("GET", "/buyers/" + id, nullptr, token);
  ASSERT_EQ(detail.status, 200);
  EXPECT_EQ(detail.body["customer"]["_id"], id);
  // A customer who never bought anything has 0 orders here, although the creating request claimed
  // 99.
  EXPECT_EQ(detail.body["stats"]["total_orders"], 0);
  EXPECT_TRUE(detail.body["orders"].empty());
  EXPECT_EQ(call("GET", "/buyers?search=odhiambo", nullptr, token).body["total"], 1);
  // "wholesale" occurs just as a tag on this customer, so the search has to cover tags as well as
  // names.
  EXPECT_EQ(call("GET", "/buyers?search=wholesale", nullptr, token).body["total"], 1);
  // Another store's token gets 404 and not 403, the same answer as for an id that does not exist,
  // so it does not learn that the customer is there.
  EXPECT_EQ(call("GET", "/buyers/" + id, nullptr, newStore("customers-b")).status, 404);
  // Without orders the delete needs no force flag; the merge test shows the other case.
  EXPECT_EQ(call("DELETE", "/buyers/" + id, nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/buyers/" + id, nullptr, token).status, 404);
}

TEST_F(CustomersTest, MergeMovesOrdersToTheKeptCustomerAndDryRunChangesNothing) {
  const std::string token = newStore("merge");
  const std::string soap =
      created("/products", {{"title", "Bath soap"}, {"price", 95}, {"stock", 50}}, token)["_id"];
  // The two records complement each other: the kept one has a first name and no phone, the twin a
  // phone and no first name, and their tags differ. The checks after the merge depend on these
  // gaps.
  const std::string kept = newCustomer(
      token,
      {{"email", "otieno@example.com"}, {"first_name", "Otieno"}, {"customer_tags", {"vip"}}});
  const std::string twin = newCustomer(token, {{"email", "otieno.o@example.com"},
                                               {"phone", "+254 722 915 304"},
                                               {"customer_tags", {"wholesale"}}});
  // One order for the kept customer and two for the twin, with 1 + 2 + 1 = 4 bars of soap at 95,
  // so the merged figures should be 3 orders and 380.
  sellTo(token, soap, kept, 1);
  sellTo(token, soap, twin, 2);
  sellTo(token, soap, twin, 1);

  JsonAnswer dryRun = call("POST", "/buyers/" + kept + "/merge",
                           {{"duplicate_ids", {twin}}, {"dry_run", true}}, token);
  ASSERT_EQ(dryRun.status, 200) << dryRun.raw;
  // The dry run reports the twin's two orders, and the next check finds them still with the twin.
  EXPECT_EQ(dryRun.body["orders_to_move"], 2);
  EXPECT_EQ(call("GET", "/buyers/" + twin, nullptr, token).body["stats"]["total_orders"], 2)
      << "a dry run moves nothing";

  JsonAnswer merged =
      call("POST", "/buyers/" + kept + "/merge", {{"duplicate_ids", {twin}}}, token);
  ASSERT_EQ(merged.status, 200) << merged.raw;
  EXPECT_EQ(merged.body["orders_moved"], 2);
  // After the merge the twin is gone as a customer, not just emptied of its orders.
  EXPECT_EQ(call("GET", "/buyers/" + twin, nullptr, token).status, 404);
  const Json after = call("GET", "/buyers/" + kept, nullptr, token).body;
  EXPECT_EQ(after["stats"]["total_orders"], 3);
  EXPECT_EQ(after["orders"].size(), 3u);
  EXPECT_DOUBLE_EQ(after["stats"]["total_spent"].get<double>(), 4 * 95.0);
  EXPECT_EQ(after["customer"]["email"], "otieno@example.com") << "the kept customer's values win";
  EXPECT_EQ(after["customer"]["phone"], "+254 722 915 304") << "empty fields are filled";
  // Tags are joined, with those of the kept customer first; the twin's email is dropped, as that
  // field was already filled.
  EXPECT_EQ(after["customer"]["customer_tags"], Json({"vip", "wholesale"}));
  // The list has to agree with the detail view: sorted by falling order count, the kept customer
  // comes first with all 3 orders.
  EXPECT_EQ(call("GET", "/buyers?sort=-total_orders", nullptr, token)
                .body["customers"][0]["total_orders"],
            3);

  // Merging a customer into itself is a bad request (400), while an unknown duplicate is simply
  // not found (404).
  EXPECT_EQ(call("POST", "/buyers/" + kept + "/merge", {{"duplicate_ids", {kept}}}, token).status,
            400);
  EXPECT_EQ(
      call("POST", "/buyers/" + kept + "/merge", {{"duplicate_ids", {"ghost"}}}, token).status,
      404);
  JsonAnswer refused = call("DELETE", "/buyers/" + kept, nullptr, token);
  EXPECT_EQ(refused.status, 409) << "a customer with orders needs force";
  // The error_code lets a client recognise this refusal without reading the text, and then ask
  // again with force=true, which succeeds below.
  EXPECT_EQ(refused.body["error_code"], "customer_has_orders");
  EXPECT_EQ(call("DELETE", "/buyers/" + kept + "?force=true", nullptr, token).status, 200);
}

TEST_F(CustomersTest, SegmentsFilterOnOrderFiguresAndProfileFields) {
  const std::string token = newStore("segments");
  const std::string oil = created(
      "/products", {{"title", "Cooking oil 5L"}, {"price", 1550}, {"stock", 40}}, token)["_id"];
  // Three customers with different profiles feed the rules below: "big" is in Kenya, opted in and
  // has two orders, "once" is in Uganda with one order, and "never" has the tag VIP and no orders.
  // Changing one of them shifts several of the expected counts.
  const std::string big = newCustomer(token, {{"email", "big@example.com"},
                                              {"addresses", {{{"country", "Kenya"}}}},
                                              {"marketing_opt_in", true}});
  const std::string once =
      newCustomer(token, {{"email", "once@example.com"}, {"addresses", {{{"country", "Uganda"}}}}});
  newCustomer(token, {{"email", "never@example.com"}, {"customer_tags", {"VIP"}}});
  // "big" buys 21 cans in two orders, 21 x 1550 = 32550, which is above the 30000 of the first
  // rule; "once" spends 1550.
  sellTo(token, oil, big, 20);
  sellTo(token, oil, big, 1);
  sellTo(token, oil, once, 1);

  struct Case {
    Json filters;
    std::int64_t count;
  };
  // In order, the rules match "big" (the amount is given as text), "never", "once", then "once" by
  // country and "never" by tag, both whatever the case, then "big" by two rules together, and last
  // all three, since they were created moments ago. The first row is saved as a segment further
  // down, so it must stay first.
  const std::vector<Case> cases = {
      {{{"match", "all"},
        {"rules", {{{"field", "total_spent_kes"}, {"op", "gt"}, {"value", "30000"}}}}},
       1},
      {{{"match", "all"}, {"rules", {{{"field", "has_ordered"}, {"op", "is"}, {"value", false}}}}},
       1},
      {{{"match", "all"}, {"rules", {{{"field", "total_orders"}, {"op", "eq"}, {"value", 1}}}}}, 1},
      {{{"match", "any"},
        {"rules",
         {{{"field", "country"}, {"op", "eq"}, {"value", "uganda"}},
          {{"field", "customer_tags"}, {"op", "contains"}, {"value", "vip"}}}}},
       2},
      {{{"match", "all"},
        {"rules",
         {{{"field", "country"}, {"op", "eq"}, {"value", "Kenya"}},
          {{"field", "email_subscribed"}, {"op", "is"}, {"value", true}}}}},
       1},
      {{{"match", "all"},
        {"rules", {{{"field", "created_days_ago"}, {"op", "lt"}, {"value", 14}}}}},
       3},
  };
  for (const auto& test : cases) {
    JsonAnswer answer =
        call("POST", "/buyers/segments/evaluate", {{"filters", test.filters}}, token);
    ASSERT_EQ(answer.status, 200) << answer.raw;
    EXPECT_EQ(answer.body["count"], test.count) << test.filters.dump();
    // With counts this small the sample holds each match, so its size equals the count.
    EXPECT_EQ(answer.body["sample"].size(), static_cast<std::size_t>(test.count));
  }

  // "contains" works for tags but not for a number such as total_orders. The error gives the path
  // of the bad rule, so a form can point at it.
  JsonAnswer badRule = call(
      "POST", "/buyers/segments",
      {{"name", "Broken"},
       {"filters", {{"rules", {{{"field", "total_orders"}, {"op", "contains"}, {"value", 1}}}}}}},
      token);
  EXPECT_EQ(badRule.status, 400);
  EXPECT_NE(badRule.body.value("error", "").find("filters.rules[0].op"), std::string::npos);
  // A segment without rules is refused and not taken to mean everybody.
  EXPECT_EQ(call("POST", "/buyers/segments",
                 {{"name", "Empty"}, {"filters", {{"rules", Json::array()}}}}, token)
                .status,
            400);

  const std::string vip =
      created("/buyers/segments", {{"name", "Big spenders"}, {"filters", cases[0].filters}},
              token)["segment"]["_id"];
  JsonAnswer list = call("GET", "/buyers/segments", nullptr, token);
  EXPECT_EQ(list.body["segments"][0]["count"], 1);
  JsonAnswer inSegment = call("GET", "/buyers?segment_id=" + vip, nullptr, token);
  // A saved segment works as a filter on the customer list and picks the same single customer as
  // the evaluation did.
  ASSERT_EQ(inSegment.body["customers"].size(), 1u);
  EXPECT_EQ(inSegment.body["customers"][0]["email"], "big@example.com");
  // The list gives money in hundredths, 1550 becoming 155000 a can, whereas total_spent in the
  // detail view of the merge test is in the same unit as the price.
  EXPECT_EQ(inSegment.body["customers"][0]["total_spent"], 21 * 155000);
  // "returning" and "first_time" work as segment ids although this test never creates them. The
  // first finds "big" with two orders, the second "once" with one; an unknown id gets 404.
  EXPECT_EQ(call("GET", "/buyers?segment_id=returning", nullptr, token).body["total"], 1);
  EXPECT_EQ(call("GET", "/buyers?segment_id=first_time", nullptr, token).body["total"], 1);
  EXPECT_EQ(call("GET", "/buyers?segment_id=nope", nullptr, token).status, 404);
}

TEST_F(CustomersTest, StoreCreditNeverGoesNegativeAndKeepsItsHistory) {
  const std::string token = newStore("credit");
  const std::string id = newCustomer(token, {{"email", "credit@example.com"}});
  JsonAnswer added = call("POST", "/buyers/" + id + "/store-credit/adjust",
                          {{"amount_cents", 50000}, {"reason", "Returned a jerrican"}}, token);
  ASSERT_EQ(added.status, 200) << added.raw;
  EXPECT_EQ(added.body["store_credit"]["KES"], 50000);
  JsonAnswer overdrawn =
      call("POST", "/buyers/" + id + "/store-credit/adjust", {{"amount_cents", -60000}}, token);
  // Taking 60000 from 50000 would leave -10000, so the whole adjustment is refused and not cut
  // down to what is there.
  EXPECT_EQ(overdrawn.status, 400) << overdrawn.raw;
  EXPECT_EQ(
      call("POST", "/buyers/" + id + "/store-credit/adjust", {{"amount_cents", "lots"}}, token)
          .status,
      400);
  // 50000 - 20000 = 30000 also shows that the two refused calls before it left the balance alone.
  EXPECT_EQ(
      call("POST", "/buyers/" + id + "/store-credit/adjust", {{"amount_cents", -20000}}, token)
          .body["store_credit"]["KES"],
      30000);
  JsonAnswer history = call("GET", "/buyers/" + id + "/store-credit/transactions", nullptr, token);
  // Four adjustments were sent and two are recorded: refused ones leave no entry in the history.
  ASSERT_EQ(history.body["transactions"].size(), 2u);
  EXPECT_EQ(history.body["store_credit"]["KES"], 30000);
  // The balance must read the same in the adjustment's answer, in the history and in the
  // customer's detail.
  EXPECT_EQ(call("GET", "/buyers/" + id, nullptr, token).body["stats"]["store_credit"]["KES"],
            30000);
}

TEST_F(CustomersTest, ErasingPersonalDataKeepsTheOrdersWithoutThePerson) {
  const std::string token = newStore("erase");
  const std::string bread =
      created("/products", {{"title", "White bread"}, {"price", 65}, {"stock", 30}}, token)["_id"];
  // The name, email and phone repeat what sellTo writes on each sale, so the order holds personal
  // data of its own that the erasure has to reach.
  const std::string id = newCustomer(token, {{"email", "juma@example.com"},
                                             {"first_name", "Juma"},
                                             {"phone", "+254 728 660 514"},
                                             {"notes", "owes us for a crate - keep private"}});
  const std::string order = sellTo(token, bread, id, 2);

  ASSERT_EQ(call("POST", "/buyers/" + id + "/gdpr-request", nullptr, token).status, 200);
  auto http = client();
  // The data is sent to the customer by mail, so the test reads it from the development mailbox
  // and not from the answer.
  JsonAnswer mail = request(http, "GET", "/dev/mailbox?to=juma@example.com");
  ASSERT_FALSE(mail.body["messages"].empty()) << mail.raw;
  const std::string sent = mail.body["messages"][0]["body"];
  // The phone shows that the mail carries the stored profile, which gives the missing note below
  // its meaning.
  EXPECT_NE(sent.find("+254 728 660 514"), std::string::npos);
  EXPECT_EQ(sent.find("keep private"), std::string::npos) << "the seller's notes are not sent";

  ASSERT_EQ(call("POST", "/buyers/" + id + "/gdpr-erase", nullptr, token).status, 200);
  const Json after = call("GET", "/buyers/" + id, nullptr, token).body;
  // Erasing is not deleting: the record can still be fetched, marked "erased", so its orders keep
  // a customer to point to.
  EXPECT_EQ(after["customer"]["status"], "erased");
  EXPECT_EQ(after["customer"]["first_name"], "");
  // value() lets the field be either absent or empty; both count as erased.
  EXPECT_EQ(after["customer"].value("phone", ""), "");
  EXPECT_EQ(after["customer"].value("notes", ""), "");
  EXPECT_EQ(after["stats"]["total_orders"], 1) << "the order stays with the customer";
  JsonAnswer kept = call("GET", "/orders/" + order, nullptr, token);
  ASSERT_EQ(kept.status, 200) << kept.raw;
  // Accepts the order either under an "order" key or as the body itself.
  const Json soldTo = kept.body.value("order", kept.body)["customer"];
  EXPECT_EQ(soldTo["_id"], id);
  // Searches the raw text of the whole answer, so a personal value left anywhere in the order is
  // found, not just one in the customer block.
  for (const std::string personal : {"Juma", "juma@example.com", "+254 728 660 514"}) {
    EXPECT_EQ(kept.raw.find(personal), std::string::npos) << personal << " is still on the order";
  }
}

TEST_F(CustomersTest, BulkActionsTagAndDeleteButNeverTakeOrderHistory) {
  const std::string token = newStore("bulk");
  const std::string milk =
      created("/products", {{"title", "Fresh milk"}, {"price", 65}, {"stock", 30}}, token)["_id"];
  const std::string buyer = newCustomer(token, {{"email", "buyer@example.com"}});
  const std::string browser = newCustomer(token, {{"email", "browser@example.com"}});
  sellTo(token, milk, buyer, 1);

  JsonAnswer tagged = call("POST", "/buyers/bulk",
                           {{"ids", {buyer, browser, "ghost"}},
                            {"action", "add_tags"},
                            {"payload", {{"tags", {"estate"}}}}},
                           token);
  ASSERT_EQ(tagged.status, 200) << tagged.raw;
  // Three ids were sent and two updated: the unknown "ghost" is passed over without failing the
  // call.
  EXPECT_EQ(tagged.body["updated"], 2);
  EXPECT_EQ(call("GET", "/buyers?tags=estate", nullptr, token).body["total"], 2);

  JsonAnswer removed =
      call("POST", "/buyers/bulk", {{"ids", {buyer, browser}}, {"action", "delete"}}, token);
  ASSERT_EQ(removed.status, 200) << removed.raw;
  // The delete works customer by customer: the one without orders goes, while the one with an
  // order is listed under "skipped". The call still answers 200, so a client has to read that list
  // to learn what was left.
  EXPECT_EQ(removed.body["deleted"], 1);
  ASSERT_EQ(removed.body["skipped"].size(), 1u);
  EXPECT_EQ(removed.body["skipped"][0]["_id"], buyer);
  EXPECT_EQ(call("GET", "/buyers/" + buyer, nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/buyers/" + browser, nullptr, token).status, 404);
  // An unknown action is refused as a whole with 400, even though the id is valid.
  EXPECT_EQ(call("POST", "/buyers/bulk", {{"ids", {buyer}}, {"action", "launch"}}, token).status,
            400);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
