#pragma once

#include <string>

#include "app/services.h"
#include "commerce/money.h"

namespace kovrin::backend {

struct VoucherDiscount {
  money::Cents discount = 0;
  Json voucher;
};

// Checks a voucher code of the seller against a cart subtotal (cents) at `now` and gives
// the discount it grants: active, within its dates, under its usage limit, above its
// minimum order; a percentage capped by `max_discount`, never above the subtotal. A code
// for specific products needs the cart lines (`product_id`, `price`, `quantity`) to find
// the eligible part. 400 with a message naming the code when it does not apply.
VoucherDiscount applyVoucher(Services& services, Session& session, const std::string& sellerId,
                             const std::string& code, money::Cents subtotal, const Json& lines,
                             const std::string& now);

}  // namespace kovrin::backend
