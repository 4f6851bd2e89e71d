#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend {

// Invoices are documents of the seller's `invoices` collection. `stored_status` is the state
// that decides the actions (draft, sent, viewed, paid, void); `status` is what the list
// shows, "overdue" for a sent or viewed invoice past its due date.

// The invoice as the screens read it, with its display status worked out at `now`.
Json invoiceForDisplay(Json invoice, const std::string& now);

// Records the payment of a sent or viewed invoice, and of the orders it bills; `action` is
// the history entry ("paid" online, "marked_paid" by the seller). 409 for other states.
Json payInvoice(Services& services, Session& session, const std::string& sellerId,
                const Json& invoice, const std::string& action, const std::string& actor);

// The history entry a customer's visit to the payment page leaves, once.
void noteInvoiceViewed(Services& services, Session& session, const std::string& sellerId,
                       const std::string& invoiceId);

}  // namespace kovrin::backend
