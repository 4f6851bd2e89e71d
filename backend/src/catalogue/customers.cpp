/*
 * Reads customers from the documents table and picks the rows for the list. selectCustomers loads
 * all of a store's customers, joins each with its order figures, applies the id, segment, search
 * and tag filters, and sorts what is left in memory. Filtering here, not in SQL, lets segments and
 * sorting use figures that are not in the stored record. Paging is up to the caller.
 */
#include "catalogue/customers.h"

#include <algorithm>
#include <set>

#include "catalogue/json_fields.h"
#include "catalogue/segment_rules.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

// The list's fixed tabs, each a filter over the order figures.
std::optional<Json> builtInSegment(const std::string& id) {
  // Produces the same filter shape that stored segments hold, so matchesSegment handles both
  // alike.
  auto rule = [](const char* field, const char* op, Json value) {
    return Json{{"match", "all"}, {"rules", {{{"field", field}, {"op", op}, {"value", value}}}}};
  };
  if (id == "subscribed")
    return rule("email_subscribed", "is", true);
  if (id == "abandoned")
    return rule("has_abandoned", "is", true);
  if (id == "first_time")
    return rule("total_orders", "eq", 1);
  if (id == "returning")
    return rule("total_orders", "gt", 1);
  return std::nullopt;
}

// The search text must already be lower-case, since only the customer's side is lowered here. A
// hit in a single field or tag is enough, and an empty search matches everyone.
bool matchesSearch(const Json& customer, const std::string& search) {
  if (search.empty()) {
    return true;
  }
  for (const std::string& text : {displayName(customer), textOf(customer, "email"),
                                  textOf(customer, "phone"), textOf(customer, "name")}) {
    if (lowerCase(text).find(search) != std::string::npos) {
      return true;
    }
  }
  for (const auto& tag : customer.value("customer_tags", Json::array())) {
    if (tag.is_string() && lowerCase(tag.get<std::string>()).find(search) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// One shared tag is enough, compared whole and without regard to case. An empty wanted list gives
// false, so the caller skips this test when no tags were asked for.
bool hasAnyTag(const Json& customer, const std::vector<std::string>& tags) {
  for (const auto& tag : customer.value("customer_tags", Json::array())) {
    for (const auto& wanted : tags) {
      if (tag.is_string() && lowerCase(tag.get<std::string>()) == lowerCase(wanted)) {
        return true;
      }
    }
  }
  return false;
}

// Orders two rows by the sort field: numbers as numbers, the rest as lower-case text.
bool before(const Json& a, const Json& b, const std::string& field) {
  if (field == "name") {
    return lowerCase(displayName(a)) < lowerCase(displayName(b));
  }
  // A missing field reads as 0. Against a date such as "2024-01-01" it is compared as the text
  // "0", so customers without a last order come first in ascending order.
  const Json x = a.value(field, Json(0));
  const Json y = b.value(field, Json(0));
  if (x.is_number() && y.is_number()) {
    return x.get<double>() < y.get<double>();
  }
  auto text = [](const Json& value) {
    return lowerCase(value.is_string() ? value.get<std::string>() : value.dump());
  };
  return text(x) < text(y);
}

// Sort fields come from the request; a name outside this set is refused before any query runs.
const std::set<std::string> kSortable = {"created_at",    "updated_at",   "name",
                                         "email",         "total_orders", "total_spent",
                                         "last_order_at", "first_name",   "last_name"};

}  // namespace

std::vector<std::string> splitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound is inclusive so that the text after the last separator is handled too; there find
  // returns npos, which min turns into the text's length. With a comma, "a, ,b" gives "a" and "b",
  // and an empty text gives no parts.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (std::string part = trim(text.substr(start, end - start)); !part.empty()) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::vector<Json> allCustomers(Session& session, const std::string& sellerId) {
  // Oldest first, with the id settling equal times. This is the order that rows keep later when
  // they tie on the sort field.
  auto statement = session.prepare(
      "SELECT body FROM documents WHERE seller_id = ? AND collection = 'customers' AND deleted = 0 "
      "ORDER BY json_extract(body, '$.created_at'), id");
  statement.bind(1, sellerId);
  std::vector<Json> customers;
  while (statement.step()) {
    // Parsing with exceptions off yields a non-object for a broken body, so one bad row is skipped
    // instead of failing the whole list.
    Json customer = Json::parse(statement.text(0), nullptr, false);
    if (customer.is_object()) {
      customers.push_back(std::move(customer));
    }
  }
  return customers;
}

std::optional<Json> customerByEmail(Session& session, const std::string& sellerId,
                                    const std::string& email) {
  auto statement = session.prepare(
      "SELECT body FROM documents WHERE seller_id = ? AND collection = 'customers' AND deleted = 0 "
      "AND lower(json_extract(body, '$.email')) = ? LIMIT 1");
  // Both sides are lowered, so the match ignores case even for a stored address in mixed case.
  statement.bind(1, sellerId).bind(2, lowerCase(trim(email)));
  std::optional<Json> found;
  if (statement.step()) {
    found = Json::parse(statement.text(0));
  }
  // The body is parsed into found before the statement is reset, so the result does not depend on
  // the statement's row.
  statement.reset();
  return found;
}

std::vector<Json> selectCustomers(Services& services, Session& session, const std::string& sellerId,
                                  const CustomerSelection& selection) {
  if (!kSortable.count(selection.sortField)) {
    throw badRequest("sort cannot order customers by \"" + selection.sortField + "\"");
  }
  std::optional<Json> filters;
  if (!selection.segmentId.empty() && selection.segmentId != "all") {
    // Built-in names are tried first, so a stored segment with one of those ids is not reached.
    filters = builtInSegment(selection.segmentId);
    if (!filters) {
      auto segment = services.documents.find(session, sellerId, "segments", selection.segmentId);
      if (!segment) {
        throw notFound("Segment not found");
      }
      filters = segment->value("filters", Json::object());
    }
  }
  const std::set<std::string> ids(selection.ids.begin(), selection.ids.end());
  const std::string search = lowerCase(trim(selection.search));
  // The figures for all customers are fetched once and looked up by id, which avoids a query per
  // customer.
  const auto facts = customerFacts(session, sellerId);
  const auto now = services.clock.now();
  std::vector<Json> rows;
  for (auto& customer : allCustomers(session, sellerId)) {
    const std::string id = textOf(customer, "_id");
    if (!ids.empty() && !ids.count(id)) {
      continue;
    }
    auto found = facts.find(id);
    // A customer without an entry has no figures yet and is judged on an empty set, not left out.
    const CustomerFacts mine = found == facts.end() ? CustomerFacts{} : found->second;
    if ((filters && !matchesSegment(customer, mine, *filters, now)) ||
        !matchesSearch(customer, search) ||
        (!selection.tags.empty() && !hasAnyTag(customer, selection.tags))) {
      continue;
    }
    // Moving the customer is fine here because its last use in this pass is above. The sort below
    // works on the finished row.
    rows.push_back(customerRow(std::move(customer), mine));
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
    // Descending order swaps the arguments instead of negating the result. Negation would put
    // equal rows before each other, which breaks the ordering std::stable_sort requires.
    return selection.descending ? before(b, a, selection.sortField)
                                : before(a, b, selection.sortField);
  });
  return rows;
}

}  // namespace kovrin::backend::catalogue
