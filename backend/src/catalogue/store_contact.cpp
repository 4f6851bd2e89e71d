/*
 * Assembles the name, email, phone and logo a store shows, putting substitutes where its seller
 * profile has gaps.
 */
#include "catalogue/store_contact.h"

#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {

StoreContact storeContact(Services& services, Session& session, const std::string& sellerId) {
  StoreContact contact;
  auto profile = services.documents.find(session, sellerId, "sellers", sellerId);
  // Without a profile the default name is set and the other three fields stay empty.
  if (!profile) {
    contact.name = "Kovrin store";
    return contact;
  }
  contact.name = textOf(*profile, "store_name", "Kovrin store");
  contact.email = textOf(*profile, "business_email");
  if (contact.email.empty()) {
    contact.email = textOf(*profile, "email");
  }
  contact.phone = textOf(*profile, "phone");
  // The logo is stored either as an object holding a url or as plain text.
  if (auto logo = profile->find("logo"); logo != profile->end() && logo->is_object()) {
    contact.logoUrl = textOf(*logo, "url");
  } else {
    contact.logoUrl = textOf(*profile, "logo");
  }
  return contact;
}

}  // namespace kovrin::backend::catalogue
