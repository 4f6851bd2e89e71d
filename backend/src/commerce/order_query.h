#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/services.h"

namespace kovrin::backend {

// What the order list screens ask for (GET /orders).
struct OrderFilter {
  std::string status;        // "archived", "draft", another status word, or empty
  std::string filter;        // "all", "unfulfilled", "unpaid", "open", "local_delivery", ...
  std::string unpaidBucket;  // "awaiting_payment", "failed", "abandoned"
  std::string search;
  std::string createdAfter;   // ISO 8601, inclusive
  std::string createdBefore;  // ISO 8601, exclusive
  std::string customerId;
  std::string sortField = "created_at";  // "created_at", "total", "order_number"
  bool descending = true;
  int limit = 20;
  int offset = 0;
};

struct OrderPage {
  std::vector<Json> orders;
  long total = 0;
};

// An unpaid order of the online store counts as an abandoned checkout this long after it
// was made.
inline constexpr std::chrono::hours kAbandonedAfter{1};
// Orders made before this text (isoTime) at `now` are abandoned when left unpaid.
std::string abandonedCutoff(std::chrono::system_clock::time_point now);

// `now` is the server's clock (services.clock), which decides what is abandoned.
OrderPage listOrders(Session& session, const std::string& sellerId, const OrderFilter& filter,
                     std::chrono::system_clock::time_point now);

// Every live order of the seller created in [from, to) (either bound may be empty), oldest
// first, for reports. Drafts are left out.
std::vector<Json> ordersBetween(Session& session, const std::string& sellerId,
                                const std::string& from, const std::string& to);

// Every live document of one of the seller's collections ("invoices"), oldest first.
std::vector<Json> allDocuments(Session& session, const std::string& sellerId,
                               const std::string& collection);

}  // namespace kovrin::backend
