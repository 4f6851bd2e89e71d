/*
 * Works out what a seller's orders say about customers and reads a few facts from the customer
 * documents themselves. One column list feeds both the figures for the whole seller and those for
 * a single customer, and addOrder folds each row into a CustomerFacts, so the two apply the same
 * counting rules. The remaining helpers build list rows and order summaries or resolve fields that
 * have fallbacks.
 */
#include "catalogue/customer_facts.h"

#include <algorithm>

#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {
namespace {

// The order fields the figures need, read in SQL so the bodies are not parsed.
const char* kOrderColumns =
    "SELECT COALESCE(json_extract(body, '$.customer._id'), json_extract(body, '$.customer_id')), "
    "json_extract(body, '$.status'), json_extract(body, '$.payment.status'), "
    "json_extract(body, '$.total'), json_extract(body, '$.created_at'), "
    "json_extract(body, '$.cancelled') FROM documents "
    "WHERE seller_id = ?1 AND collection = 'orders' AND deleted = 0";

// Reads columns by position, so it must change together with kOrderColumns: 1 status, 2 payment
// status, 3 total, 4 creation time, 5 cancelled flag. Column 0, the customer id, is left to the
// caller.
void addOrder(CustomerFacts& facts, Statement& row) {
  const std::string status = row.isNull(1) ? "" : lowerCase(row.text(1));
  // An order without a payment status counts as pending, so its total lands in openCents.
  const std::string payment = row.isNull(2) ? "pending" : lowerCase(row.text(2));
  const std::int64_t cents = row.isNull(3) ? 0 : toCents(row.real(3));
  const std::string created = row.isNull(4) ? "" : row.text(4);
  const bool cancelled = !row.isNull(5) && row.integer(5) != 0;
  // Counted before the returns below, so drafts, abandoned checkouts and cancelled orders are
  // included. Bulk deletion relies on this count to spot customers with any order.
  ++facts.allOrders;
  if (status == "abandoned") {
    facts.abandoned = true;
    return;
  }
  // Cancellation can show in the status, under either spelling, or in the separate flag.
  if (status == "draft" || status == "cancelled" || status == "canceled" || cancelled) {
    return;
  }
  ++facts.orders;
  // Any other payment status, such as "refunded", still counts as a placed order but adds to
  // neither sum.
  if (payment == "paid" || payment == "captured") {
    facts.spentCents += cents;
  } else if (payment == "pending" || payment == "due_later" || payment == "failed") {
    facts.openCents += cents;
    ++facts.unpaid;
  }
  // Times are compared as text, which follows time order only while they share one ISO format. The
  // empty check is needed here because "" sorts before every time; for the latest order below that
  // same ordering makes a check unnecessary.
  if (!created.empty() && (facts.firstOrderAt.empty() || created < facts.firstOrderAt)) {
    facts.firstOrderAt = created;
  }
  if (created > facts.lastOrderAt) {
    facts.lastOrderAt = created;
  }
}

}  // namespace

std::map<std::string, CustomerFacts> customerFacts(Session& session, const std::string& sellerId) {
  std::map<std::string, CustomerFacts> facts;
  auto statement = session.prepare(kOrderColumns);
  statement.bind(1, sellerId);
  while (statement.step()) {
    // Orders naming no customer are left out. For the others, operator[] creates zeroed facts on
    // the first order seen.
    if (!statement.isNull(0)) {
      addOrder(facts[statement.text(0)], statement);
    }
  }
  return facts;
}

CustomerFacts customerFactsOf(Session& session, const std::string& sellerId,
                              const std::string& customerId) {
  CustomerFacts facts;
  // The column list ends inside its WHERE clause, so a further AND can be appended. ?2 is bound
  // once and serves both id fields.
  auto statement = session.prepare(
      std::string(kOrderColumns) +
      " AND (json_extract(body, '$.customer._id') = ?2 OR json_extract(body, '$.customer_id') = "
      "?2)");
  statement.bind(1, sellerId).bind(2, customerId);
  while (statement.step()) {
    addOrder(facts, statement);
  }
  return facts;
}

std::vector<Json> customerOrders(Session& session, const std::string& sellerId,
                                 const std::string& customerId) {
  auto statement = session.prepare(
      "SELECT body FROM documents WHERE seller_id = ?1 AND collection = 'orders' AND deleted = 0 "
      "AND (json_extract(body, '$.customer._id') = ?2 OR json_extract(body, '$.customer_id') = "
      "?2) ORDER BY json_extract(body, '$.created_at') DESC");
  statement.bind(1, sellerId).bind(2, customerId);
  std::vector<Json> orders;
  while (statement.step()) {
    // With exceptions turned off, a body that doesn't parse comes back as discarded and is
    // skipped, so it can't fail the whole list.
    Json order = Json::parse(statement.text(0), nullptr, false);
    if (order.is_discarded()) {
      continue;
    }
    Json summary = Json::object();
    for (const char* field : {"_id", "order_number", "created_at", "total", "status", "currency",
                              "payment_status", "payment", "item_count"}) {
      if (order.contains(field)) {
        summary[field] = order[field];
      }
    }
    // Orders that keep the status only inside payment get it copied to the top level, with
    // "pending" as the default. An existing payment_status is left as it is.
    if (!summary.contains("payment_status") && order.contains("payment") &&
        order["payment"].is_object()) {
      summary["payment_status"] = textOf(order["payment"], "status", "pending");
    }
    orders.push_back(std::move(summary));
  }
  return orders;
}

std::string orderCustomerId(const Json& order) {
  // The embedded customer's _id comes first, then customer_id, in the same order as the COALESCE
  // in kOrderColumns.
  if (auto customer = order.find("customer"); customer != order.end() && customer->is_object()) {
    if (std::string id = textOf(*customer, "_id"); !id.empty()) {
      return id;
    }
  }
  return textOf(order, "customer_id");
}

Json customerRow(Json customer, const CustomerFacts& facts) {
  // Uses placed orders, not allOrders, so drafts and cancelled orders don't show in the total.
  customer["total_orders"] = facts.orders;
  customer["total_spent"] = facts.spentCents;
  if (!facts.lastOrderAt.empty()) {
    customer["last_order_at"] = facts.lastOrderAt;
  }
  return customer;
}

bool emailSubscribed(const Json& customer) {
  // A boolean in the consent object settles it, so an explicit false wins over marketing_opt_in
  // set to true. The older-style flag is read only when that boolean is absent.
  if (auto consent = customer.find("marketing_consent");
      consent != customer.end() && consent->is_object()) {
    if (auto email = consent->find("email"); email != consent->end() && email->is_boolean()) {
      return email->get<bool>();
    }
  }
  auto optIn = customer.find("marketing_opt_in");
  return optIn != customer.end() && optIn->is_boolean() && optIn->get<bool>();
}

std::string displayName(const Json& customer) {
  // Trimming removes the joining space when one of the names is missing.
  std::string name = trim(textOf(customer, "first_name") + " " + textOf(customer, "last_name"));
  if (name.empty()) {
    name = textOf(customer, "email");
  }
  return name.empty() ? "Unnamed" : name;
}

}  // namespace kovrin::backend::catalogue
