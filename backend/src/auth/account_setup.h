#pragma once

#include <string>

#include "auth/accounts.h"

namespace kovrin::backend::auth {

// The account creations of auth/accounts.h with the password already hashed, so that a
// request hashes (slowly) before it takes the database.
Json createSellerWithHash(Services& services, Session& session, const NewSeller& seller,
                          const std::string& passwordHash);
Json createStaffWithHash(Services& services, Session& session, const NewStaff& staff,
                         const std::string& passwordHash);

// "Mama Mboga Fresh" -> "mama-mboga-fresh"; "store" when nothing is left.
std::string slugFrom(const std::string& storeName);

}  // namespace kovrin::backend::auth
