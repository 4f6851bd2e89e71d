/*
 * Keeps sign-in accounts in the auth_accounts table and holds the rules for e-mail addresses.
 * Addresses are normalised on every write and on lookup by e-mail, so the UNIQUE column treats
 * different spellings of case as one account. Each function works in the session it is given, so
 * the caller decides what belongs to one transaction.
 */
#include "auth/account_store.h"

#include <algorithm>
#include <cctype>

namespace kovrin::backend::auth {
namespace {

// Columns are read by position, so both SELECT lists below must keep this order. Only staff_id may
// be NULL, which marks an owner's account.
Account readAccount(const Statement& row) {
  Account account;
  account.id = row.text(0);
  account.email = row.text(1);
  account.passwordHash = row.text(2);
  account.sellerId = row.text(3);
  account.staffId = row.optionalText(4);
  return account;
}

}  // namespace

void createAccountTables(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS auth_accounts (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    seller_id TEXT NOT NULL,
    staff_id TEXT,
    created_at TEXT NOT NULL
  ))");
}

std::optional<Account> findAccountByEmail(Session& session, const std::string& email) {
  auto row = session.prepare(
      "SELECT id, email, password_hash, seller_id, staff_id FROM auth_accounts WHERE email = ?");
  row.bind(1, normalizeEmail(email));
  if (!row.step()) {
    return std::nullopt;
  }
  return readAccount(row);
}

std::optional<Account> findAccountById(Session& session, const std::string& id) {
  auto row = session.prepare(
      "SELECT id, email, password_hash, seller_id, staff_id FROM auth_accounts WHERE id = ?");
  row.bind(1, id);
  if (!row.step()) {
    return std::nullopt;
  }
  return readAccount(row);
}

bool insertAccount(Session& session, const Account& account, const std::string& createdAt) {
  // Looking first turns a taken address into a plain false instead of a failed insert.
  if (findAccountByEmail(session, account.email)) {
    return false;
  }
  auto insert = session.prepare(
      "INSERT INTO auth_accounts (id, email, password_hash, seller_id, staff_id, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, account.id)
      .bind(2, normalizeEmail(account.email))
      .bind(3, account.passwordHash)
      .bind(4, account.sellerId)
      .bind(5, account.staffId)
      .bind(6, createdAt);
  insert.run();
  return true;
}

void setAccountPassword(Session& session, const std::string& id, const std::string& hash) {
  auto update = session.prepare("UPDATE auth_accounts SET password_hash = ? WHERE id = ?");
  update.bind(1, hash).bind(2, id);
  update.run();
}

void setAccountEmail(Session& session, const std::string& id, const std::string& email) {
  auto update = session.prepare("UPDATE auth_accounts SET email = ? WHERE id = ?");
  update.bind(1, normalizeEmail(email)).bind(2, id);
  update.run();
}

void deleteAccount(Session& session, const std::string& id) {
  auto remove = session.prepare("DELETE FROM auth_accounts WHERE id = ?");
  remove.bind(1, id);
  remove.run();
}

std::string normalizeEmail(std::string email) {
  const auto first = email.find_first_not_of(" \t\r\n");
  const auto last = email.find_last_not_of(" \t\r\n");
  email = first == std::string::npos ? std::string() : email.substr(first, last - first + 1);
  std::transform(email.begin(), email.end(), email.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return email;
}

bool looksLikeEmail(const std::string& email) {
  // Expects a normalised address, since a blank at either end is refused too.
  if (email.size() > 254 || std::any_of(email.begin(), email.end(), [](unsigned char c) {
        return std::isspace(c) || std::iscntrl(c);
      })) {
    return false;
  }
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) {
    return false;
  }
  const std::string domain = email.substr(at + 1);
  const auto dot = domain.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < domain.size() &&
         domain.find("..") == std::string::npos;
}

}  // namespace kovrin::backend::auth
