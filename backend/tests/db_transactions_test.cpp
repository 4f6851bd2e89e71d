// One transaction holding several independent pieces of work (a push of changes): a
// piece that fails takes back only its own writes and its own after-commit actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.h"

namespace kovrin::backend {
namespace {

// Each test gets a database file holding one empty sales table. recordSale leaves two traces, a
// row and a queued announcement, so comparing storedSales() with announced_ shows whether both
// were kept or undone together.
class TransactionPieces : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ =
        std::filesystem::temp_directory_path() /
        ("kovrin-db-pieces-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    // A run that ended before TearDown can leave this file behind, and the plain CREATE TABLE
    // below would fail on a table already there.
    std::filesystem::remove(path_);
    db_ = std::make_unique<Database>(path_.string());
    db_->write([](Session& s) { s.exec("CREATE TABLE sales (id TEXT PRIMARY KEY)"); });
  }
  void TearDown() override {
    // The database is closed before its files go. Removing a suffix that does not exist is no
    // error, so the loop need not know which side files were made.
    db_.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(path_.string() + suffix);
    }
  }

  using Session = Database::Session;

  // Records a sale and an after-commit announcement of it; `fail` throws after both.
  void recordSale(Session& s, const std::string& id, bool fail) {
    auto insert = s.prepare("INSERT INTO sales (id) VALUES (?)");
    insert.bind(1, id).run();
    // The id is captured by value because the action runs after this call has returned. It is
    // queued before the throw, so a failing piece has both a row and an action to take back.
    db_->afterCommit([this, id] { announced_.push_back(id); });
    if (fail) {
      throw std::runtime_error("sale " + id + " failed");
    }
  }

  std::vector<std::string> storedSales() {
    return db_->read([](Session& s) {
      std::vector<std::string> ids;
      auto rows = s.prepare("SELECT id FROM sales ORDER BY id");
      while (rows.step()) {
        ids.push_back(rows.text(0));
      }
      return ids;
    });
  }

  std::filesystem::path path_;
  std::unique_ptr<Database> db_;
  std::vector<std::string> announced_;
};

TEST_F(TransactionPieces, AFailedPieceIsUndoneAloneAndTheOthersCommit) {
  std::vector<std::string> failures;
  db_->write([&](Session&) {
    for (const auto& [id, fail] : std::vector<std::pair<std::string, bool>>{
             {"a", false}, {"b", true}, {"c", false}, {"d", true}}) {
      // The catch sits inside the write callback: the exception of "b" never leaves the
      // transaction, which goes on to "c".
      try {
        db_->undoOnThrow([&](Session& s) { recordSale(s, id, fail); });
      } catch (const std::runtime_error& error) {
        failures.push_back(error.what());
      }
    }
  });
  EXPECT_EQ(failures, (std::vector<std::string>{"sale b failed", "sale d failed"}));
  EXPECT_EQ(storedSales(), (std::vector<std::string>{"a", "c"}));
  // announced_ is not sorted, unlike storedSales(), so this also checks that actions run in the
  // order they were queued.
  EXPECT_EQ(announced_, (std::vector<std::string>{"a", "c"}));
}

TEST_F(TransactionPieces, TheTransactionStillRollsBackWhole) {
  EXPECT_THROW(db_->write([&](Session&) {
    // This piece succeeds, yet its row and its announcement must still go when the callback throws
    // afterwards.
    db_->undoOnThrow([&](Session& s) { recordSale(s, "a", false); });
    throw std::runtime_error("the push failed after its pieces");
  }),
               std::runtime_error);
  EXPECT_TRUE(storedSales().empty());
  EXPECT_TRUE(announced_.empty());
  // The connection is usable again.
  db_->write([&](Session& s) { recordSale(s, "b", false); });
  EXPECT_EQ(storedSales(), (std::vector<std::string>{"b"}));
}

TEST_F(TransactionPieces, APieceRunsOnlyInsideATransaction) {
  // The empty table below shows that the refused piece left no row.
  EXPECT_THROW(db_->undoOnThrow([&](Session& s) { recordSale(s, "a", false); }), std::logic_error);
  EXPECT_TRUE(storedSales().empty());
}

}  // namespace
}  // namespace kovrin::backend
