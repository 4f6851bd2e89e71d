#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services.h"

namespace kovrin::backend {

struct NewSeller {
  std::string email;
  std::string password;
  std::string firstName;
  std::string lastName;
  std::string storeName;
  std::string country = "Kenya";
  Json extra = Json::object();  // further profile fields (category, sales_channels, ...)
};

// Creates a store owner's account and seller profile (e-mail already verified). Returns
// the seller profile as GET /sellers/me answers it. Throws HttpError 409 for a known
// e-mail.
Json createSellerAccount(Services& services, Session& session, const NewSeller& seller);

struct NewStaff {
  std::string sellerId;
  std::string email;
  std::string password;
  std::string firstName;
  std::string lastName;
  std::string role;                      // admin, manager, staff, custom
  std::vector<std::string> permissions;  // permission keys
};

// Creates a staff member's account and its record in the seller's `staff` table.
// Returns the staff record.
Json createStaffAccount(Services& services, Session& session, const NewStaff& staff);

}  // namespace kovrin::backend
