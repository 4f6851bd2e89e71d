#pragma once

#include <sqlite3.h>

#include "db/wal_checkpointer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kovrin::backend {

// A failure of the database itself (not of a request): the server answers 500.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open transaction is gone (SQLite rolled it back after a failure): none of its
// work will be stored.
class TransactionLost : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// A prepared statement, reset for reuse when it goes back to the cache. Values are
// always bound, never spliced into the SQL text.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
  Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // A statement left mid-way would hold its read snapshot open until its SQL text is
  // prepared again; writes from elsewhere would stay invisible until then.
  ~Statement() {
    if (handle_ != nullptr) {
      sqlite3_reset(handle_);
    }
  }

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) {
    return bind(index, std::string_view(text));
  }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::nullopt_t);
  Statement& bind(int index, const std::optional<std::string>& text);

  // Advances to the next row; false when there is none left. Throws on errors.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  std::string text(int column) const;
  std::optional<std::string> optionalText(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  bool isNull(int column) const;

  void reset();

 private:
  sqlite3_stmt* handle_;
};

// The backend's one SQLite connection. Every use goes through read() or write(), which
// hold the connection's lock, so statements never interleave; write() wraps its work in
// one transaction that commits when the work returns and rolls back when it throws.
class Database {
 public:
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Access to the connection inside read() / write().
  class Session {
   public:
    // The cached statement for this SQL text, reset and ready to bind. One use at a time
    // per SQL text: finish reading its rows before preparing the same text again.
    Statement prepare(const std::string& sql);
    void exec(const std::string& sql);
    std::int64_t changes() const;

   private:
    friend class Database;
    explicit Session(Database& db) : db_(db) {}
    Database& db_;
  };

  template <typename Work>
  auto read(Work&& work) {
    std::lock_guard lock(mutex_);
    Session session(*this);
    return work(session);
  }

  // A write() inside another write() joins the outer transaction.
  template <typename Work>
  auto write(Work&& work) {
    std::lock_guard lock(mutex_);
    Session session(*this);
    if (inTransaction_) {
      return work(session);
    }
    session.exec("BEGIN IMMEDIATE");
    inTransaction_ = true;
    try {
      if constexpr (std::is_void_v<decltype(work(session))>) {
        work(session);
        commit(session);
      } else {
        auto result = work(session);
        commit(session);
        return result;
      }
    } catch (...) {
      inTransaction_ = false;
      afterCommit_.clear();
      // SQLite has rolled back by itself after some failures (a full disk, an I/O error).
      if (sqlite3_get_autocommit(handle_) == 0) {
        session.exec("ROLLBACK");
      }
      throw;
    }
  }

  // Inside write(): when `work` throws, only what it changed is undone (and the
  // after-commit actions it queued are dropped) and the exception goes on; the rest of
  // the transaction stands. Throws TransactionLost instead when the failure has rolled
  // back the whole transaction, so that nothing done before it is taken as stored.
  template <typename Work>
  auto undoOnThrow(Work&& work) {
    std::lock_guard lock(mutex_);
    if (!inTransaction_) {
      throw std::logic_error("undoOnThrow() runs inside write()");
    }
    Session session(*this);
    const std::size_t queued = afterCommit_.size();
    // Cached statements: a push opens and releases one savepoint per change.
    session.prepare("SAVEPOINT undo_on_throw").run();
    try {
      if constexpr (std::is_void_v<decltype(work(session))>) {
        work(session);
        session.prepare("RELEASE undo_on_throw").run();
      } else {
        auto result = work(session);
        session.prepare("RELEASE undo_on_throw").run();
        return result;
      }
    } catch (...) {
      if (sqlite3_get_autocommit(handle_) != 0) {
        inTransaction_ = false;
        afterCommit_.clear();
        throw TransactionLost("the transaction was rolled back by a failure of the database");
      }
      session.prepare("ROLLBACK TO undo_on_throw").run();
      session.prepare("RELEASE undo_on_throw").run();
      afterCommit_.erase(afterCommit_.begin() + static_cast<std::ptrdiff_t>(queued),
                         afterCommit_.end());
      throw;
    }
  }

  // Work to do once the current write transaction has committed (announcing changes to
  // listeners, starting follow-up work). Dropped if the transaction rolls back. Only
  // valid inside write().
  void afterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }

 private:
  void commit(Session& session);

  sqlite3* handle_ = nullptr;
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::recursive_mutex mutex_;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  std::vector<std::function<void()>> afterCommit_;
  bool inTransaction_ = false;
};

}  // namespace kovrin::backend
