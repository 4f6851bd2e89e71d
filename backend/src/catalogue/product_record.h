#pragma once

// THE PRODUCT RECORD AND ITS STOCK (read this before changing stock in a product).
//
// Products are documents of the seller's `products` collection (a sync table). The stock
// fields, all whole numbers:
//
//   {
//     "_id": "...", "title": "...", "price": 120.0,            // major units (KES), not cents
//     "stock": 37,                                              // the product's total, see below
//     "variants": [                                             // optional; empty = no variants
//       { "_id": "...", "name": "2 kg", "options": {"Size": "2 kg"},
//         "price": 250.0, "sku": "...", "barcode": "...", "stock": 12, "is_active": true }
//     ],
//     "inventory_locations": [                                  // optional; stock per location
//       { "location_id": "<_id of a location>", "name": "Main shop - Kawangware",
//         "available": 30, "committed": 0, "unavailable": 2 }
//     ]
//   }
//
// Rules that every writer keeps:
// - On hand at a location is available + committed + unavailable; it is never stored.
// - `stock` is derived: the sum of the variants' `stock` when there are variants, else the
//   sum of `available` over `inventory_locations` when there are any, else the stored value.
//   recomputeStock() applies this; call it after every change.
// - A product without `inventory_locations` keeps all its units at the seller's default
//   location (catalogue/locations.h: defaultLocation()). When units arrive at or leave
//   another location, that stock is first written out as an entry for the default location,
//   so no unit is lost.
// - Variants carry no split per location: a variant sale lowers the variant's `stock` AND
//   the `available` of the selling location's entry (so both sums fall together). Moves
//   between locations (transfers) change only the location entries.
// - A sale at a location that has no entry creates one (with negative `available`); stock
//   may go below 0 (sales are never refused for stock here).
//
// To change stock, use applyStockChange() (pure, on a loaded document) or
// adjustProductStock() in catalogue/stock_moves.h (loads, changes and stores the document
// inside the caller's write transaction). recordOrder takes a sold quantity out with
//   applyStockChange(product, saleLocation, defaultLocation, variantId, -quantity);
// and puts it back on cancellation with +quantity.

#include <cstdint>
#include <optional>
#include <string>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// A stock location as stock entries name it.
struct LocationRef {
  std::string id;
  std::string name;
};

enum class StockBucket { Available, Committed, Unavailable };

// Whole-number reading of a stock field; absent or unreadable counts as 0.
std::int64_t stockNumber(const Json& object, const char* field);

// Sets `stock` from the variants or the location entries (rules above).
void recomputeStock(Json& product);

// Changes the units of one bucket at `at` by `delta` (and the variant's `stock` when
// `variantId` names one of the product's variants and the bucket is Available), then
// recomputes `stock`. `defaultLocation` is the seller's default location, which holds the
// units of a product that has no location entries yet. An empty `at.id` means the default.
void applyStockChange(Json& product, const LocationRef& at, const LocationRef& defaultLocation,
                      const std::string& variantId, std::int64_t delta,
                      StockBucket bucket = StockBucket::Available);

// Units available at a location (the default location holds the whole stock of a product
// without location entries).
std::int64_t availableAt(const Json& product, const std::string& locationId,
                         const std::string& defaultLocationId);

// The variant with that id, or nothing ("000000000000000000000000" counts as no id).
Json* findVariant(Json& product, const std::string& variantId);
const Json* findVariant(const Json& product, const std::string& variantId);

}  // namespace kovrin::backend::catalogue
