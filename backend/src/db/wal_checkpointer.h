#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kovrin::backend {

// Copies committed pages from the write-ahead log back into the database file on a
// thread and connection of its own. SQLite otherwise does it inside the commit that
// takes the log past its limit, and that commit (a till's push, say) waits for some
// thousand page writes and a sync of the database file before it is answered. Readers
// and the writer go on while a checkpoint runs; a log that grows far past the limit all
// the same (the thread cannot keep up, or its connection failed) is still checkpointed by
// the commit, as SQLite would.
class WalCheckpointer {
 public:
  // `writer` is the connection whose commits fill the log of the database at `path`.
  WalCheckpointer(sqlite3* writer, std::string path);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Log sizes, in pages: a checkpoint is started at the first, and made by the commit
  // itself at the second.
  static constexpr int kStartAt = 1000;
  static constexpr int kCommitItselfAt = 8000;

 private:
  static int afterCommit(void* self, sqlite3* writer, const char* database, int pages);
  void run();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kovrin::backend
