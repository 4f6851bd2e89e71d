#pragma once

#include <cstdint>
#include <string>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// The next number of a per-seller sequence ("purchase_order", "transfer"), starting at 1.
// Inside a write transaction, so two requests never get the same number.
std::int64_t nextNumber(Session& session, const std::string& sellerId, const std::string& name);

// "PO-" and the number with at least four digits: "PO-0007".
std::string displayNumber(const std::string& prefix, std::int64_t number);

}  // namespace kovrin::backend::catalogue
