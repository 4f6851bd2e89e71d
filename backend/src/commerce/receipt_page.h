#pragma once

#include <string>
#include <string_view>

#include "store/documents.h"

namespace kovrin::backend {

// The public receipt page behind a sale's receipt link ("/r/<client uuid>"), which the
// printed QR code and the till's "Copy receipt link" lead to. The link is shared with the
// buyer and opens without signing in, so the client uuid is its only key.

// A client uuid as tills mint them: an RFC 4122 UUID in lower case
// ("3f2b8c1e-9a4d-4c2b-8f1e-2a3b4c5d6e7f"), or the till's mutation id (nine base-36
// digits of time, a hyphen and at least twelve random base-36 digits). Order ids, order
// numbers and anything shorter do not pass, so the page cannot be found by counting.
bool isClientUuid(std::string_view text);

// The page of one sale: the store's name, phone and KRA PIN; the date, order number,
// customer's first name (never a phone or e-mail) and payment; the lines and totals; and
// the eTIMS CU number with its verification link once fiscalised, "pending" until then.
// `seller` is the seller profile (`store_name`, `phone`, `tax_id`, `currency`,
// `timezone`). Every stored text is HTML-escaped; the page holds no script.
std::string renderReceiptPage(const Json& order, const Json& seller);

// The same page for an unknown or malformed id: it says nothing about why.
std::string receiptNotFoundPage();

// The Content-Security-Policy both pages are served with: nothing loads, only the
// page's own style sheet (by its hash) applies.
const std::string& receiptPagePolicy();

}  // namespace kovrin::backend
