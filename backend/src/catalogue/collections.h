#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services.h"

// Collections group the seller's products. A manual collection's members are the products
// whose `collection_ids` name it: the product records are the one place membership is
// kept (the till filters by them offline and they travel through the sync feed), and a
// collection's `product_ids` and `product_count` are worked out from them on every read.
// An automated collection's members are the products its conditions match, evaluated on
// read, so stock and price changes from sales are reflected without a write here.
namespace kovrin::backend::catalogue {

// Checks the `collection_ids` a product body brings, inside Database::write(). An id the
// product did not have before must name a manual collection of this store (400 naming it);
// ids it already had that no longer name one (the collection went away, or became
// automated) are dropped. Duplicates are dropped. Gives the product with its ids checked.
Json checkedCollectionIds(Services& services, Session& session, const std::string& sellerId,
                          Json product, const std::optional<Json>& existing);

// The products of an automated collection of the store (of any store when `sellerId` is
// empty, as on the public storefront), oldest first; nothing when the id names no
// automated collection. Inside Database::read() or write().
std::optional<std::vector<std::string>> automatedMembers(Session& session,
                                                         const std::string& sellerId,
                                                         const std::string& collectionId);

}  // namespace kovrin::backend::catalogue
