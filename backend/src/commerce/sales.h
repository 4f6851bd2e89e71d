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
Json recordOrder(Services& services, Session& session, const std::string& sellerId, Json order,
                 OrderSource source, bool keepId = false);

}  // namespace kovrin::backend
