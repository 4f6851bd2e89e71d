#pragma once

#include <string>
#include <vector>

#include "catalogue/product_record.h"
#include "store/documents.h"

namespace kovrin::backend::demo {

// The demo shop's goods: a Nairobi neighbourhood shop's groceries, drinks, household
// goods and toiletries with shilling prices, EAN-13 barcodes and stock in two places.
std::vector<Json> demoProducts(const catalogue::LocationRef& shop,
                               const catalogue::LocationRef& storeRoom);

// Regular customers with Kenyan names, phone numbers and Nairobi addresses.
std::vector<Json> demoCustomers();

// The shop's wholesale supplier.
Json demoSupplier();

// One print template per document type, each the default of its type.
std::vector<Json> demoPrintTemplates(const std::string& storeName);

}  // namespace kovrin::backend::demo
