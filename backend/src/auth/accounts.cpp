/*
 * Creates store owners and staff members, each as a sign-in account plus a profile document. The
 * e-mail is normalised and checked, the account row is inserted, and then the document is written
 * in the same session under the seller's id. The public functions hash the password and pass on to
 * the WithHash versions, which callers can also use directly with a hash made earlier. Refusals
 * are thrown as HttpError with a status and a code.
 */
#include "auth/accounts.h"

#include <cctype>

#include "auth/account_setup.h"
#include "auth/account_store.h"
#include "auth/passwords.h"
#include "auth/roles.h"
#include "http/http_error.h"

namespace kovrin::backend {
namespace auth {
namespace {

// Storefront addresses are made from slugs, so a slug names one store only.
bool slugTaken(Session& session, const std::string& slug) {
  // Searches the sellers of the whole server, not of one seller id. Deleted stores don't count, so
  // their slug can be used again.
  auto row = session.prepare(
      "SELECT 1 FROM documents WHERE collection = 'sellers' AND deleted = 0 "
      "AND json_extract(body, '$.slug') = ? LIMIT 1");
  row.bind(1, slug);
  return row.step();
}

std::string freeSlug(Session& session, const std::string& storeName) {
  const std::string base = slugFrom(storeName);
  std::string slug = base;
  // Numbering starts at 2 for the second store of a name: with "mama" and "mama-2" taken, the
  // result is "mama-3".
  for (int n = 2; slugTaken(session, slug); ++n) {
    slug = base + "-" + std::to_string(n);
  }
  return slug;
}

Json sellerProfileFor(const std::string& id, const std::string& email, const NewSeller& seller,
                      const std::string& slug) {
  Json profile = {
      {"currency", "KES"},
      {"unit_system", "metric"},
      {"weight_unit", "kg"},
      {"timezone", "Africa/Nairobi"},
      {"order_prefix", "#"},
      {"order_suffix", ""},
      {"tax_id", ""},
      {"auto_fulfillment", "all"},
      {"auto_archive_orders", true},
      {"phone", ""},
      {"description", ""},
      {"tagline", ""},
      {"social_links",
       {{"website", ""},
        {"lumbra", ""},
        {"instagram", ""},
        {"twitter", ""},
        {"facebook", ""},
        {"tiktok", ""},
        {"youtube", ""}}},
      {"logo", nullptr},
      {"banner", nullptr},
      {"avatar", nullptr},
      {"category", ""},
      {"sales_channels", Json::array()},
      {"experience_level", ""},
  };
  // Extra fields may replace the defaults above or add new ones. They are copied before the
  // assignments below, so they can't change the id, e-mail, slug or verified flags; keep that
  // order.
  if (seller.extra.is_object()) {
    for (const auto& [key, value] : seller.extra.items()) {
      profile[key] = value;
    }
  }
  profile["_id"] = id;
  profile["email"] = email;
  profile["business_email"] = email;
  profile["first_name"] = seller.firstName;
  profile["last_name"] = seller.lastName;
  profile["store_name"] = seller.storeName;
  profile["country"] = seller.country;
  profile["slug"] = slug;
  // Takes the last five characters of the id, so slug "mama" and an id ending in "a1b2c" give
  // "mama-a1b2c". An id shorter than five characters would make substr throw.
  profile["store_id"] = slug + "-" + id.substr(id.size() - 5);
  // The e-mail was proved by code before the account was made.
  profile["verified"] = true;
  profile["email_verified"] = true;
  // A password that came in with the extra fields must not end up in the profile document.
  profile.erase("password");
  return profile;
}

}  // namespace

std::string slugFrom(const std::string& storeName) {
  std::string slug;
  for (unsigned char c : storeName) {
    if (std::isalnum(c)) {
      slug += static_cast<char>(std::tolower(c));
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  // The cut comes before the trimming because it can itself leave a hyphen at the end. The number
  // added by freeSlug may take the final slug past 48 characters.
  slug = slug.substr(0, 48);
  while (!slug.empty() && slug.back() == '-') {
    slug.pop_back();
  }
  return slug.empty() ? "store" : slug;
}

Json createSellerWithHash(Services& services, Session& session, const NewSeller& seller,
                          const std::string& passwordHash) {
  const std::string email = normalizeEmail(seller.email);
  if (!looksLikeEmail(email)) {
    throw HttpError(400, "Enter a valid email address", "invalid_email",
                    "email: \"" + email + "\" is not an email address");
  }
  Account account;
  account.id = newObjectId();
  account.email = email;
  account.passwordHash = passwordHash;
  // An owner's account id is also the seller id and the id of the seller document. The store check
  // in createStaffWithHash relies on that when it looks up the seller id as a document id.
  account.sellerId = account.id;
  if (!insertAccount(session, account, isoTime(services.clock.now()))) {
    throw HttpError(409, "This email is already registered", "email_taken");
  }
  Json profile = sellerProfileFor(account.id, email, seller, freeSlug(session, seller.storeName));
  return services.documents.upsert(session, account.sellerId, "sellers", profile);
}

Json createStaffWithHash(Services& services, Session& session, const NewStaff& staff,
                         const std::string& passwordHash) {
  const std::string email = normalizeEmail(staff.email);
  if (!looksLikeEmail(email)) {
    throw HttpError(400, "Enter a valid email address", "invalid_email",
                    "email: \"" + email + "\" is not an email address");
  }
  // Checked before the account is inserted, so that no sign-in is made for a store that doesn't
  // exist.
  if (!services.documents.find(session, staff.sellerId, "sellers", staff.sellerId)) {
    throw notFound("Store not found");
  }
  const StaffAccess access = staffAccessFor(staff.role, staff.permissions);
  Account account;
  account.id = newObjectId();
  account.email = email;
  account.passwordHash = passwordHash;
  account.sellerId = staff.sellerId;
  // The account and the staff document share one id, while sellerId points to the store. A set
  // staffId is what tells a staff sign-in from an owner's.
  account.staffId = account.id;
  if (!insertAccount(session, account, isoTime(services.clock.now()))) {
    throw HttpError(409, "This email is already registered", "email_taken");
  }
  Json record = {{"_id", account.id},
                 {"first_name", staff.firstName},
                 {"last_name", staff.lastName},
                 {"email", email},
                 {"phone", ""},
                 {"avatar", nullptr},
                 {"role", access.role},
                 {"permissions", access.permissions},
                 {"status", "active"},
                 {"last_login_at", nullptr}};
  return services.documents.upsert(session, staff.sellerId, "staff", record);
}

}  // namespace auth

// The slow hash runs while the caller's session is open. Code that must not hold the database that
// long hashes first and calls createSellerWithHash.
Json createSellerAccount(Services& services, Session& session, const NewSeller& seller) {
  return auth::createSellerWithHash(
      services, session, seller,
      auth::hashPassword(seller.password, services.config.passwordIterations));
}

Json createStaffAccount(Services& services, Session& session, const NewStaff& staff) {
  return auth::createStaffWithHash(
      services, session, staff,
      auth::hashPassword(staff.password, services.config.passwordIterations));
}

}  // namespace kovrin::backend
