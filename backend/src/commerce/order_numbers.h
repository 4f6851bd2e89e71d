#pragma once

#include <string>

#include "store/documents.h"

namespace kovrin::backend {

void createOrderNumberTable(Session& session);

// The seller's next number in a named sequence ("orders", "invoices"), starting at
// `first`; numbers are never reused, even when the transaction that took one commits an
// order that is later deleted.
long nextSequenceNumber(Session& session, const std::string& sellerId, const std::string& sequence,
                        long first);

}  // namespace kovrin::backend
