#pragma once

#include <string>

#include "commerce/seller_settings.h"

namespace kovrin::backend {

// The invoice of an order as a PDF: store, customer, lines, totals and the eTIMS receipt.
std::string orderInvoicePdf(const Json& order, const SellerSettings& seller);

}  // namespace kovrin::backend
