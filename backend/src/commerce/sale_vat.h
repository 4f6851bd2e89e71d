#pragma once

#include <string>

#include "app/services.h"
#include "commerce/order_vat.h"
#include "commerce/sale_facts.h"

namespace kovrin::backend {

// Prices the VAT of a till sale whose lines and amounts have been checked, in place:
// each line's `tax`, `tax_rate`, `tax_class` and `taxable_amount`, and the order's `tax`,
// `tax_rate` and `tax_inclusive`. The tax class comes from the seller's product named by
// each line's `product_id` (standard when there is none), the exemption from the
// seller's customer named by `customer._id`, `customer_id` or `user_id`.
//
// A till sale has been charged at the shelf prices, which the till shows as VAT
// included, so its VAT is taken out of what was paid and its total never changes, also in
// a store whose catalogue prices exclude VAT. A sale whose sender already added a tax on
// top of its lines keeps it: that is what its buyer was charged. The products read are
// left in `products` when given.
void priceTillSaleVat(Services& services, Session& session, const std::string& sellerId,
                      const VatSetting& setting, Json& order, SaleProducts* products = nullptr);

// The VAT of an order grouped by class and rate, for its tax receipt: `tax_class`, `rate`,
// `taxable_amount` and `tax_amount` (shillings). Lines priced by priceTillSaleVat give one
// group per class and rate; another order gives one group from its own `tax`.
Json vatSummary(const Json& order);

}  // namespace kovrin::backend
