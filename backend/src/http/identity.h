#pragma once

#include <optional>
#include <set>
#include <string>

namespace kovrin::backend {

// The seven permission keys a staff member can hold; the owner holds all of them.
inline constexpr const char* kPermissionKeys[] = {
    "manage_orders",  "manage_inventory", "view_customers", "view_analytics",
    "manage_payouts", "manage_settings",  "manage_staff"};

// Who is calling: the store (seller) whose data the request reaches, and the staff
// member when it is not the owner.
struct Identity {
  std::string accountId;
  std::string sellerId;
  std::optional<std::string> staffId;
  std::set<std::string> permissions;

  bool isOwner() const { return !staffId.has_value(); }
  bool can(const std::string& permission) const {
    return isOwner() || permissions.count(permission) > 0;
  }
};

}  // namespace kovrin::backend
