#pragma once

#include <optional>
#include <string>

#include "app/services.h"

// The checks of the catalogue tables that devices also change through the sync push:
// one per table, applied by its REST routes and by the push alike, so that a change is
// held to the same rules whichever way it arrives. Each takes the body laid over the
// stored record (`existing`, nothing for a new one) and gives the record to store, or
// throws HttpError naming the field. Inside Database::write().
namespace kovrin::backend::catalogue {

// Product fields checked (product_rules.h), read-only figures kept or started at 0,
// barcodes unique within the store (409).
Json checkedProduct(Services& services, Session& session, const std::string& sellerId,
                    const Json& body, const std::optional<Json>& existing,
                    const std::string& newId);

// Customer fields checked (customer_rules.h), store credit and order figures kept, the
// e-mail unique within the store (409).
Json checkedCustomer(Services& services, Session& session, const std::string& sellerId,
                     const Json& body, const std::optional<Json>& existing,
                     const std::string& newId);

// Supplier fields checked. `kovrin_account_id` names another store, which then receives
// purchase orders; only that store's link code sets it (linkSupplier), so a body may keep
// it as stored or clear it, nothing else.
Json checkedSupplier(const Json& body, const std::optional<Json>& existing,
                     const std::string& newId);

}  // namespace kovrin::backend::catalogue
