#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/backend_process.h"

// Helpers of the account tests: fresh addresses, invited staff members, forged tokens and
// a direct look into the server's database where time has to pass faster than a test can
// wait.
namespace kovrin::backend::testing_support {

// A different address for every call, so that tests sharing a server never collide.
inline std::string freshEmail(const std::string& who) {
  static std::atomic<int> counter = 0;
  return who + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "@duka.example";
}

inline std::string lowerCase(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// Invites `email` into the owner's store and accepts the invitation as the console's
// invitation screen does (code to the e-mail, code verified, account created).
inline SignedIn inviteStaff(httplib::Client& client, const std::string& ownerToken,
                            const std::string& email, const std::string& role = "staff",
                            const Json& permissions = Json::array(),
                            const std::string& password = "Counter-pass-7") {
  JsonAnswer invite =
      request(client, "POST", "/staff/invite",
              {{"email", email}, {"role", role}, {"permissions", permissions}}, ownerToken);
  if (invite.status != 201) {
    throw std::runtime_error("invite failed: " + std::to_string(invite.status) + " " + invite.raw);
  }
  const std::string link = invite.body["invite_link"];
  const std::string token = link.substr(link.rfind('/') + 1);
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  request(client, "POST", "/auth/verify-email",
          {{"email", email}, {"code", latestCode(client, email)}});
  JsonAnswer accepted =
      request(client, "POST", "/invites/" + token + "/accept",
              {{"first_name", "Otieno"}, {"last_name", "Achieng"}, {"password", password}});
  if (accepted.status != 201) {
    throw std::runtime_error("accept failed: " + std::to_string(accepted.status) + " " +
                             accepted.raw);
  }
  return {accepted.body["token"], accepted.body["seller"], accepted.body["staff"]};
}

// The token of an invitation link.
inline std::string linkToken(const std::string& link) {
  return link.substr(link.rfind('/') + 1);
}

// Arguments for a second server on the database file of an earlier one (stopped first):
// what was stored must carry over, while the mailbox starts empty.
inline std::vector<std::string> onDatabaseOf(const BackendProcess& earlier,
                                             std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = BackendProcess::testArguments();
  arguments.push_back("--db");
  arguments.push_back(earlier.databasePath().string());
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// Runs one statement on the database of a stopped server, e.g. to move an expiry into the
// past faster than a test can wait.
inline void runSql(const std::filesystem::path& database, const std::string& sql,
                   const std::string& value) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + database.string());
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, value.c_str(), -1, SQLITE_TRANSIENT);
    code = sqlite3_step(statement);
  }
  const std::string message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (code != SQLITE_DONE) {
    throw std::runtime_error("\"" + sql + "\" failed: " + message);
  }
}

}  // namespace kovrin::backend::testing_support
