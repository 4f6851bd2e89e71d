#include "db/wal_checkpointer.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace kovrin::backend {

WalCheckpointer::WalCheckpointer(sqlite3* writer, std::string path) : path_(std::move(path)) {
  // Replaces SQLite's own checkpoint after commit (one hook per connection).
  sqlite3_wal_hook(writer, &WalCheckpointer::afterCommit, this);
  thread_ = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_one();
  thread_.join();
}

int WalCheckpointer::afterCommit(void* self, sqlite3* writer, const char* database, int pages) {
  if (pages >= kCommitItselfAt) {
    sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (pages >= kStartAt) {
    auto& checkpointer = *static_cast<WalCheckpointer*>(self);
    {
      std::lock_guard lock(checkpointer.mutex_);
      checkpointer.due_ = true;
    }
    checkpointer.wanted_.notify_one();
  }
  return SQLITE_OK;
}

void WalCheckpointer::run() {
  sqlite3* opened = nullptr;
  const int status = sqlite3_open_v2(path_.c_str(), &opened,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Closed on every way out, a failed open included (SQLite hands back a handle then too).
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection(opened, &sqlite3_close);
  if (status != SQLITE_OK) {
    std::fprintf(stderr, "[db] the log of %s is checkpointed by commits: cannot open it: %s\n",
                 path_.c_str(), opened != nullptr ? sqlite3_errmsg(opened) : "no memory");
    return;
  }
  // The database file is synced after each checkpoint, as the writer's setting asks.
  sqlite3_exec(connection.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [this] { return due_ || stopping_; });
    if (stopping_) {
      break;
    }
    due_ = false;
    lock.unlock();
    // Passive: copies what it can without waiting for readers or the writer; a log it
    // cannot finish is taken up again after a later commit.
    sqlite3_wal_checkpoint_v2(connection.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
    lock.lock();
  }
}

}  // namespace kovrin::backend
