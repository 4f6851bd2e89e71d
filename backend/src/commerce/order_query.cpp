/*
 * Builds and runs the SQL that reads a seller's stored documents, testing and sorting on fields
 * inside their JSON bodies. For the order list, whereOf turns an OrderFilter into a Where, which
 * gathers condition texts and their values side by side; listOrders runs that one Where twice, for
 * the total and for the page of rows. The report readers use fixed statements and return their
 * rows without paging. Times are compared as texts, so bounds must have the stored isoTime form.
 */
#include "commerce/order_query.h"
#include "commerce/text_format.h"

#include <algorithm>
#include <cctype>

#include "http/http_error.h"

namespace kovrin::backend {
namespace {

// Conditions over the order body. Every value is bound; the SQL text only ever holds the
// fixed fragments below.
class Where {
 public:
  // The brackets keep a condition that holds OR, such as the return_requests test, a single term;
  // without them `seller_id = ? AND a OR b` would let in other sellers' rows. The `?` marks must
  // match `values` in number and order, because bindTo fills them by position.
  void add(const std::string& condition, std::vector<std::string> values = {}) {
    sql_ += " AND (" + condition + ")";
    for (auto& value : values) {
      values_.push_back(std::move(value));
    }
  }
  const std::string& sql() const { return sql_; }
  // `first` is the first placeholder not yet taken. With the seller id at 1 it is 2, so three
  // values go to 2, 3 and 4.
  void bindTo(Statement& statement, int first) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      statement.bind(first + static_cast<int>(i), values_[i]);
    }
  }
  int count() const { return static_cast<int>(values_.size()); }

 private:
  // Starts with AND once filled, so it must follow a WHERE that already has a condition.
  std::string sql_;
  std::vector<std::string> values_;
};

// An order with no payment status counts as pending; a bare NULL would fail both the "unpaid" and
// the "awaiting_payment" test.
constexpr const char* kPaymentStatus =
    "coalesce(json_extract(body, '$.payment.status'), 'pending')";
// With NULL in place of '', `<> 'draft'` would drop an order that has no status.
constexpr const char* kStatus = "coalesce(json_extract(body, '$.status'), '')";
constexpr const char* kArchived = "coalesce(json_extract(body, '$.archived'), 0)";
// The outer brackets matter because callers put NOT in front, which would otherwise negate the
// first test alone.
constexpr const char* kCancelled =
    "(coalesce(json_extract(body, '$.cancelled'), 0) = 1 OR json_extract(body, '$.status') IN "
    "('cancelled', 'canceled'))";
// Unpaid orders of the online store that were never paid: abandoned after an hour. One
// awaiting its shipping quote waits for the seller, not the buyer, so it is not abandoned.
constexpr const char* kAbandoned =
    "coalesce(json_extract(body, '$.platform'), '') NOT IN ('pos', 'pos-offline') AND "
    "coalesce(json_extract(body, '$.source'), '') NOT IN ('seller_app', 'app', 'pos', 'invoice') "
    "AND coalesce(json_extract(body, '$.payment.status'), 'pending') IN ('pending', 'failed') AND "
    "json_extract(body, '$.status') NOT IN ('draft', 'cancelled', 'canceled', "
    "'awaiting_shipping_quote') AND json_extract(body, '$.created_at') < ?";

// The stored form of a time, so that texts compare as times.
std::string normalizedTime(const std::string& name, const std::string& value) {
  // Empty stays empty and means no bound.
  if (value.empty()) {
    return value;
  }
  auto parsed = parseIsoTime(value);
  if (!parsed) {
    throw badRequest(name + " must be an ISO 8601 date-time (got \"" + value + "\")");
  }
  return isoTime(*parsed);
}

// Status, filter, bucket, dates, customer and search are joined with AND, so they narrow each
// other. Drafts are left out when no status or "all" is asked for, and archived orders show under
// "archived" alone.
Where whereOf(const OrderFilter& filter, const std::string& abandonedBefore) {
  Where where;
  if (filter.status == "archived") {
    where.add(std::string(kArchived) + " = 1");
  } else if (!filter.status.empty() && filter.status != "all") {
    where.add(std::string(kStatus) + " = ?", {filter.status});
    where.add(std::string(kArchived) + " = 0");
  } else {
    where.add(std::string(kStatus) + " <> 'draft'");
    where.add(std::string(kArchived) + " = 0");
  }

  // "all" or an unknown word matches no branch and adds no condition.
  if (filter.filter == "unfulfilled") {
    where.add("coalesce(json_extract(body, '$.fulfillment_status'), 'unfulfilled') <> 'fulfilled'");
  } else if (filter.filter == "unpaid") {
    where.add(std::string(kPaymentStatus) + " <> 'paid'");
  } else if (filter.filter == "open") {
    where.add(std::string("NOT ") + kCancelled);
  } else if (filter.filter == "local_delivery") {
    where.add("json_extract(body, '$.delivery_method') = 'local_delivery'");
  } else if (filter.filter == "return_requests") {
    where.add(
        "json_extract(body, '$.status') = 'returned' OR json_extract(body, '$.return_status') IS "
        "NOT NULL");
  }

  // Any other non-empty word falls to the last branch: everything unpaid and not cancelled.
  if (filter.unpaidBucket == "awaiting_payment") {
    where.add(std::string(kPaymentStatus) + " = 'pending' AND NOT " + kCancelled);
  } else if (filter.unpaidBucket == "failed") {
    where.add(std::string(kPaymentStatus) + " = 'failed'");
  } else if (filter.unpaidBucket == "abandoned") {
    where.add(kAbandoned, {abandonedBefore});
  } else if (!filter.unpaidBucket.empty()) {
    where.add(std::string(kPaymentStatus) + " <> 'paid' AND NOT " + kCancelled);
  }

  const std::string after = normalizedTime("created_after", filter.createdAfter);
  const std::string before = normalizedTime("created_before", filter.createdBefore);
  if (!after.empty()) {
    where.add("json_extract(body, '$.created_at') >= ?", {after});
  }
  // An order made exactly at this bound is left out, so two ranges that meet there do not both
  // count it.
  if (!before.empty()) {
    where.add("json_extract(body, '$.created_at') < ?", {before});
  }
  if (!filter.customerId.empty()) {
    where.add("json_extract(body, '$.customer._id') = ? OR json_extract(body, '$.user_id') = ?",
              {filter.customerId, filter.customerId});
  }
  if (!filter.search.empty()) {
    // One test per path, joined with OR; the same loop adds one value per test, which keeps marks
    // and values equal in number. instr takes the search text literally, so % and _ are no
    // wildcards.
    std::string fields;
    std::vector<std::string> values;
    for (const char* path :
         {"$.order_number", "$.offline_order_number", "$.client_uuid", "$.customer.first_name",
          "$.customer.last_name", "$.customer.email", "$.customer.phone",
          "$.shipping_address.full_name", "$.shipping_address.email", "$.shipping_address.phone",
          "$.payment.mpesa_receipt", "$.items[0].title"}) {
      fields += std::string(fields.empty() ? "" : " OR ") +
                "instr(lower(coalesce(json_extract(body, '" + path + "'), '')), ?) > 0";
      values.push_back(lowerCase(filter.search));
    }
    where.add(fields, values);
  }
  return where;
}

}  // namespace

// At 15:00 the cutoff is 14:00; an unpaid order made at exactly 14:00 is not abandoned yet, since
// the test is `<`.
std::string abandonedCutoff(std::chrono::system_clock::time_point now) {
  return isoTime(now - kAbandonedAfter);
}

OrderPage listOrders(Session& session, const std::string& sellerId, const OrderFilter& filter,
                     std::chrono::system_clock::time_point now) {
  const Where where = whereOf(filter, abandonedCutoff(now));
  // Shared by both statements, so the total counts the same rows that the pages are cut from.
  const std::string from =
      " FROM documents WHERE seller_id = ? AND collection = 'orders' AND deleted = 0" + where.sql();
  OrderPage page;
  {
    auto count = session.prepare("SELECT COUNT(*)" + from);
    count.bind(1, sellerId);
    where.bindTo(count, 2);
    if (count.step()) {
      page.total = static_cast<long>(count.integer(0));
    }
    count.reset();
  }
  std::string order = "json_extract(body, '$.created_at')";
  if (filter.sortField == "total") {
    order = "CAST(json_extract(body, '$.total') AS REAL)";
  } else if (filter.sortField == "order_number") {
    // Sorted as a number, since as text 10 would come before 9.
    order = "CAST(json_extract(body, '$.order_seq') AS INTEGER)";
  }
  const std::string direction = filter.descending ? " DESC" : " ASC";
  // The id settles ties, so orders with equal sort values keep their places and do not repeat or
  // go missing between pages. `order` and `direction` come from fixed texts, not from the request.
  auto statement = session.prepare("SELECT body" + from + " ORDER BY " + order + direction +
                                   ", id" + direction + " LIMIT ? OFFSET ?");
  statement.bind(1, sellerId);
  where.bindTo(statement, 2);
  // Limit and offset follow the filter's values: a status and a customer id bind three, at 2 to 4,
  // so these go to 5 and 6.
  statement.bind(2 + where.count(), filter.limit).bind(3 + where.count(), filter.offset);
  while (statement.step()) {
    page.orders.push_back(Json::parse(statement.text(0)));
  }
  return page;
}

std::vector<Json> ordersBetween(Session& session, const std::string& sellerId,
                                const std::string& from, const std::string& to) {
  auto statement = session.prepare(
      "SELECT body FROM documents WHERE seller_id = ? AND collection = 'orders' AND deleted = 0 "
      "AND coalesce(json_extract(body, '$.status'), '') <> 'draft' "
      "AND (? = '' OR json_extract(body, '$.created_at') >= ?) "
      "AND (? = '' OR json_extract(body, '$.created_at') < ?) "
      "ORDER BY json_extract(body, '$.created_at') ASC");
  // Each bound is bound twice, once for the empty test and once for the comparison. Neither is
  // normalized here, so callers must pass isoTime texts.
  statement.bind(1, sellerId).bind(2, from).bind(3, from).bind(4, to).bind(5, to);
  std::vector<Json> orders;
  while (statement.step()) {
    orders.push_back(Json::parse(statement.text(0)));
  }
  return orders;
}

std::vector<Json> allDocuments(Session& session, const std::string& sellerId,
                               const std::string& collection) {
  auto statement = session.prepare(
      "SELECT body FROM documents WHERE seller_id = ? AND collection = ? AND deleted = 0 "
      "ORDER BY json_extract(body, '$.created_at') ASC");
  statement.bind(1, sellerId).bind(2, collection);
  std::vector<Json> documents;
  while (statement.step()) {
    documents.push_back(Json::parse(statement.text(0)));
  }
  return documents;
}

}  // namespace kovrin::backend
