/*
 * Decides what staff may do: which permissions a role grants, whether a caller may grant them, and
 * which data a member may read. staffAccessFrom checks the types in a request body and passes role
 * and keys to staffAccessFor, which settles the final set; requireCanGrant compares such a set
 * with the caller's own permissions. The functions keep no state and don't touch the database.
 */
#include "auth/roles.h"

#include <algorithm>
#include <iterator>

#include "http/http_error.h"

namespace kovrin::backend::auth {
namespace {

std::vector<std::string> allPermissions() {
  return {std::begin(kPermissionKeys), std::end(kPermissionKeys)};
}

bool isPermissionKey(const std::string& key) {
  return std::any_of(std::begin(kPermissionKeys), std::end(kPermissionKeys),
                     [&](const char* known) { return key == known; });
}

}  // namespace

StaffAccess staffAccessFor(const std::string& role, const std::vector<std::string>& permissions) {
  // Runs before the role is looked at, so an unknown key is refused even for admin, manager and
  // staff, whose sets ignore the list.
  for (const auto& key : permissions) {
    if (!isPermissionKey(key)) {
      throw HttpError(400, "Unknown permission \"" + key + "\"", "bad_request",
                      "permissions: known keys are manage_orders, manage_inventory, "
                      "view_customers, view_analytics, manage_payouts, manage_settings, "
                      "manage_staff");
    }
  }
  if (role == "admin") {
    return {role, allPermissions()};
  }
  // Unlike admin, a manager gets neither manage_payouts nor manage_staff.
  if (role == "manager") {
    return {role,
            {"manage_orders", "manage_inventory", "view_customers", "view_analytics",
             "manage_settings"}};
  }
  if (role == "staff") {
    return {role, {"manage_orders", "manage_inventory", "view_customers"}};
  }
  if (role == "custom") {
    // Kept in the display order of the keys, each once.
    std::vector<std::string> chosen;
    // Walking the known keys instead of the given ones brings the order and drops repeats. An
    // empty list gives a custom role with no permissions.
    for (const auto& key : allPermissions()) {
      if (std::find(permissions.begin(), permissions.end(), key) != permissions.end()) {
        chosen.push_back(key);
      }
    }
    return {role, chosen};
  }
  throw HttpError(400, "Unknown role \"" + role + "\"", "bad_request",
                  "role: one of admin, manager, staff, custom");
}

StaffAccess staffAccessFrom(const Json& body) {
  auto role = body.find("role");
  if (role == body.end() || !role->is_string() || role->get<std::string>().empty()) {
    throw badRequest("role is required");
  }
  std::vector<std::string> keys;
  // A missing or null list counts as empty, so a fixed role can be sent alone.
  if (auto permissions = body.find("permissions");
      permissions != body.end() && !permissions->is_null()) {
    if (!permissions->is_array()) {
      throw badRequest("permissions must be a list of permission keys");
    }
    for (const auto& key : *permissions) {
      if (!key.is_string()) {
        throw badRequest("permissions must be a list of permission keys (got " + key.dump() + ")");
      }
      keys.push_back(key.get<std::string>());
    }
  }
  return staffAccessFor(role->get<std::string>(), keys);
}

void requireCanGrant(const Identity& caller, const std::vector<std::string>& permissions) {
  // Stops at the first key the caller lacks; an empty list passes.
  for (const auto& key : permissions) {
    if (!caller.can(key)) {
      throw HttpError(403, "You can't give a permission you don't have yourself",
                      "permission_denied", "Missing permission: " + key);
    }
  }
}

bool canReadTable(const Identity& caller, const std::string& table) {
  struct TableRead {
    const char* table;
    const char* permission;  // empty: every member
  };
  static constexpr TableRead kReads[] = {
      {"products", ""},
      {"orders", "manage_orders"},
      {"customers", "view_customers"},
      {"segments", "view_customers"},
      {"suppliers", "manage_inventory"},
      {"purchase_orders", "manage_inventory"},
      {"staff", "manage_staff"},
  };
  for (const auto& read : kReads) {
    if (table == read.table) {
      // An empty permission is tested first, so products never reaches can(). For staff the answer
      // is whether the caller has manage_staff.
      return *read.permission == '\0' || caller.can(read.permission);
    }
  }
  return caller.isOwner();
}

bool seesCostPrices(const Identity& caller) {
  return caller.can("manage_inventory");
}

}  // namespace kovrin::backend::auth
