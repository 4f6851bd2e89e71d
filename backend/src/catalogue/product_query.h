#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// A search over product documents that reaches inside the variants (SKU and barcode),
// which the generic document list cannot.
struct ProductQuery {
  std::string sellerId;     // empty: every store (the public storefront)
  bool storefront = false;  // only active products offered on the online store
  std::optional<std::string> status;
  std::string search;  // title, brand, SKU or barcode of the product or a variant
  std::optional<std::string> collectionId;  // a manual collection (its products' collection_ids)
  // Only these products: an automated collection's members, worked out from its conditions.
  std::optional<std::vector<std::string>> productIds;
  std::optional<std::string> categoryId;
  std::optional<double> minPrice;
  std::optional<double> maxPrice;
  bool lowStockOnly = false;             // at or under the product's own alert level
  std::string sortField = "created_at";  // created_at, updated_at, title, price, stock, ...
  bool descending = true;
  int limit = 50;
  int offset = 0;
};

// SQL over a products row's `body`: stock at or under the product's low-stock alert level
// (5 when it sets none). One rule for the product list and the home screen's counter.
inline constexpr const char* kLowStockCondition =
    "coalesce(json_extract(body, '$.stock'), 0) <= CASE WHEN "
    "coalesce(json_extract(body, '$.low_stock_alert'), 0) > 0 THEN "
    "json_extract(body, '$.low_stock_alert') ELSE 5 END";

// Throws 400 naming `sort` for a field that cannot be sorted on.
ListPage findProducts(Session& session, const ProductQuery& query);

// The id of another live product of the seller that uses the barcode (on itself or on a
// variant), or nothing.
std::optional<std::string> productWithBarcode(Session& session, const std::string& sellerId,
                                              const std::string& barcode,
                                              const std::string& exceptId);

}  // namespace kovrin::backend::catalogue
