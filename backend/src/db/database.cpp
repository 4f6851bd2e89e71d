#include "db/database.h"

#include <vector>

namespace kovrin::backend {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw DatabaseError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no connection"));
}

}  // namespace

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before step().
  sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(handle_, index, value);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(handle_, index, value);
  return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
  sqlite3_bind_null(handle_, index);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, *text) : bind(index, std::nullopt);
}

bool Statement::step() {
  const int code = sqlite3_step(handle_);
  if (code == SQLITE_ROW) {
    return true;
  }
  if (code == SQLITE_DONE) {
    return false;
  }
  fail(sqlite3_db_handle(handle_), "statement failed");
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  // The text is fetched before its byte count because fetching may convert the value. The count
  // keeps embedded zero bytes; NULL reads as an empty string, and optionalText() tells the two
  // apart.
  const auto* data = sqlite3_column_text(handle_, column);
  return data != nullptr
             ? std::string(reinterpret_cast<const char*>(data),
                           static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)))
             : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const {
  if (isNull(column)) {
    return std::nullopt;
  }
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(handle_, column);
}

double Statement::real(int column) const {
  return sqlite3_column_double(handle_, column);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

void Statement::reset() {
  sqlite3_reset(handle_);
  // A reset alone keeps the old bindings. Clearing them makes a parameter left unbound NULL
  // instead of the previous user's value.
  sqlite3_clear_bindings(handle_);
}

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &handle_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = handle_ != nullptr ? sqlite3_errmsg(handle_) : "out of memory";
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw DatabaseError("cannot open database " + path + ": " + message);
  }
  sqlite3_busy_timeout(handle_, 5000);
  // Plans never depend on bound values. Otherwise every statement whose plan could (any
  // with `collection = ?`, weighed against the partial index on orders) is compiled
  // again each time it is bound, and the statement cache saves nothing.
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
  Session session(*this);
  auto journal = session.prepare("PRAGMA journal_mode=WAL");
  const bool logged = journal.step() && journal.text(0) == "wal";
  journal.reset();
  // A committed sale must survive a crash of the server: full sync on commit.
  session.exec("PRAGMA synchronous=FULL");
  session.exec("PRAGMA foreign_keys=ON");
  // A push of sales changes some hundreds of pages in one transaction. SQLite's default
  // cache (2 MiB) spills them to the log before the commit, which then writes them again.
  session.exec("PRAGMA cache_size=-65536");
  // Each change of a push runs under its own savepoint, whose undo pages would otherwise
  // go to a temporary file on disk once past 64 KiB.
  session.exec("PRAGMA temp_store=MEMORY");
  if (logged) {
    checkpointer_ = std::make_unique<WalCheckpointer>(handle_, path);
  }
}

Database::~Database() {
  // Its connection goes first: the last one to close folds the log into the file.
  checkpointer_.reset();
  for (auto& [sql, statement] : statements_) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(handle_);
}

Statement Database::Session::prepare(const std::string& sql) {
  auto found = db_.statements_.find(sql);
  if (found == db_.statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_.handle_, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      fail(db_.handle_, "cannot prepare \"" + sql + "\"");
    }
    // Each distinct SQL text stays cached until the Database is destroyed, so varying values
    // belong in bindings, not in the text.
    found = db_.statements_.emplace(sql, statement).first;
  }
  Statement statement(found->second);
  statement.reset();
  return statement;
}

void Database::Session::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_.handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw DatabaseError("\"" + sql + "\" failed: " + message);
  }
}

std::int64_t Database::Session::changes() const {
  return sqlite3_changes64(db_.handle_);
}

void Database::commit(Session& session) {
  session.exec("COMMIT");
  // Cleared before the actions run, so an action that calls write() opens a transaction of its
  // own. If COMMIT throws, the flag is still set and write() rolls back.
  inTransaction_ = false;
  std::vector<std::function<void()>> actions;
  // Swapping empties the member first, so actions registered while these run do not change the
  // vector being looped over.
  actions.swap(afterCommit_);
  for (auto& action : actions) {
    action();
  }
}

}  // namespace kovrin::backend
