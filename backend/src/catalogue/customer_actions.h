#pragma once

#include <string>

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend::catalogue {

// Store credit entries of customers: { customer_id, amount_cents, currency,
// balance_after, reason, author }.
inline constexpr const char* kCreditTransactions = "store_credit_transactions";

// The customer as the console reads it: under `customer`, again under `buyer`, and the
// record's own fields at the top.
Json customerAnswer(const Json& customer);
// The seller's customer, or 404.
Json loadCustomer(Services& services, Session& session, const std::string& sellerId,
                  const std::string& id);
// Who made a change, as the customer's timeline names them.
std::string authorOf(Services& services, Session& session, const RequestContext& context);
void addEvent(Json& customer, const std::string& message, const std::string& author,
              const std::string& when);

// POST /buyers/{id}/merge: folds the `duplicate_ids` into the customer (or, with
// `dry_run`, says what would move).
Json mergeCustomers(Services& services, Session& session, const RequestContext& context);
// POST /buyers/{id}/gdpr-erase.
Json eraseCustomer(Services& services, Session& session, const RequestContext& context);
// POST /buyers/{id}/store-credit/adjust.
Json adjustCredit(Services& services, Session& session, const RequestContext& context);
// POST /buyers/bulk: add_tags, remove_tags or delete for a list of ids.
Json bulkAction(Services& services, Session& session, const RequestContext& context);

}  // namespace kovrin::backend::catalogue
