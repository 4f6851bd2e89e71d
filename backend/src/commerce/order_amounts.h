#pragma once

#include <vector>

#include "commerce/money.h"
#include "store/documents.h"

namespace kovrin::backend {

// The money of an order, in cents, as it is stored.
struct OrderAmounts {
  money::Cents subtotal = 0;
  money::Cents discount = 0;
  money::Cents shipping = 0;
  money::Cents serviceFee = 0;
  money::Cents tip = 0;
  money::Cents tax = 0;
  money::Cents total = 0;
  long itemCount = 0;
};

// Checks an order's lines and amounts and completes what is missing, in place:
// - every line needs a whole `quantity` above 0 and a `price` of 0 or more; its `subtotal`
//   is price x quantity rounded to the cent, its `discount` at most that;
// - `subtotal` is the sum of the line subtotals; `discount` (the whole order's discount,
//   line discounts included) defaults to the sum of the line discounts and never exceeds
//   the subtotal;
// - `total` = subtotal - discount + shipping_cost + service_fee + tip, plus `tax` unless
//   the order says `tax_inclusive` (prices with VAT in them, as at the till).
// A given amount may differ from the computed one by one cent (the till rounds halves
// up, the backend to even); beyond that the order is refused with 400 naming the field,
// so a wrong total is never stored. Given amounts within the cent are kept: they are what
// the customer was charged.
OrderAmounts checkOrderAmounts(Json& order);

}  // namespace kovrin::backend
