#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services.h"
#include "catalogue/product_record.h"
#include "http/api.h"

namespace kovrin::backend::catalogue {

// The seller's stock locations are documents of the `locations` collection:
// { _id, name, address, city, country, default, active, latitude, longitude }.
// Exactly one of them is the default; every seller has at least one.
inline constexpr const char* kLocations = "locations";

// The seller's locations, oldest first. Makes the default location when the seller has
// none yet, so call it inside Database::write().
std::vector<Json> sellerLocations(Services& services, Session& session,
                                  const std::string& sellerId);
// The default location (made on first use; inside Database::write()).
LocationRef defaultLocation(Services& services, Session& session, const std::string& sellerId);
std::optional<Json> findLocation(Services& services, Session& session, const std::string& sellerId,
                                 const std::string& locationId);
LocationRef locationRef(const Json& location);

// /sellers/me/locations
void registerLocationRoutes(Api& api, Services& services);

}  // namespace kovrin::backend::catalogue
