// Pushing a device's queued changes: each applied at most once, sales recorded as real
// orders, offline edits merged with the server winning newer rows, and nothing applied
// that the caller may not do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

// Orders in the store's feed made from the sale with this client id.
std::vector<Json> ordersOfSale(httplib::Client& client, const std::string& token,
                               const std::string& clientUuid) {
  // The count comes from the feed a device would pull, not from a push's answer, so an order made
  // twice from one sale shows up as two rows under different server ids.
  std::vector<Json> found;
  for (const auto& [id, row] : rowsOf(pullAll(client, token), "orders")) {
    // A deleted row stays in the feed with deleted_at set, so it has to be skipped here or a
    // removed order would still be counted.
    if (row.value("client_uuid", "") == clientUuid && !row.contains("deleted_at")) {
      found.push_back(row);
    }
  }
  return found;
}

// Sets created_at but no updated_at, which a pushed row must carry to be accepted. Callers that
// need a particular updated_at add it themselves. The email is the same whatever the id, so a test
// that stores two customers and cares about the email has to change one.
Json newCustomer(const std::string& id) {
  return {{"_id", id},
          {"first_name", "Njeri"},
          {"last_name", "Mwangi"},
          {"email", "njeri@example.co.ke"},
          {"phone", "+254712345678"},
          {"created_at", isoFromNow()}};
}

// Three pushes run in order against one store: the first records both changes, the identical
// second is answered from what was recorded, and the third reuses the ids with other contents.
// Telling the second from the third takes a comparison of contents as well as of ids.
TEST(SyncPush, TheSameBatchTwiceMakesOneOrderAndAChangedRowUnderAUsedIdIsRejected) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "dedup.push@example.co.ke");
  const std::string sellerId = owner.seller.value("_id", "");
  // One string serves as both the mutation's id and the sale's client id, which is how
  // ordersOfSale finds the order later.
  const Json sale = offlineSale("0k3xq2ab9-4fj2k1qz-9sd0", sellerId);
  const Batch batch = {
      upsertOf("0k3xq2ab9-4fj2k1qz-9sd0", "orders", sale),
      upsertOf("0k3xq2ac1-a1b2c3d4-e5f6", "customers", newCustomer(deviceObjectId(77)))};

  JsonAnswer first = push(client, owner.token, batch);
  ASSERT_EQ(first.status, 200) << first.raw;
  // Results come back in the order of the batch, so index 0 is the sale and index 1 the customer.
  // The size is asserted before either is read.
  ASSERT_EQ(first.body["results"].size(), 2u);
  const Json& recorded = first.body["results"][0];
  EXPECT_EQ(recorded["id"], "0k3xq2ab9-4fj2k1qz-9sd0");
  // This has to be an ASSERT: the checks below read server_row through a const reference, and
  // looking up a missing key that way is undefined behaviour.
  ASSERT_EQ(recorded["status"], "ok") << recorded.dump();
  // The server's own order: its id and number, the device's sale behind it.
  EXPECT_NE(recorded["server_row"]["_id"], sale["_id"]);
  EXPECT_NE(recorded["server_row"].value("order_number", ""), sale["order_number"]);
  EXPECT_EQ(recorded["server_row"]["client_uuid"], sale["client_uuid"]);
  EXPECT_EQ(first.body["results"][1]["status"], "ok") << first.body["results"][1].dump();

  // The answer was lost; the device pushes the same batch again.
  JsonAnswer again = push(client, owner.token, batch);
  ASSERT_EQ(again.status, 200) << again.raw;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(again.body["results"][i]["status"], "dedup") << again.body["results"][i].dump();
    // The repeat must return the same row as the first answer, so a device that lost that answer
    // still learns the server's id and number for its sale.
    EXPECT_EQ(again.body["results"][i]["server_row"], first.body["results"][i]["server_row"]);
  }
  EXPECT_EQ(ordersOfSale(client, owner.token, "0k3xq2ab9-4fj2k1qz-9sd0").size(), 1u);

  // A different change under a used id is refused, not taken as the old one.
  Json changedSale = sale;
  changedSale["notes"] = "edited after the push";
  // Copied from the pushed mutation so that the _id and the other fields stay equal and the phone
  // is the one difference.
  Json changedCustomer = batch[1]["row"];
  changedCustomer["phone"] = "+254700000000";
  JsonAnswer reused = push(client, owner.token,
                           {upsertOf("0k3xq2ab9-4fj2k1qz-9sd0", "orders", changedSale),
                            upsertOf("0k3xq2ac1-a1b2c3d4-e5f6", "customers", changedCustomer)});
  ASSERT_EQ(reused.status, 200) << reused.raw;
  for (const auto& result : reused.body["results"]) {
    EXPECT_EQ(result["status"], "rejected") << result.dump();
    // The reason is checked too, because a rejection for some other rule would also have the
    // status "rejected".
    EXPECT_NE(result.value("reason", "").find("already used"), std::string::npos) << result.dump();
  }
  EXPECT_EQ(ordersOfSale(client, owner.token, "0k3xq2ab9-4fj2k1qz-9sd0").size(), 1u);
  const auto customers = rowsOf(pullAll(client, owner.token), "customers");
  // The phone is still the one from the first push, not +254700000000. at() throws if the customer
  // is missing, which fails the test as well.
  EXPECT_EQ(customers.at(deviceObjectId(77))["phone"], "+254712345678");
}

// The nine bad changes and one good one travel in a single push. Each has a non-empty id, so the
// server can answer 200 and refuse them individually. A batch whose entries lack an id gets 400 as
// a whole, as the next test shows.
TEST(SyncPush, MalformedChangesAreRejectedOneByOneAndTheOthersApply) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "rejects.push@example.co.ke");
  const std::string sellerId = owner.seller.value("_id", "");

  Json noStamp = upsertOf("r-stamp", "customers", newCustomer(deviceObjectId(5)));
  // Erased from the finished mutation rather than from the customer, since newCustomer never sets
  // the field.
  noStamp["row"].erase("updated_at");
  Json clientTimeNumber = upsertOf("r-time", "customers", newCustomer(deviceObjectId(6)));
  clientTimeNumber["client_time"] = 1765800000000;
  Json wrongTotal = offlineSale("r-total-sale", sellerId);
  // Altered after the sale is built, so the total is the one field that differs from what
  // offlineSale made, and the reason has to name it.
  wrongTotal["total"] = 9999;
  struct Case {
    Json mutation;
    std::string reason;  // a part of the reason given
  };
  const std::vector<Case> cases = {
      {upsertOf("r-table", "invoices", {{"_id", deviceObjectId(1)}}), "unknown table"},
      {{{"id", "r-op"},
        {"table", "customers"},
        {"op", "merge"},
        {"row", newCustomer(deviceObjectId(2))}},
       "unknown op"},
      {{{"id", "r-row"}, {"table", "customers"}, {"op", "upsert"}, {"row", "Njeri"}},
       "row must be an object"},
      {upsertOf("r-id", "customers", {{"first_name", "Njeri"}}), "row._id"},
      {noStamp, "row.updated_at"},
      {clientTimeNumber, "client_time"},
      {deleteOf("r-order-delete", "orders", deviceObjectId(3)), "cannot be deleted"},
      {upsertOf("r-staff", "staff",
                {{"_id", deviceObjectId(4)}, {"permissions", {"manage_staff"}}}),
       "staff"},
      {upsertOf("r-total", "orders", wrongTotal), "total"},
  };
  Batch mutations;
  for (const auto& c : cases) {
    mutations.push_back(c.mutation);
  }
  // The good change goes last, at index 9, so a server that stopped at the first bad one would
  // never reach it.
  mutations.push_back(upsertOf("r-good", "customers", newCustomer(deviceObjectId(9))));

  JsonAnswer answer = push(client, owner.token, mutations);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  const Json& results = answer.body["results"];
  // A rejected change gets a result too: nine refusals and one success make ten. Asserted first
  // because the loop and the check after it index up to cases.size().
  ASSERT_EQ(results.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].mutation.dump());
    // Pins each result to its mutation by id, so a refusal reported against the wrong change is
    // caught even if the status matches.
    EXPECT_EQ(results[i]["id"], cases[i].mutation["id"]);
    EXPECT_EQ(results[i]["status"], "rejected") << results[i].dump();
    EXPECT_NE(results[i].value("reason", "").find(cases[i].reason), std::string::npos)
        << results[i].dump();
  }
  EXPECT_EQ(results[cases.size()]["status"], "ok") << results[cases.size()].dump();

  // Nothing of the rejected changes reached the store.
  const Pull pull = pullAll(client, owner.token);
  // The store is new and both order changes were refused, so it must hold no order at all.
  EXPECT_TRUE(rowsOf(pull, "orders").empty());
  // count() is used where a row should be absent, because at() would throw.
  EXPECT_EQ(rowsOf(pull, "customers").count(deviceObjectId(5)), 0u);
  EXPECT_EQ(rowsOf(pull, "staff").count(deviceObjectId(4)), 0u);
  EXPECT_EQ(rowsOf(pull, "customers").count(deviceObjectId(9)), 1u);
}

TEST(SyncPush, AMalformedPushIsRefusedWholeAndAppliesNothing) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "whole.push@example.co.ke");
  // Placed ahead of the broken entry in several cases below, so a server that applied entries as
  // it read them would leave this customer behind.
  const Json good = upsertOf("w-good", "customers", newCustomer(deviceObjectId(1)));
  Batch tooMany;
  // The bound is inclusive, so i runs from 0 to 100 and makes 101 mutations, one more than a push
  // may hold.
  for (int i = 0; i <= 100; ++i) {
    tooMany.push_back(
        upsertOf("w-many-" + std::to_string(i), "customers", newCustomer(deviceObjectId(100 + i))));
  }
  // Drops the last of the 101, leaving w-many-0 to w-many-99: exactly 100.
  Batch hundred(tooMany.begin(), tooMany.end() - 1);
  struct Case {
    const char* name;
    Json body;
    std::string named;
  };
  // Indexes in the expected errors count from zero: the good change is mutations[0], so the broken
  // one after it must be named as mutations[1].
  const std::vector<Case> cases = {
      {"no list", Json::object(), "mutations"},
      {"list of the wrong type", {{"mutations", "w-good"}}, "mutations"},
      {"more than 100", {{"mutations", tooMany}}, "100"},
      {"entry without an id", {{"mutations", {good, {{"table", "customers"}}}}}, "mutations[1].id"},
      {"entry that is not an object", {{"mutations", {good, 42}}}, "mutations[1]"},
      {"empty id",
       {{"mutations", {good, upsertOf("", "customers", newCustomer("x"))}}},
       "mutations[1].id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sent with request instead of push, because bodies such as an empty object or a string for
    // the list cannot be expressed as a Batch.
    JsonAnswer answer = request(client, "POST", "/sync/push", c.body, owner.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_NE(answer.body.value("error", "").find(c.named), std::string::npos) << answer.raw;
  }
  // Has to run before the full batch below, which adds customers of its own.
  EXPECT_TRUE(rowsOf(pullAll(client, owner.token), "customers").empty());

  // Exactly 100 is a full batch, not too many.
  JsonAnswer full = push(client, owner.token, hundred);
  ASSERT_EQ(full.status, 200) << full.raw.substr(0, 300);
  EXPECT_EQ(full.body["results"].size(), 100u);
  // No token is given here. The list itself is well formed though empty, so the 401 is about the
  // missing sign-in.
  EXPECT_EQ(request(client, "POST", "/sync/push", {{"mutations", Json::array()}}).status, 401);
}

TEST(SyncPush, OfflineEditsMergeIntoTheStoredRowAndANewerServerRowWins) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "merge.push@example.co.ke");
  const std::string id = deviceObjectId(42);
  // Stores the row that the steps start from. If this fails, the expectations of the steps mean
  // nothing, hence the ASSERT.
  ASSERT_EQ(push(client, owner.token, {upsertOf("m-create", "customers", newCustomer(id))})
                .body["results"][0]["status"],
            "ok");
  using std::chrono::hours;
  using std::chrono::milliseconds;

  // Each step is one change of the same customer, in this order.
  struct Step {
    const char* name;
    Json mutation;
    std::string status;
    std::string notes;  // the customer's notes in the server row ("" for none)
    // Whether the returned row must carry deleted_at. When true, the notes and email are not
    // compared.
    bool tombstone;
  };
  // The stamps are fixed when this table is built, before the first step is pushed. With the
  // creation at about T, m-1 at T+1s is applied, m-2 and m-3 at T-1h lose, and m-4 at T+1h
  // deletes. Then m-5 at T+2h is newer than the deletion and still loses: a later stamp does not
  // bring a deleted row back.
  const std::vector<Step> steps = {
      {"edit made after the stored row: applied, other fields kept",
       upsertOf("m-1", "customers",
                {{"_id", id},
                 {"notes", "prefers M-Pesa"},
                 {"updated_at", isoFromNow(milliseconds(1000))}}),
       "ok", "prefers M-Pesa", false},
      {"edit made before the stored row last changed: the server's row stands",
       upsertOf("m-2", "customers",
                {{"_id", id}, {"notes", "stale"}, {"updated_at", isoFromNow(-hours(1))}}),
       "conflict", "prefers M-Pesa", false},
      {"delete made before the stored row last changed: the row stays",
       deleteOf("m-3", "customers", id, isoFromNow(-hours(1))), "conflict", "prefers M-Pesa",
       false},
      {"delete made after it: a tombstone", deleteOf("m-4", "customers", id, isoFromNow(hours(1))),
       "ok", "", true},
      {"edit of a deleted row: the deletion stands",
       upsertOf("m-5", "customers",
                {{"_id", id}, {"notes", "too late"}, {"updated_at", isoFromNow(hours(2))}}),
       "conflict", "", true},
      {"delete of a deleted row: nothing more to do",
       deleteOf("m-6", "customers", id, isoFromNow(hours(2))), "ok", "", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    JsonAnswer answer = push(client, owner.token, {step.mutation});
    ASSERT_EQ(answer.status, 200) << answer.raw;
    const Json& result = answer.body["results"][0];
    EXPECT_EQ(result["status"], step.status) << result.dump();
    // The row comes back on a conflict as well as on success, so a device whose edit lost can see
    // what the server kept.
    const Json& row = result["server_row"];
    ASSERT_TRUE(row.is_object()) << result.dump();
    EXPECT_EQ(row["_id"], id);
    EXPECT_EQ(!row.value("deleted_at", "").empty(), step.tombstone) << row.dump();
    if (!step.tombstone) {
      EXPECT_EQ(row.value("notes", ""), step.notes);
      EXPECT_EQ(row["email"], "njeri@example.co.ke") << "a partial edit keeps the other fields";
    }
    // What the device is told is what the store holds.
    const auto stored = rowsOf(pullAll(client, owner.token), "customers");
    // The whole row is compared, and tombstones are looked up the same way, so a deletion must
    // reach devices through the pull as a row, not as a gap.
    EXPECT_EQ(stored.at(id), row);
  }
}

// A missing permission rejects the single change and leaves the HTTP status at 200.
// manage_inventory covers suppliers but neither orders nor customers; the cashier's manage_orders
// and view_customers let both sales and new customers through but no supplier.
TEST(SyncPush, ChangesNeedThePermissionOfTheirTable) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "perm.push@example.co.ke");
  const std::string sellerId = owner.seller.value("_id", "");
  const SignedIn stockKeeper =
      addStaff(client, owner.token, "stock.keeper@example.co.ke", {"manage_inventory"});
  const SignedIn cashier =
      addStaff(client, owner.token, "cashier@example.co.ke", {"manage_orders", "view_customers"});
  struct Case {
    const char* who;
    std::string token;
    Json mutation;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"stock keeper sells", stockKeeper.token,
       upsertOf("p-1", "orders", offlineSale("p-1", sellerId)), "rejected"},
      {"stock keeper adds a customer", stockKeeper.token,
       upsertOf("p-2", "customers", newCustomer(deviceObjectId(2))), "rejected"},
      {"stock keeper adds a supplier", stockKeeper.token,
       upsertOf("p-3", "suppliers", {{"_id", deviceObjectId(3)}, {"company", "Kalimoni Farm"}}),
       "ok"},
      {"cashier sells", cashier.token, upsertOf("p-4", "orders", offlineSale("p-4", sellerId)),
       "ok"},
      {"cashier adds a customer", cashier.token,
       upsertOf("p-5", "customers", newCustomer(deviceObjectId(5))), "ok"},
      {"cashier adds a supplier", cashier.token,
       upsertOf("p-6", "suppliers", {{"_id", deviceObjectId(6)}, {"company", "Wakulima"}}),
       "rejected"},
      {"cashier raises a staff member's rights", cashier.token,
       upsertOf("p-7", "staff",
                {{"_id", cashier.staff.value("_id", "x")}, {"permissions", {"manage_staff"}}}),
       "rejected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    JsonAnswer answer = push(client, c.token, {c.mutation});
    ASSERT_EQ(answer.status, 200) << answer.raw;
    EXPECT_EQ(answer.body["results"][0]["status"], c.status) << answer.body["results"][0].dump();
  }
  // Uses a new id so that the refusal is for the permission and not for reusing p-1, and the
  // reason must name the permission that is lacking.
  const auto rejected =
      push(client, stockKeeper.token, {upsertOf("p-8", "orders", offlineSale("p-8", sellerId))});
  EXPECT_NE(rejected.body["results"][0].value("reason", "").find("manage_orders"),
            std::string::npos)
      << rejected.raw;
  // Read with the owner's token: the refused sale must have left no order behind, and the
  // cashier's accepted one exactly one.
  EXPECT_TRUE(ordersOfSale(client, owner.token, "p-1").empty());
  EXPECT_EQ(ordersOfSale(client, owner.token, "p-4").size(), 1u);
}

TEST(SyncPush, PushedChangesAreHeldToTheRulesOfTheirTablesRestRoutes) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "rules.push@example.co.ke");
  // Registered to provide the id of a real account, so the supplier link cases are not refused
  // merely because the account does not exist.
  const SignedIn otherStore = registerSeller(client, "other.push@example.co.ke");
  // Creates a record through its REST route and returns the answer's body. It uses EXPECT because
  // gtest's ASSERT macros return without a value and cannot be used in a function that returns
  // one.
  const auto made = [&](const std::string& path, const Json& body) {
    JsonAnswer answer = request(client, "POST", path, body, owner.token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.body;
  };
  const std::string flour = made(
      "/products", {{"title", "Unga 2kg"}, {"price", 100}, {"barcode", "6001234500011"}})["_id"];
  // Its id is not kept; it exists to hold barcode 6001234500028, which the x-barcode case then
  // tries to give to the flour.
  made("/products", {{"title", "Sukari 1kg"}, {"price", 150}, {"barcode", "6001234500028"}});
  // The empty id is a filler: later changes use the _id taken from the answer.
  const std::string customer = made("/buyers", newCustomer(""))["customer"]["_id"];
  const std::string supplier =
      made("/suppliers", {{"company", "Kalimoni Farm"}})["supplier"]["_id"];

  // Each change is made after the stored rows, so only the rules can refuse it.
  const auto later = [](const std::string& id, const std::string& table, Json row) {
    // Overwrites any stamp in the row. An older stamp could be answered with "conflict", as in the
    // merge test, and the rule under test would go unproven.
    row["updated_at"] = isoFromNow(std::chrono::hours(1));
    return upsertOf(id, table, std::move(row));
  };
  struct Case {
    Json mutation;
    std::string reason;  // a part of the reason given
  };
  const std::vector<Case> cases = {
      {later("x-credit", "customers", {{"_id", customer}, {"store_credit", {{"KES", 100000000}}}}),
       "store_credit"},
      {later("x-new-credit", "customers",
             [&] {
               Json row = newCustomer(deviceObjectId(8));
               // The customer created above already has newCustomer's email, so a different one
               // leaves store_credit as the thing to refuse.
               row["email"] = "wambui@example.co.ke";
               row["store_credit"] = {{"KES", 100000000}};
               return row;
             }()),
       "store_credit"},
      {later("x-total", "customers", {{"_id", customer}, {"total_spent", 5000}}), "total_spent"},
      {later("x-email", "customers", {{"_id", customer}, {"email", "njeri at home"}}), "email"},
      {later("x-price", "products", {{"_id", flour}, {"price", -5}}), "price"},
      {later("x-sold", "products", {{"_id", flour}, {"sold_count", 5000}}), "sold_count"},
      {later("x-status", "products", {{"_id", flour}, {"status", "for sale"}}), "status"},
      {later("x-stock", "products", {{"_id", flour}, {"stock", "lots"}}), "stock"},
      {later("x-collection", "products", {{"_id", flour}, {"collection_ids", {"no-such-list"}}}),
       "collection_ids"},
      {later("x-barcode", "products", {{"_id", flour}, {"barcode", "6001234500028"}}),
       "6001234500028"},
      {later("x-link", "suppliers",
             {{"_id", supplier}, {"kovrin_account_id", otherStore.seller.value("_id", "")}}),
       "kovrin_account_id"},
      {later("x-new-link", "suppliers",
             {{"_id", deviceObjectId(9)},
              {"company", "Wakulima"},
              {"kovrin_account_id", otherStore.seller.value("_id", "")}}),
       "kovrin_account_id"},
      {later("x-supplier", "suppliers", {{"_id", supplier}, {"whatsapp", "+254 712"}}), "whatsapp"},
      {later("x-po", "purchase_orders", {{"_id", deviceObjectId(10)}, {"status", "closed_paid"}}),
       "purchase_orders"},
  };
  Batch mutations;
  for (const auto& c : cases) {
    mutations.push_back(c.mutation);
  }
  JsonAnswer answer = push(client, owner.token, mutations);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].mutation.dump());
    const Json& result = answer.body["results"][i];
    EXPECT_EQ(result["status"], "rejected") << result.dump();
    EXPECT_NE(result.value("reason", "").find(cases[i].reason), std::string::npos) << result.dump();
  }
  // Pulled once after the whole batch, so these checks cover the combined effect of several
  // refused edits to the same flour, customer and supplier rows.
  const Pull refused = pullAll(client, owner.token);
  const Json stored = rowsOf(refused, "products").at(flour);
  EXPECT_EQ(stored["price"], 100);
  EXPECT_EQ(stored["sold_count"], 0);
  EXPECT_EQ(stored["barcode"], "6001234500011");
  // A customer created without credit has no such field, so even a zero amount here would mean the
  // refused change left a trace.
  EXPECT_FALSE(rowsOf(refused, "customers").at(customer).contains("store_credit"));
  EXPECT_EQ(rowsOf(refused, "customers").count(deviceObjectId(8)), 0u);
  // value() reads an absent link as "", so both a missing and an empty field count as not linked.
  EXPECT_EQ(rowsOf(refused, "suppliers").at(supplier).value("kovrin_account_id", ""), "");

  // A well-formed edit is tidied as the product screen's own save would be.
  JsonAnswer edited =
      push(client, owner.token,
           {later("x-good", "products", {{"_id", flour}, {"price", 120}, {"status", "DRAFT"}})});
  const Json& result = edited.body["results"][0];
  ASSERT_EQ(result["status"], "ok") << result.dump();
  EXPECT_EQ(result["server_row"]["price"], 120);
  // "DRAFT" was pushed and "draft" is stored, while "for sale" was refused above: letter case is
  // tidied, an unknown status is not.
  EXPECT_EQ(result["server_row"]["status"], "draft");
  EXPECT_EQ(result["server_row"]["sold_count"], 0);
  EXPECT_EQ(result["server_row"]["title"], "Unga 2kg");
}

TEST(SyncPush, APushInterruptedBetweenCommitAndAnswerThenRetriedMakesExactlyOneOrder) {
  // The server dies right after the first push commits, before it answers.
  ::setenv("KOVRIN_TEST_EXIT_AFTER_PUSH_COMMIT", "1", 1);
  // The variable must be set before this line, since a process gets its environment when it
  // starts. It is cleared straight afterwards so that the restart below does not die on its push
  // too.
  BackendProcess server;
  ::unsetenv("KOVRIN_TEST_EXIT_AFTER_PUSH_COMMIT");
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "crash.push@example.co.ke");
  const std::string sellerId = owner.seller.value("_id", "");
  const Batch batch = {upsertOf("0k3xr00aa-crash0001-0001", "orders",
                                offlineSale("0k3xr00aa-crash0001-0001", sellerId))};

  JsonAnswer lost = push(client, owner.token, batch);
  // A status of -1 stands for no HTTP answer at all. Any real status would mean the server
  // outlived the push and the retry below would test nothing new.
  EXPECT_EQ(lost.status, -1) << "the push was answered: " << lost.raw;

  server.restart();
  httplib::Client restarted = server.client();
  // The identical batch is sent, same id and contents, since changed contents under a used id
  // would be rejected.
  JsonAnswer retried = push(restarted, owner.token, batch);
  ASSERT_EQ(retried.status, 200) << retried.raw;
  // "dedup" shows that the used id survived the crash, and the count below that the order did. Had
  // the order been kept without its id, the retry would make a second one; the id without the
  // order would leave none.
  EXPECT_EQ(retried.body["results"][0]["status"], "dedup") << retried.raw;
  EXPECT_EQ(ordersOfSale(restarted, owner.token, "0k3xr00aa-crash0001-0001").size(), 1u);
}

TEST(SyncPush, APushedOfflineSaleGetsItsTaxReceiptWithinSeconds) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "etims.push@example.co.ke");
  const std::string sellerId = owner.seller.value("_id", "");
  JsonAnswer pushed = push(client, owner.token,
                           {upsertOf("0k3xs11bb-etims001-0001", "orders",
                                     offlineSale("0k3xs11bb-etims001-0001", sellerId))});
  ASSERT_EQ(pushed.status, 200) << pushed.raw;
  ASSERT_EQ(pushed.body["results"][0]["status"], "ok") << pushed.raw;

  Json order;
  // The receipt may arrive after the push is answered, so the feed is polled about every 200 ms
  // for up to ten seconds. steady_clock is used because changes to the system time do not move it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    auto orders = ordersOfSale(client, owner.token, "0k3xs11bb-etims001-0001");
    // Checked on each round: front() needs an element, and fetching the receipt must not produce a
    // second order.
    ASSERT_EQ(orders.size(), 1u);
    order = orders.front();
    if (order.value("etims_sync_status", "") == "synced") {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // The loop also ends when time runs out, so the status is checked again here. order then holds
  // the last row pulled, which the failure message prints.
  EXPECT_EQ(order.value("etims_sync_status", ""), "synced") << order.dump();
  for (const char* field :
       {"etims_cu_number", "etims_invoice_number", "etims_qr_url", "etims_synced_at"}) {
    // An absent field reads as "" and fails like an empty one, with its name in the message.
    EXPECT_FALSE(order.value(field, "").empty()) << field << " missing: " << order.dump();
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
