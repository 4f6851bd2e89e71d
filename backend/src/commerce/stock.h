#pragma once

#include <string>

#include "app/services.h"
#include "catalogue/product_record.h"
#include "commerce/sale_facts.h"

namespace kovrin::backend {

// Takes the order's lines out of stock at its location (the seller's default location when
// the order names none, or one the seller does not have), through the catalogue's stock
// rules (catalogue/product_record.h). Lines without a product of this seller (custom
// items, deleted products) take nothing. Stock may go below zero: the goods have left the
// shop either way. Returns the movements made, to be kept on the order so that
// returnStock() puts back exactly what was taken, where it was taken. `defaultLocation`,
// when given, is the seller's default location as the caller has looked it up already;
// `products`, those of the sale the caller has read already (taken out as they change).
Json takeStock(Services& services, Session& session, const std::string& sellerId, const Json& order,
               const catalogue::LocationRef* defaultLocation = nullptr,
               SaleProducts* products = nullptr);
void returnStock(Services& services, Session& session, const std::string& sellerId,
                 const Json& movements);

}  // namespace kovrin::backend
