#pragma once

#include <string>

#include "app/services.h"
#include "commerce/order_vat.h"

namespace kovrin::backend {

// The seller profile fields that orders, receipts and payments depend on, with the
// defaults the store settings screens show when a field is unset.
struct SellerSettings {
  std::string storeName;
  std::string email;
  std::string currency = "KES";
  std::string orderPrefix = "#";
  std::string orderSuffix;
  std::string kraPin;  // `tax_id`, empty when the store has none
  std::string timezone = "Africa/Nairobi";
  bool passFeesToBuyer = true;
  bool splitPayments = false;
  double cardFeeRate = 0.029;
  bool payoutConfigured = false;
  VatSetting vat;  // `tax`
};

SellerSettings readSellerSettings(Services& services, Session& session,
                                  const std::string& sellerId);

// Minutes east of UTC for the store's time zone (the zones the settings offer; UTC for
// others), so that "today" means the shop's day.
int zoneOffsetMinutes(const std::string& timezone);

}  // namespace kovrin::backend
