#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend {

// Where an order came from; decides its channel and defaults.
enum class OrderSource { OfflineSale, PointOfSale, Manual, Demo };

// Records an order of the seller for real: validates its lines and totals, gives it an
// order number (and its own `_id` when `keepId` is false), takes its items out of the
// stock of its location, and, when it is paid, queues it for KRA eTIMS fiscalisation.
// Runs inside the caller's write transaction. Returns the stored order. Throws
// HttpError 400 naming the first field that is wrong.
//
// What the order must hold (amounts in shillings, as decimal numbers):
// - `items`, at least one, each with a whole `quantity` above 0 and a `price` of 0 or
//   more; `product_id` / `variant_id` (texts) take stock when they name the seller's
//   product; a line's `subtotal` (price x quantity) and `discount` may be given;
// - optionally `subtotal`, `discount` (the whole order's, line discounts included; at most
//   the subtotal), `shipping_cost`, `service_fee`, `tip`, `tax` (added to the total unless
//   `tax_inclusive` is true) and `total`. Missing amounts are worked out; given ones must
//   match to the cent (one cent of rounding is allowed), else 400 naming the field.
// - `payment` {`status`: "paid" | "pending" | ..., `method`}; paid orders are fiscalised.
// - a till sale (offline, point of sale, demo) gets its VAT from the store's tax setting
//   (priceTillSaleVat): what the till sent as `tax` is replaced, the total stays.
// - `created_at` of an offline or demo sale is kept as the time of the sale.
// The number is the store's next one in its order ID format ("#1001" by default); an
// "OFF-..." number from the till is kept as `offline_order_number`. A till sale pushed
// again (same `client_uuid`) answers the order already recorded.
Json recordOrder(Services& services, Session& session, const std::string& sellerId, Json order,
                 OrderSource source, bool keepId = false);

}  // namespace kovrin::backend
