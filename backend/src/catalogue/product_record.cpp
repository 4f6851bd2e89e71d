/*
 * Works out and changes the stock figures of a product document held in memory. applyStockChange
 * picks a location entry, adds the delta to one bucket and to the variant sold, then ends in
 * recomputeStock, which rewrites the total. availableAt reads the same figures without changing
 * the document. Nothing here loads or stores, so the caller must save the changed product itself.
 */
#include "catalogue/product_record.h"

#include <cmath>

#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr const char* kNoId = "000000000000000000000000";

const char* bucketField(StockBucket bucket) {
  switch (bucket) {
    case StockBucket::Committed:
      return "committed";
    case StockBucket::Unavailable:
      return "unavailable";
    case StockBucket::Available:
      break;
  }
  return "available";
}

bool hasItems(const Json& product, const char* field) {
  auto found = product.find(field);
  return found != product.end() && found->is_array() && !found->empty();
}

Json newEntry(const LocationRef& location) {
  return {{"location_id", location.id},
          {"name", location.name},
          {"available", 0},
          {"committed", 0},
          {"unavailable", 0}};
}

}  // namespace

std::int64_t stockNumber(const Json& object, const char* field) {
  if (!object.is_object()) {
    return 0;
  }
  auto found = object.find(field);
  if (found == object.end() || !found->is_number()) {
    return 0;
  }
  if (found->is_number_integer()) {
    return found->get<std::int64_t>();
  }
  // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. Infinity and NaN give 0, since converting
  // them to an integer is undefined.
  const double value = found->get<double>();
  return std::isfinite(value) ? static_cast<std::int64_t>(std::trunc(value)) : 0;
}

void recomputeStock(Json& product) {
  std::int64_t total = 0;
  // Variants win even when location entries exist: variants of 5 and 7 beside an entry with 30
  // available give 12, not 30 or 42.
  if (hasItems(product, "variants")) {
    for (const auto& variant : product["variants"]) {
      total += stockNumber(variant, "stock");
    }
  } else if (hasItems(product, "inventory_locations")) {
    for (const auto& entry : product["inventory_locations"]) {
      total += stockNumber(entry, "available");
    }
  } else {
    total = stockNumber(product, "stock");
  }
  product["stock"] = total;
}

// The result points into the product's own array, so it holds only until that array is replaced or
// grows.
Json* findVariant(Json& product, const std::string& variantId) {
  if (variantId.empty() || variantId == kNoId || !hasItems(product, "variants")) {
    return nullptr;
  }
  for (auto& variant : product["variants"]) {
    if (variant.is_object() && textOf(variant, "_id") == variantId) {
      return &variant;
    }
  }
  return nullptr;
}

const Json* findVariant(const Json& product, const std::string& variantId) {
  return findVariant(const_cast<Json&>(product), variantId);
}

void applyStockChange(Json& product, const LocationRef& at, const LocationRef& defaultLocation,
                      const std::string& variantId, std::int64_t delta, StockBucket bucket) {
  const LocationRef& target = at.id.empty() ? defaultLocation : at;
  // For Committed and Unavailable this stays null, so such a change moves neither the variant's
  // stock nor the total.
  Json* variant = bucket == StockBucket::Available ? findVariant(product, variantId) : nullptr;

  if (!hasItems(product, "inventory_locations")) {
    if (target.id == defaultLocation.id && bucket == StockBucket::Available) {
      // All units sit at the default location; the product-level numbers are enough.
      if (variant) {
        (*variant)["stock"] = stockNumber(*variant, "stock") + delta;
      } else if (!hasItems(product, "variants")) {
        product["stock"] = stockNumber(product, "stock") + delta;
      }
      recomputeStock(product);
      return;
    }
    // Write the units out as the default location's entry before another location gets
    // its own, so the derived total keeps them.
    recomputeStock(product);
    Json entry = newEntry(defaultLocation);
    // Without variants, 10 in stock and 4 arriving elsewhere give entries of 10 and 4, total 14;
    // without this entry the total would drop to 4.
    entry["available"] = stockNumber(product, "stock");
    product["inventory_locations"] = Json::array({entry});
  }

  Json& entries = product["inventory_locations"];
  Json* slot = nullptr;
  for (auto& entry : entries) {
    if (entry.is_object() && textOf(entry, "location_id") == target.id) {
      slot = &entry;
      break;
    }
  }
  if (!slot) {
    entries.push_back(newEntry(target));
    // Taken after push_back, because growing the array can move its elements.
    slot = &entries.back();
  }
  const char* field = bucketField(bucket);
  (*slot)[field] = stockNumber(*slot, field) + delta;
  if (variant) {
    (*variant)["stock"] = stockNumber(*variant, "stock") + delta;
  }
  recomputeStock(product);
}

std::int64_t availableAt(const Json& product, const std::string& locationId,
                         const std::string& defaultLocationId) {
  if (!hasItems(product, "inventory_locations")) {
    if (locationId != defaultLocationId) {
      return 0;
    }
    // recomputeStock writes to its argument, so it runs on a copy; the answer is then right even
    // where the stored total is out of date.
    Json copy = product;
    recomputeStock(copy);
    return stockNumber(copy, "stock");
  }
  for (const auto& entry : product["inventory_locations"]) {
    if (entry.is_object() && textOf(entry, "location_id") == locationId) {
      return stockNumber(entry, "available");
    }
  }
  return 0;
}

}  // namespace kovrin::backend::catalogue
