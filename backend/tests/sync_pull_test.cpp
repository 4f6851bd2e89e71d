// The change feed: a device's pulls fill an empty cache with every row once, page by page,
// without missing or repeating rows while others write, and only ever with its own store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <set>

#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

// Each pushed change is committed (and flushed to disk) on its own, so writing the
// thousands of rows these tests page through takes most of a minute on a disk. Where
// there is a RAM disk the test servers keep their databases there; a killed or
// restarted process finds its commits all the same.
void keepDatabasesInMemory() {
  if (::access("/dev/shm", W_OK) == 0) {
    ::setenv("TMPDIR", "/dev/shm", 1);
  }
}

std::string customerId(const std::string& prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%020d", prefix.c_str(), n);
  return std::string(text).substr(0, 24);
}

Json customer(const std::string& id, int n) {
  return {{"_id", id},
          {"first_name", "Achieng"},
          {"last_name", "Customer " + std::to_string(n)},
          {"email", "buyer" + std::to_string(n) + "@example.co.ke"},
          {"phone", "+2547" + std::to_string(10000000 + n)}};
}

// Pushes `count` new customers with ids from customerId(prefix, first...).
void pushCustomers(httplib::Client& client, const std::string& token, const std::string& prefix,
                   int first, int count) {
  for (int start = first; start < first + count; start += 100) {
    Batch mutations;
    for (int n = start; n < std::min(first + count, start + 100); ++n) {
      mutations.push_back(upsertOf("m-" + prefix + std::to_string(n), "customers",
                                   customer(customerId(prefix, n), n)));
    }
    JsonAnswer answer = push(client, token, mutations);
    ASSERT_EQ(answer.status, 200) << answer.raw;
    for (const auto& result : answer.body["results"]) {
      ASSERT_EQ(result["status"], "ok") << result.dump();
    }
  }
}

// Each (table, id) at most once in one pull.
std::set<std::pair<std::string, std::string>> uniqueRows(const Pull& pull) {
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& [table, row] : pull.rows) {
    EXPECT_TRUE(seen.emplace(table, row.value("_id", "")).second)
        << table << " row " << row.value("_id", "") << " served twice in one pull";
  }
  return seen;
}

TEST(SyncPull, FullPullIntoAnEmptyCacheHoldsEveryRowOnceAndTombstonesForDeletions) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "wanjiku.pull@example.co.ke");
  pushCustomers(client, owner.token, "c", 0, 30);
  Batch suppliers;
  for (int n = 0; n < 4; ++n) {
    suppliers.push_back(
        upsertOf("s-" + std::to_string(n), "suppliers",
                 {{"_id", customerId("d", n)}, {"company", "Supplier " + std::to_string(n)}}));
  }
  Batch deletions;
  for (int n = 0; n < 30; n += 6) {
    // Deleted on a till a little later (a change made before the row's own stamp would
    // lose to it).
    deletions.push_back(deleteOf("del-" + std::to_string(n), "customers", customerId("c", n),
                                 isoFromNow(std::chrono::seconds(5))));
  }
  ASSERT_EQ(push(client, owner.token, suppliers).status, 200);
  JsonAnswer deleted = push(client, owner.token, deletions);
  ASSERT_EQ(deleted.status, 200);
  for (const auto& result : deleted.body["results"]) {
    EXPECT_EQ(result["status"], "ok") << result.dump();
  }

  const Pull pull = pullAll(client, owner.token);
  ASSERT_EQ(pull.status, 200) << pull.errorBody.dump();
  uniqueRows(pull);
  const auto customers = rowsOf(pull, "customers");
  for (int n = 0; n < 30; ++n) {
    const std::string id = customerId("c", n);
    ASSERT_EQ(customers.count(id), 1u) << id;
    const Json& row = customers.at(id);
    if (n % 6 == 0) {
      EXPECT_FALSE(row.value("deleted_at", "").empty()) << row.dump();
      EXPECT_FALSE(row.contains("email")) << "a tombstone carries no data: " << row.dump();
    } else {
      EXPECT_FALSE(row.contains("deleted_at")) << row.dump();
      EXPECT_EQ(row["email"], "buyer" + std::to_string(n) + "@example.co.ke");
      EXPECT_FALSE(row.value("updated_at", "").empty());
    }
  }
  EXPECT_EQ(rowsOf(pull, "suppliers").size(), 4u);

  Cache cache;
  mergeInto(cache, pull);
  EXPECT_EQ(cache["customers"].size(), 25u);

  // Nothing changed since: the next pull is empty and its time does not go back.
  const Pull again = pullAll(client, owner.token, pull.serverTime);
  ASSERT_EQ(again.status, 200);
  EXPECT_TRUE(again.rows.empty()) << again.rows.size() << " rows came again";
  EXPECT_GE(again.serverTime, pull.serverTime);
}

// A browser asks for brotli on every request; the library's brotli took seconds per
// page, so JSON answers go out uncompressed (loopback gains nothing from compression).
TEST(SyncPull, PagesAreSentUncompressedWhateverTheBrowserAccepts) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "brotli.pull@example.co.ke");
  pushCustomers(client, owner.token, "z", 0, 40);
  client.set_decompress(false);
  auto page = client.Get("/api/v1/sync/pull", {{"Authorization", "Bearer " + owner.token},
                                               {"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  ASSERT_EQ(page->status, 200) << page->body;
  EXPECT_EQ(page->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(page->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(Json::parse(page->body)["changes"]["customers"].size(), 40u)
      << page->body.substr(0, 200);
}

TEST(SyncPull, PagingWhileAnotherClientWritesMissesNothingAndRepeatsNothing) {
  keepDatabasesInMemory();
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "paging.pull@example.co.ke");
  pushCustomers(client, owner.token, "p", 0, 5000);

  // The other till: new customers and edits of existing ones, in a loop, until the pull
  // is done. Edits move rows the pull has not reached yet past its high-water mark.
  std::atomic<bool> stop = false;
  std::atomic<int> batches = 0;
  std::set<std::string> written;
  std::thread writer([&] {
    auto other = server.client();
    for (int batch = 0; !stop; ++batch) {
      Batch mutations;
      for (int i = 0; i < 10; ++i) {
        const int n = 10000 + batch * 10 + i;
        mutations.push_back(
            upsertOf("w-" + std::to_string(n), "customers", customer(customerId("w", n), n)));
        written.insert(customerId("w", n));
        const int edited = (batch * 487 + i * 53) % 5000;
        // Stamped ahead so that the edit wins over however recent the stored row is.
        Json edit = {{"_id", customerId("p", edited)},
                     {"notes", "edited in batch " + std::to_string(batch)},
                     {"updated_at", isoFromNow(std::chrono::minutes(1))}};
        mutations.push_back(upsertOf("e-" + std::to_string(n), "customers", edit));
      }
      JsonAnswer answer = push(other, owner.token, mutations);
      if (answer.status != 200) {
        ADD_FAILURE() << "writer push failed: " << answer.raw;
        return;
      }
      for (const auto& result : answer.body["results"]) {
        if (result["status"] != "ok") {
          ADD_FAILURE() << "writer change not applied: " << result.dump();
          return;
        }
      }
      ++batches;
    }
  });
  // Each page waits until the writer has committed more, so pages and writes interleave.
  auto waitForWrites = [&] {
    const int seen = batches;
    for (int i = 0; i < 500 && batches == seen; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  while (batches == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const Pull first = pullAll(client, owner.token, {}, waitForWrites);
  stop = true;
  writer.join();
  ASSERT_EQ(first.status, 200) << first.errorBody.dump();
  EXPECT_GT(first.pages, 5);
  uniqueRows(first);

  // The next pull brings what was written during and after the first one.
  const Pull second = pullAll(client, owner.token, first.serverTime);
  ASSERT_EQ(second.status, 200);
  uniqueRows(second);
  EXPECT_FALSE(second.rows.empty()) << "writes made during the pull must come in the next one";

  Cache cache;
  mergeInto(cache, first);
  mergeInto(cache, second);
  for (const auto& id : written) {
    EXPECT_EQ(cache["customers"].count(id), 1u) << "written customer " << id << " was missed";
  }
  for (int n = 0; n < 5000; ++n) {
    ASSERT_EQ(cache["customers"].count(customerId("p", n)), 1u) << "customer " << n << " missed";
  }
  // The cache built from the two pulls is the server's state, edits included.
  const Pull snapshot = pullAll(client, owner.token);
  Cache expected;
  mergeInto(expected, snapshot);
  ASSERT_EQ(cache["customers"].size(), expected["customers"].size());
  for (const auto& [id, row] : expected["customers"]) {
    EXPECT_EQ(cache["customers"][id], row) << "customer " << id << " is stale in the cache";
  }
}

class SyncPullOfTwoStores : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { keepDatabasesInMemory(); }

  void SetUp() override {
    a = registerSeller(client, "store.a@example.co.ke", "Till-pass-2026!", "Duka A");
    b = registerSeller(client, "store.b@example.co.ke", "Till-pass-2026!", "Duka B");
    // More than a page, so store A's pull hands out a cursor.
    pushCustomers(client, a.token, "a", 0, 600);
    pushCustomers(client, b.token, "b", 0, 5);
  }

  JsonAnswer firstPageOfA() {
    JsonAnswer page = pullPage(client, a.token, {}, {});
    EXPECT_TRUE(page.body.value("has_more", false)) << page.raw.substr(0, 200);
    return page;
  }

  BackendProcess server;
  httplib::Client client = server.client();
  SignedIn a;
  SignedIn b;
};

TEST_F(SyncPullOfTwoStores, AStoresPullNeverHoldsAnotherStoresRows) {
  const Pull pullB = pullAll(client, b.token);
  ASSERT_EQ(pullB.status, 200);
  const auto customers = rowsOf(pullB, "customers");
  EXPECT_EQ(customers.size(), 5u);
  std::set<std::string> idsOfA;
  for (int n = 0; n < 600; ++n) {
    idsOfA.insert(customerId("a", n));
  }
  for (const auto& [table, row] : pullB.rows) {
    EXPECT_EQ(idsOfA.count(row.value("_id", "")), 0u)
        << "store A's row in B's pull: " << row.dump();
  }

  // B's changes under A's ids touch only B's own rows.
  const std::string idOfA = customerId("a", 7);
  JsonAnswer pushed =
      push(client, b.token,
           {deleteOf("b-del", "customers", idOfA),
            upsertOf("b-up", "customers", {{"_id", customerId("a", 8)}, {"notes", "B"}})});
  ASSERT_EQ(pushed.status, 200);
  const auto rowsA = rowsOf(pullAll(client, a.token), "customers");
  ASSERT_EQ(rowsA.count(idOfA), 1u);
  EXPECT_FALSE(rowsA.at(idOfA).contains("deleted_at"));
  EXPECT_FALSE(rowsA.at(customerId("a", 8)).contains("notes"));
}

// The console reads the next cursor off the end of a page's text, before it parses the
// page, to ask for the next one meanwhile: the answer's fields keep their order, the
// cursor last. Rows of several tables in one page are grouped by table, each in change
// order.
TEST_F(SyncPullOfTwoStores, APageKeepsItsFieldOrderWithTheCursorLastAndEachTableInOrder) {
  Batch suppliers;
  for (int n = 0; n < 2; ++n) {
    suppliers.push_back(
        upsertOf("bs-" + std::to_string(n), "suppliers",
                 {{"_id", customerId("s", n)}, {"company", "Supplier " + std::to_string(n)}}));
  }
  ASSERT_EQ(push(client, b.token, suppliers).status, 200);
  pushCustomers(client, b.token, "b", 5, 3);

  const JsonAnswer firstOfA = firstPageOfA();
  const JsonAnswer onlyOfB = pullPage(client, b.token, {}, {});
  ASSERT_EQ(onlyOfB.status, 200) << onlyOfB.raw;
  for (const JsonAnswer* page : {&firstOfA, &onlyOfB}) {
    const std::string& text = page->raw;
    const std::string cursor = page->body.value("next_cursor", "");
    const std::string end = "\"next_cursor\":\"" + cursor + "\"}";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.rfind("{\"changes\":{", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text.substr(text.size() - 300);
    const auto serverTime = text.rfind(",\"server_time\":");
    const auto hasMore = text.rfind(",\"has_more\":");
    EXPECT_LT(serverTime, hasMore) << text.substr(text.size() - 300);
    EXPECT_LT(hasMore, text.size() - end.size()) << text.substr(text.size() - 300);
  }
  EXPECT_FALSE(firstOfA.body.value("next_cursor", "").empty());

  std::vector<std::string> customers;
  for (const auto& row : onlyOfB.body["changes"]["customers"]) {
    customers.push_back(row.value("_id", ""));
  }
  std::vector<std::string> expected;
  for (int n = 0; n < 8; ++n) {
    expected.push_back(customerId("b", n));
  }
  EXPECT_EQ(customers, expected);
  ASSERT_EQ(onlyOfB.body["changes"]["suppliers"].size(), 2u) << onlyOfB.raw;
  EXPECT_EQ(onlyOfB.body["changes"]["suppliers"][1].value("_id", ""), customerId("s", 1));
}

TEST_F(SyncPullOfTwoStores, MalformedSinceOrCursorIsRefusedNamingIt) {
  const JsonAnswer firstPage = firstPageOfA();
  const std::string cursorA = firstPage.body.value("next_cursor", "");
  ASSERT_FALSE(cursorA.empty());
  struct Case {
    const char* name;
    std::string token;
    std::string since;
    std::string cursor;
    int status;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"since that is not a time", b.token, "yesterday", "", 400, "since"},
      {"since in another format", b.token, "15/12/2026 10:00", "", 400, "since"},
      {"cursor that is not base64", b.token, "", "not a cursor!", 400, "cursor"},
      {"cursor of the wrong shape", b.token, "", "eyJ2IjoxfQ", 400, "cursor"},
      {"cursor cut short", b.token, "", cursorA.substr(0, cursorA.size() / 2), 400, "cursor"},
      {"cursor of another store", b.token, "", cursorA, 400, "cursor"},
      {"no session", "", "", "", 401, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonAnswer answer = pullPage(client, c.token, c.since, c.cursor);
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    EXPECT_NE(answer.body.value("error", "").find(c.named), std::string::npos) << answer.raw;
  }

  // The cursor still works for its own store, and goes on where the first page ended.
  JsonAnswer next = pullPage(client, a.token, {}, cursorA);
  ASSERT_EQ(next.status, 200) << next.raw;
  std::set<std::string> customers;
  for (const JsonAnswer* page : {&firstPage, static_cast<const JsonAnswer*>(&next)}) {
    for (const auto& row : page->body["changes"]["customers"]) {
      EXPECT_TRUE(customers.insert(row.value("_id", "")).second) << row.dump();
    }
  }
  EXPECT_EQ(customers.size(), 600u);
}

TEST_F(SyncPullOfTwoStores, APullCutShortGoesOnFromThePageItStoppedAt) {
  // The console stops after a fixed number of pages and keeps the last server_time it
  // saw; the rest of the feed must come in its next pull.
  const JsonAnswer firstPage = firstPageOfA();
  const std::string stoppedAt = firstPage.body.value("server_time", "");
  ASSERT_FALSE(stoppedAt.empty());
  const Pull rest = pullAll(client, a.token, stoppedAt);
  ASSERT_EQ(rest.status, 200);
  std::set<std::string> customers;
  for (const auto& row : firstPage.body["changes"]["customers"]) {
    customers.insert(row.value("_id", ""));
  }
  for (const auto& [id, row] : rowsOf(rest, "customers")) {
    EXPECT_TRUE(customers.insert(id).second) << "customer " << id << " came again";
  }
  EXPECT_EQ(customers.size(), 600u);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
