#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// Customers are documents of the `customers` sync table ("buyers" on the wire).
inline constexpr const char* kCustomers = "customers";

// What the seller's orders say about one customer. An order belongs to the customer
// named by its `customer._id` (or `customer_id`). Drafts, abandoned checkouts and
// cancelled orders are not orders the customer placed.
struct CustomerFacts {
  std::int64_t orders = 0;      // placed orders
  std::int64_t spentCents = 0;  // totals of the paid ones
  std::int64_t openCents = 0;   // totals of the unpaid ones
  std::int64_t unpaid = 0;
  std::int64_t allOrders = 0;  // every order naming the customer, drafts included
  bool abandoned = false;      // has an abandoned checkout
  std::string firstOrderAt;
  std::string lastOrderAt;
};

// The facts of every customer of the seller that any order names, by customer id.
std::map<std::string, CustomerFacts> customerFacts(Session& session, const std::string& sellerId);
CustomerFacts customerFactsOf(Session& session, const std::string& sellerId,
                              const std::string& customerId);

// The customer's orders as the detail screen lists them, newest first.
std::vector<Json> customerOrders(Session& session, const std::string& sellerId,
                                 const std::string& customerId);

// The customer's id named by an order, or "".
std::string orderCustomerId(const Json& order);

// A list row: the customer with `total_orders`, `total_spent` (cents) and `last_order_at`.
Json customerRow(Json customer, const CustomerFacts& facts);

// Subscribed to e-mail marketing: `marketing_consent.email`, else `marketing_opt_in`.
bool emailSubscribed(const Json& customer);
// First and last name, else the e-mail, else "Unnamed".
std::string displayName(const Json& customer);

}  // namespace kovrin::backend::catalogue
