#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// Finds one of the seller's locations by id.
using LocationFinder = std::function<std::optional<Json>(const std::string& locationId)>;

// The product to store from a request body: laid over `existing` for an update, every
// field checked (400 naming the field and its value), words such as the status brought
// to their stored case, variant ids made, location names filled in and `stock` derived
// (product_record.h). A null in the body clears that field. Read-only figures (`sold_count`,
// `ratings`, ...) are kept from the existing product and never taken from the body.
Json normaliseProduct(const Json& body, const std::optional<Json>& existing,
                      const LocationFinder& findLocation);

// Refuses (400) a body that is not an object, names a field no product has, or holds an
// `seo` with other fields than meta_title and meta_description or an image that is not an
// object. The REST routes call it before normaliseProduct(); rows pushed by devices are
// checked there alone.
void checkProductFields(const Json& body);

// Every barcode of a product with the field that holds it ("barcode",
// "variants[1].barcode"); a product may not repeat one.
std::vector<std::pair<std::string, std::string>> productBarcodes(const Json& product);

// The storefront address word of a title: "Maize Flour 2kg!" -> "maize-flour-2kg".
std::string handleFor(const std::string& title);

// The product as the public storefront may show it: costs and stock per location left out.
Json storefrontProduct(Json product);

}  // namespace kovrin::backend::catalogue
