#pragma once

#include <string>
#include <vector>

#include "http/identity.h"
#include "store/documents.h"

namespace kovrin::backend::auth {

// A staff member's role with the permission keys it grants.
struct StaffAccess {
  std::string role;  // admin, manager, staff, custom
  std::vector<std::string> permissions;
};

// The role's own set for admin, manager and staff; the given keys (checked, without
// repeats) for custom. 400 naming an unknown role or permission key.
StaffAccess staffAccessFor(const std::string& role, const std::vector<std::string>& permissions);

// Reads `role` and `permissions` from a request body. 400 naming the field of the wrong type.
StaffAccess staffAccessFrom(const Json& body);

// Whoever hands out permissions must hold them: the owner holds all, a staff member with
// `manage_staff` only its own. 403 naming the first key the caller lacks.
void requireCanGrant(const Identity& caller, const std::vector<std::string>& permissions);

// Whether the caller may read the rows of a sync table: a staff member needs the permission
// the table's REST list route checks. Every member reads products (the till sells them);
// a table not known here is the owner's alone.
bool canReadTable(const Identity& caller, const std::string& table);

// Cost prices tell the shop's margins: only who may manage the stock sees them.
bool seesCostPrices(const Identity& caller);

}  // namespace kovrin::backend::auth
