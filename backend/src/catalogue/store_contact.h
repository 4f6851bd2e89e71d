#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend::catalogue {

// How a store presents itself to suppliers and customers, from its seller profile (the
// `sellers` document whose id is the seller id).
struct StoreContact {
  std::string name;
  std::string email;
  std::string phone;
  std::string logoUrl;
};

StoreContact storeContact(Services& services, Session& session, const std::string& sellerId);

}  // namespace kovrin::backend::catalogue
