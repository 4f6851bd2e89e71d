#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services.h"

namespace kovrin::backend::catalogue {

// Purchase orders are documents of the `purchase_orders` sync table. Money is in whole
// cents of the order's own currency; `tax` of a line is a percentage.
inline constexpr const char* kPurchaseOrders = "purchase_orders";
inline constexpr const char* kSuppliers = "suppliers";

// Open orders: sent and not yet settled.
bool isActivePurchaseOrder(const std::string& status);
// Orders whose goods the store has (partly) taken, which count as spending.
bool isSpendingPurchaseOrder(const std::string& status);

// The purchase order to store from a request body, laid over `existing` for an update:
// fields checked (400 naming the field), supplier and destination names filled in from
// their records, the running received counts of unchanged lines kept, and the totals
// (`subtotal`, `tax_amount`, `total`, `total_items`, each line's `total`) computed.
Json normalisePurchaseOrder(Services& services, Session& session, const std::string& sellerId,
                            const Json& body, const std::optional<Json>& existing);

// Every purchase order of a supplier, newest first.
std::vector<Json> supplierPurchaseOrders(Services& services, Session& session,
                                         const std::string& sellerId,
                                         const std::string& supplierId);

// What the supplier's page may see of an order: its lines, amounts, dates and delivery
// details, nothing else of the store.
Json supplierView(const Json& purchaseOrder);

// "KES 1,234.50" from cents.
std::string formatCents(std::int64_t cents, const std::string& currency);

// The PDF of an order.
std::string purchaseOrderPdf(const Json& purchaseOrder, const std::string& storeName);

}  // namespace kovrin::backend::catalogue
