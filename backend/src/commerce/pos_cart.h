#pragma once

#include <string>

#include "app/services.h"
#include "commerce/money.h"

namespace kovrin::backend {

// A till cart priced by the backend from the seller's catalogue: the body of
// POST /sellers/me/pos/sale and /checkout (items without prices, customer, discount and
// its fields, notes, buyer tax PIN, location, promoter code). The order is complete but
// for its payment; `net` is subtotal less discount.
struct PricedCart {
  Json order;
  money::Cents net = 0;
};

PricedCart priceCart(Services& services, Session& session, const std::string& sellerId,
                     const Json& body);

// M-Pesa and card fees passed to the buyer, in whole shillings as the till shows them.
money::Cents mpesaFee(money::Cents net, bool passFeesToBuyer);
money::Cents cardFee(money::Cents net, double rate, bool splitPayments, bool passFeesToBuyer);

}  // namespace kovrin::backend
