#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend::demo {

// What the demo shop's back office shows besides its counter sales, so that every state of
// the order and invoice screens can be seen: abandoned online checkouts (one already sent
// a recovery e-mail, one with a local "07..." phone, one with no phone), one checkout too recent to
// be abandoned yet, an online order awaiting its shipping quote, an order of a known customer to be
// paid later, a customer with store credit, and invoices sent and overdue, draft and paid. Times
// are relative to the server's clock. Inside the caller's write transaction; returns how many
// records.
int seedBackOffice(Services& services, Session& session, const std::string& sellerId);

}  // namespace kovrin::backend::demo
