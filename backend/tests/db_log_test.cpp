// The write-ahead log is folded back into the database file on a thread of its own, not
// by the commit that takes the log past its limit (that commit is a till's push, waiting
// for its answer).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "db/database.h"

namespace kovrin::backend {
namespace {

using Session = Database::Session;

std::uintmax_t sizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

TEST(WriteAheadLog, CommittedPagesReachTheDatabaseFileFromTheLog) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("kovrin-db-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".db");
  std::filesystem::remove(path);
  {
    Database db(path.string());
    db.write([](Session& s) { s.exec("CREATE TABLE sales (n INTEGER PRIMARY KEY, lines BLOB)"); });
    // About 1,500 pages of log: past the point where a checkpoint starts, far below the
    // one where a commit would make it itself.
    constexpr int kCommits = 300;
    constexpr int kBytes = 20000;
    for (int n = 0; n < kCommits; ++n) {
      db.write([&](Session& s) {
        auto insert = s.prepare("INSERT INTO sales (n, lines) VALUES (?, zeroblob(?))");
        insert.bind(1, n).bind(2, kBytes).run();
      });
    }
    // Only a checkpoint writes the database file; the checkpointer's has copied the
    // first thousand pages or so once the file holds that much.
    const std::uintmax_t copied = 1000 * 4096;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sizeOf(path) < copied && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(sizeOf(path), copied);
    const auto stored = db.read([](Session& s) {
      auto count = s.prepare("SELECT COUNT(*), SUM(length(lines)) FROM sales");
      count.step();
      return std::pair(count.integer(0), count.integer(1));
    });
    const std::pair<std::int64_t, std::int64_t> expected(kCommits, std::int64_t{kCommits} * kBytes);
    EXPECT_EQ(stored, expected);
  }
  // Closed, the log is folded in whole and removed.
  EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
}

}  // namespace
}  // namespace kovrin::backend
