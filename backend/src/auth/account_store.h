#pragma once

#include <optional>
#include <string>

#include "store/documents.h"

namespace kovrin::backend::auth {

// A sign-in: one per store owner and per staff member. The password is only ever held as
// its slow hash.
struct Account {
  std::string id;
  std::string email;  // trimmed, lower case
  std::string passwordHash;
  std::string sellerId;
  std::optional<std::string> staffId;  // set for staff members
};

void createAccountTables(Session& session);

std::optional<Account> findAccountByEmail(Session& session, const std::string& email);
std::optional<Account> findAccountById(Session& session, const std::string& id);
// False when the e-mail is taken.
bool insertAccount(Session& session, const Account& account, const std::string& createdAt);
void setAccountPassword(Session& session, const std::string& id, const std::string& hash);
void setAccountEmail(Session& session, const std::string& id, const std::string& email);
void deleteAccount(Session& session, const std::string& id);

// "  Jane@Example.COM " -> "jane@example.com".
std::string normalizeEmail(std::string email);
// One "@" with text before it and a dotted domain after it, no blanks.
bool looksLikeEmail(const std::string& email);

}  // namespace kovrin::backend::auth
