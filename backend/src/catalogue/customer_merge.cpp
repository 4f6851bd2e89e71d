/*
 * Folds duplicate customers into one kept record, and blanks a customer's personal data while
 * their orders stay. The merge has two passes: the first looks up each duplicate and builds the
 * combined record in memory, so a dry run or a bad id ends the request before anything is written.
 * The second moves the orders and credit entries, removes the duplicates and saves the kept record
 * last. Both the merge and the erasure find a customer's orders with the same SQL, which matches
 * the id in either of two places in the order body.
 */
#include <algorithm>
#include <set>

#include "catalogue/customer_actions.h"
#include "catalogue/customer_facts.h"
#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {
namespace {
// Field-by-field merge of a duplicate into the kept customer: kept values win, empty
// ones are filled, tags, addresses and store credit are combined.
void mergeInto(Json& kept, const Json& duplicate) {
  // Changes kept in memory only; the caller decides whether it is saved. With several duplicates
  // this runs once for each in request order, so an earlier duplicate's value fills a gap before a
  // later one is looked at.
  for (const auto& [key, value] : duplicate.items()) {
    // The id, the times and the history belong to the record that survives. The merge is noted in
    // the kept timeline by a new event instead.
    if (key == "_id" || key == "created_at" || key == "updated_at" || key == "timeline") {
      continue;
    }
    // Absent, null and "" count as missing. 0, false and an empty array count as set, so this loop
    // leaves them alone.
    const bool missing = !kept.contains(key) || kept[key].is_null() ||
                         (kept[key].is_string() && kept[key].get<std::string>().empty());
    if (missing) {
      kept[key] = value;
    }
  }
  Json tags = kept.value("customer_tags", Json::array());
  for (const auto& tag : duplicate.value("customer_tags", Json::array())) {
    // Tags are compared as whole JSON values, so "VIP" and "vip" are different tags here and both
    // stay.
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(tag);
    }
  }
  kept["customer_tags"] = tags;
  Json addresses = kept.value("addresses", Json::array());
  for (auto address : duplicate.value("addresses", Json::array())) {
    if (address.is_object()) {
      address["is_default"] = false;
      addresses.push_back(address);
    }
  }
  kept["addresses"] = addresses;
  const std::string notes = textOf(duplicate, "notes");
  // Equal notes are not repeated, which also covers notes the loop above has just copied over.
  // Otherwise "A" and "B" become "A", a blank line, then "B".
  if (!notes.empty() && textOf(kept, "notes") != notes) {
    kept["notes"] = trim(textOf(kept, "notes") + "\n\n" + notes);
  }
  Json credit = kept.value("store_credit", Json::object());
  const Json duplicateCredit = duplicate.value("store_credit", Json::object());
  for (const auto& [currency, cents] : duplicateCredit.items()) {
    if (cents.is_number_integer()) {
      credit[currency] = credit.value(currency, 0) + cents.get<std::int64_t>();
    }
  }
  kept["store_credit"] = credit;
}

// Points every order (and store credit entry) of a duplicate at the kept customer.
std::int64_t moveOrders(Services& services, Session& session, const std::string& sellerId,
                        const std::string& from, const Json& kept) {
  // An order may name its customer in a nested object, in a flat customer_id, or both, so both
  // paths are tested. The id is bound once and used twice through ?2.
  auto statement = session.prepare(
      "SELECT id FROM documents WHERE seller_id = ?1 AND collection = 'orders' AND deleted = 0 "
      "AND (json_extract(body, '$.customer._id') = ?2 OR json_extract(body, '$.customer_id') = "
      "?2)");
  statement.bind(1, sellerId).bind(2, from);
  std::vector<std::string> ids;
  // All ids are read before the first patch, so the query is not still stepping through the table
  // that the patches change.
  while (statement.step()) {
    ids.push_back(statement.text(0));
  }
  for (const auto& id : ids) {
    Json order = *services.documents.find(session, sellerId, "orders", id);
    Json fields = Json::object();
    // An order with only the flat customer_id gets a customer object holding just the new _id. A
    // null or other non-object customer is left as it is.
    Json customer = order.value("customer", Json::object());
    if (customer.is_object()) {
      // Only the id changes; a name already copied into the order stays as it was when the order
      // was placed.
      customer["_id"] = kept["_id"];
      fields["customer"] = customer;
    }
    if (order.contains("customer_id")) {
      fields["customer_id"] = kept["_id"];
    }
    services.documents.patch(session, sellerId, "orders", id, fields);
  }
  ListQuery credits;
  credits.equals["customer_id"] = from;
  credits.limit = 1000;
  const auto entries = services.documents.list(session, sellerId, kCreditTransactions, credits);
  for (const auto& entry : entries.items) {
    services.documents.patch(session, sellerId, kCreditTransactions, textOf(entry, "_id"),
                             {{"customer_id", kept["_id"]}});
  }
  return static_cast<std::int64_t>(ids.size());
}

}  // namespace

Json mergeCustomers(Services& services, Session& session, const RequestContext& context) {
  const std::string seller = context.sellerId();
  const Json& body = context.body();
  const auto duplicates = textListField(body, "duplicate_ids");
  if (!duplicates || duplicates->empty()) {
    throw badRequest("duplicate_ids must list at least one customer id");
  }
  const bool dryRun = boolField(body, "dry_run").value_or(false);
  Json kept = loadCustomer(services, session, seller, context.param("id"));
  std::vector<Json> others;
  std::set<std::string> seen;
  std::int64_t orders = 0;
  for (std::size_t i = 0; i < duplicates->size(); ++i) {
    const std::string& id = (*duplicates)[i];
    // This is checked before anything else is done with the id, because merging a customer into
    // itself would end with the kept record being removed.
    if (id == textOf(kept, "_id")) {
      throw badRequest(itemPath("duplicate_ids", i) + " is the customer being kept");
    }
    // A repeated id is skipped, so ["a", "a"] merges, counts and removes "a" once.
    if (!seen.insert(id).second) {
      continue;
    }
    auto other = services.documents.find(session, seller, kCustomers, id);
    if (!other) {
      throw HttpError(404, "Customer " + id + " not found", "not_found",
                      itemPath("duplicate_ids", i) + " names no customer of this store");
    }
    // The dry run's orders_to_move comes from these facts, while orders_moved in the real answer
    // counts the orders that moveOrders patched.
    orders += customerFactsOf(session, seller, id).allOrders;
    mergeInto(kept, *other);
    others.push_back(*other);
  }
  Json mergedIds = Json::array();
  for (const auto& other : others) {
    mergedIds.push_back(other["_id"]);
  }
  // kept already holds the full merge here, so the preview shows the combined fields. It lacks the
  // "Merged" timeline events, which are added below.
  if (dryRun) {
    return {{"dry_run", true},
            {"customer", kept},
            {"merged_ids", mergedIds},
            {"orders_to_move", orders}};
  }
  const std::string now = isoTime(services.clock.now());
  const std::string author = authorOf(services, session, context);
  std::int64_t moved = 0;
  // The orders are moved before the duplicate is removed. The kept record is saved once after the
  // loop, so that it carries one event for each duplicate.
  for (const auto& other : others) {
    moved += moveOrders(services, session, seller, textOf(other, "_id"), kept);
    addEvent(kept, "Merged " + displayName(other) + " into this customer", author, now);
    services.documents.remove(session, seller, kCustomers, textOf(other, "_id"));
  }
  kept = services.documents.upsert(session, seller, kCustomers, kept);
  Json answer = customerAnswer(kept);
  answer["merged_ids"] = mergedIds;
  answer["orders_moved"] = moved;
  answer["dry_run"] = false;
  return answer;
}
// Clears a customer's personal data; orders stay, without the person in them.
Json eraseCustomer(Services& services, Session& session, const RequestContext& context) {
  const std::string seller = context.sellerId();
  Json customer = loadCustomer(services, session, seller, context.param("id"));
  const std::string id = textOf(customer, "_id");
  const std::string now = isoTime(services.clock.now());
  // The record is built afresh from a fixed list instead of blanking fields one by one, so a field
  // not named here is not carried over. The old timeline is dropped because its messages can quote
  // the address, as the invitation event does. The placeholder address contains the id, so no two
  // erased customers share one, and .invalid is a reserved domain that never resolves.
  Json erased = {{"_id", id},
                 {"created_at", customer["created_at"]},
                 {"status", "erased"},
                 {"first_name", ""},
                 {"last_name", ""},
                 {"email", "erased-" + id + "@erased.invalid"},
                 {"addresses", Json::array()},
                 {"customer_tags", Json::array()},
                 {"marketing_opt_in", false},
                 {"marketing_consent", {{"email", false}, {"sms", false}}},
                 {"erased_at", now},
                 {"timeline", Json::array()}};
  addEvent(erased, "Personal data erased", authorOf(services, session, context), now);
  erased = services.documents.upsert(session, seller, kCustomers, erased);
  auto statement = session.prepare(
      "SELECT id FROM documents WHERE seller_id = ?1 AND collection = 'orders' AND deleted = 0 "
      "AND (json_extract(body, '$.customer._id') = ?2 OR json_extract(body, '$.customer_id') = "
      "?2)");
  statement.bind(1, seller).bind(2, id);
  std::vector<std::string> orders;
  while (statement.step()) {
    orders.push_back(statement.text(0));
  }
  for (const auto& orderId : orders) {
    Json order = *services.documents.find(session, seller, "orders", orderId);
    // The id stays on the order so that it still counts as this customer's; the name parts are
    // blanked.
    Json fields = {{"customer", {{"_id", id}, {"first_name", ""}, {"last_name", ""}}}};
    for (const char* field : {"shipping_address", "billing_address"}) {
      if (auto address = order.find(field); address != order.end() && address->is_object()) {
        Json kept = Json::object();
        // Only these coarse parts go into the new address; street, postal code, phone and
        // recipient name are left out of it.
        for (const char* part : {"city", "state", "country"}) {
          if (address->contains(part)) {
            kept[part] = (*address)[part];
          }
        }
        fields[field] = kept;
      }
    }
    services.documents.patch(session, seller, "orders", orderId, fields);
  }
  return erased;
}

}  // namespace kovrin::backend::catalogue
