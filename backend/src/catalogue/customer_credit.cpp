/*
 * Changes a customer's store credit balance, and applies one tag change or deletion to a list of
 * customers. Both functions check the request body and throw a 400 before anything is written,
 * then load, change and save customer documents through the session they are given. They open no
 * transaction themselves, so they belong inside Database::write(), as the customer routes call
 * them. A credit change writes two documents: the customer with its new balance and a separate
 * ledger entry.
 */
#include <algorithm>
#include <cstdlib>

#include "catalogue/customer_actions.h"
#include "catalogue/customer_facts.h"
#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {

Json adjustCredit(Services& services, Session& session, const RequestContext& context) {
  const std::string seller = context.sellerId();
  const Json& body = context.body();
  std::int64_t cents = 0;
  // `amount_cents` wins when both fields are sent. `amount` is in whole currency units, so 12.5
  // becomes 1250 cents. Both may be negative, which takes credit away.
  if (auto whole = centsField(body, "amount_cents", {}, true)) {
    cents = *whole;
  } else if (auto amount = moneyField(body, "amount", {}, true)) {
    cents = toCents(*amount);
  } else {
    throw badRequest("amount_cents is required");
  }
  if (cents == 0) {
    throw badRequest("amount_cents must not be 0");
  }
  // The currency is the key of the balance, so it is brought to one spelling: " kes " and "KES"
  // reach the same balance.
  const std::string currency = upperCase(trim(textField(body, "currency").value_or("KES")));
  std::string reason =
      trim(textField(body, "reason").value_or(textField(body, "note").value_or("")));
  Json customer = loadCustomer(services, session, seller, context.param("id"));
  Json credit = customer.value("store_credit", Json::object());
  // `balance` already includes the change, so the error text takes it out again to show the old
  // figure: 500 with a change of -800 gives -300, and -300 + 800 is 500.
  const std::int64_t balance = credit.value(currency, 0) + cents;
  if (balance < 0) {
    throw badRequest("amount_cents " + std::to_string(cents) + " would leave a negative " +
                     currency + " balance (the balance is " + std::to_string(balance - cents) +
                     " cents)");
  }
  // Replaces this currency's key alone; balances in other currencies stay as they were.
  credit[currency] = balance;
  customer["store_credit"] = credit;
  const std::string now = isoTime(services.clock.now());
  const std::string author = authorOf(services, session, context);
  // The sign goes into the wording and the figure is printed without it, cents padded to two
  // digits: -1205 in KES reads "Store credit used: KES 12.05".
  addEvent(customer,
           std::string(cents > 0 ? "Store credit added: " : "Store credit used: ") + currency +
               " " + std::to_string(std::llabs(cents) / 100) + "." +
               (std::llabs(cents) % 100 < 10 ? "0" : "") + std::to_string(std::llabs(cents) % 100),
           author, now);
  customer = services.documents.upsert(session, seller, kCustomers, customer);
  Json transaction = *services.documents.insert(session, seller, kCreditTransactions,
                                                {{"customer_id", customer["_id"]},
                                                 {"amount_cents", cents},
                                                 {"currency", currency},
                                                 {"balance_after", balance},
                                                 {"reason", reason},
                                                 {"author", author}});
  Json answer = customerAnswer(customer);
  answer["store_credit"] = credit;
  answer["transaction"] = transaction;
  return answer;
}

Json bulkAction(Services& services, Session& session, const RequestContext& context) {
  const std::string seller = context.sellerId();
  const Json& body = context.body();
  const auto ids = textListField(body, "ids");
  if (!ids || ids->empty()) {
    throw badRequest("ids must list at least one customer id");
  }
  if (ids->size() > 5000) {
    throw badRequest("ids may list at most 5000 customers (got " + std::to_string(ids->size()) +
                     ")");
  }
  const std::string action = requiredText(body, "action");
  const Json payload = body.value("payload", Json::object());
  std::vector<std::string> tags;
  if (action == "add_tags" || action == "remove_tags") {
    tags = textListField(payload, "tags", "payload").value_or(std::vector<std::string>{});
    if (tags.empty()) {
      throw badRequest("payload.tags must list at least one tag");
    }
  } else if (action != "delete") {
    throw badRequest("action must be add_tags, remove_tags or delete (got \"" + action + "\")");
  }
  std::int64_t changed = 0;
  Json skipped = Json::array();
  // An id that cannot be handled goes into `skipped` with its reason and the loop carries on, so
  // one missing customer does not fail the request.
  for (const auto& id : *ids) {
    auto customer = services.documents.find(session, seller, kCustomers, id);
    if (!customer) {
      skipped.push_back({{"_id", id}, {"reason", "not found"}});
      continue;
    }
    // Unlike DELETE /buyers/{id} there is no force option here, and `allOrders` counts drafts too,
    // so a single draft keeps the customer.
    if (action == "delete") {
      // Bulk deletion never takes a customer's order history with it.
      if (const auto orders = customerFactsOf(session, seller, id).allOrders; orders > 0) {
        skipped.push_back({{"_id", id}, {"reason", "has " + std::to_string(orders) + " orders"}});
        continue;
      }
      services.documents.remove(session, seller, kCustomers, id);
      ++changed;
      continue;
    }
    // The tag list is rebuilt in its old order. Entries that are not text never match a tag to
    // remove and are kept.
    Json current = customer->value("customer_tags", Json::array());
    Json next = Json::array();
    for (const auto& tag : current) {
      const bool drop = action == "remove_tags" && tag.is_string() &&
                        std::find(tags.begin(), tags.end(), tag.get<std::string>()) != tags.end();
      if (!drop) {
        next.push_back(tag);
      }
    }
    // Looks in `next` as it grows, so [" vip", "vip"] adds one "vip", and none when the customer
    // already has it.
    if (action == "add_tags") {
      for (const auto& tag : tags) {
        if (std::string trimmed = trim(tag);
            !trimmed.empty() && std::find(next.begin(), next.end(), trimmed) == next.end()) {
          next.push_back(trimmed);
        }
      }
    }
    services.documents.patch(session, seller, kCustomers, id, {{"customer_tags", next}});
    ++changed;
  }
  return {{"success", true},
          {action == "delete" ? "deleted" : "updated", changed},
          {"skipped", skipped}};
}

}  // namespace kovrin::backend::catalogue
