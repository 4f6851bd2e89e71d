/*
 * Registers the /buyers routes, all behind the one `view_customers` access rule, and shapes the
 * customer detail answer. A reading handler does its work in one db.read() and a changing handler
 * in one db.write(), where the customer is loaded, checked and saved on the same session. Handlers
 * refuse a request by throwing from inside that call, before the document is saved or removed.
 * Merging, erasing, bulk actions and credit changes are passed on to the customer actions, which
 * rely on the transaction opened here.
 */
#include <cmath>
#include <set>

#include "catalogue/catalogue_routes.h"
#include "catalogue/customer_actions.h"
#include "catalogue/customer_rules.h"
#include "catalogue/customers.h"
#include "catalogue/json_fields.h"
#include "catalogue/mail.h"
#include "catalogue/store_contact.h"
#include "catalogue/table_checks.h"

namespace kovrin::backend::catalogue {
namespace {

// Money is given here in whole currency units, while the list row's `total_spent` is in cents and
// `store_credit` is passed through as stored.
Json customerStats(const CustomerFacts& facts, const Json& customer) {
  double interval = 0;
  if (facts.orders > 1) {
    auto first = parseIsoTime(facts.firstOrderAt);
    auto last = parseIsoTime(facts.lastOrderAt);
    if (first && last) {
      // The average gap is the time from first to last order divided by the number of gaps, one
      // less than the orders: 3 orders over 10 days give 5 days. With fewer than two orders, or a
      // time that cannot be parsed, it stays 0.
      interval = std::chrono::duration<double>(*last - *first).count() / 86400.0 /
                 static_cast<double>(facts.orders - 1);
    }
  }
  const double spent = static_cast<double>(facts.spentCents) / 100.0;
  // The average order value divides by paid orders because `spentCents` covers only those: 10000
  // cents over 4 orders, 1 of them unpaid, is 100 / 3, rounded to 33.33. Without a paid order it
  // is 0 and nothing is divided.
  const std::int64_t paid = facts.orders - facts.unpaid;
  Json stats = {{"total_spent", spent},
                {"open_balance", static_cast<double>(facts.openCents) / 100.0},
                {"aov", paid > 0 ? std::round(spent / static_cast<double>(paid) * 100) / 100 : 0},
                {"unpaid_count", facts.unpaid},
                {"total_orders", facts.orders},
                {"avg_order_interval_days", std::round(interval * 10) / 10},
                {"store_credit", customer.value("store_credit", Json::object())}};
  if (!facts.lastOrderAt.empty()) {
    stats["last_order_at"] = facts.lastOrderAt;
  }
  return stats;
}

// Joins the stored events with a "created" event and one per order. The added events are made
// afresh on each read and must not be saved back, or they would show twice next time.
Json timelineOf(const Json& customer, const std::vector<Json>& orders) {
  Json events = customer.value("timeline", Json::array());
  // A stored `timeline` that is null or of another type is replaced, since push_back() below needs
  // an array.
  if (!events.is_array()) {
    events = Json::array();
  }
  events.push_back({{"type", "created"},
                    {"message", "Customer created"},
                    {"created_at", textOf(customer, "created_at")},
                    {"author", "System"}});
  for (const auto& order : orders) {
    const std::string number = textOf(order, "order_number", textOf(order, "_id"));
    events.push_back({{"type", "order"},
                      {"message", "Placed order " + number},
                      {"created_at", textOf(order, "created_at")},
                      {"author", "System"}});
  }
  // Newest first. The times are compared as text, which gives the order of time as long as they
  // are written in the same ISO form. The sort is stable, so events with equal times keep the
  // order they were added in: stored ones, then "created", then orders.
  std::stable_sort(events.begin(), events.end(), [](const Json& a, const Json& b) {
    return textOf(a, "created_at") > textOf(b, "created_at");
  });
  return events;
}

}  // namespace

// The handlers keep a reference to `services`, so it must outlive `api`.
void registerCustomerRoutes(Api& api, Services& services) {
  const Access customers = Access::needs("view_customers");

  api.get("/buyers", customers, [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 50);
    const SortOrder sort = sortFrom(context, "created_at");
    CustomerSelection selection;
    selection.segmentId = context.query("segment_id").value_or("");
    selection.search = searchFrom(context);
    selection.ids = splitList(context.query("ids").value_or(""));
    selection.tags = splitList(context.query("tags").value_or(""));
    selection.sortField = sort.field;
    selection.descending = sort.descending;
    auto rows = services.db.read([&](Session& session) {
      return selectCustomers(services, session, context.sellerId(), selection);
    });
    // selectCustomers() gives every match and the page is cut out afterwards, so the total counts
    // all matches. With 70 rows, offset 50 and limit 50, rows 50 to 69 are answered; an offset
    // past the end gives an empty page with the same total.
    Json page = Json::array();
    for (std::size_t i = static_cast<std::size_t>(paging.offset());
         i < rows.size() && page.size() < static_cast<std::size_t>(paging.limit); ++i) {
      page.push_back(rows[i]);
    }
    Json answer = pageAnswer(page, static_cast<std::int64_t>(rows.size()), paging, "customers");
    answer["buyers"] = page;
    return Answer(answer);
  });

  api.get("/buyers/{id}", customers, [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      const std::string seller = context.sellerId();
      // Loaded first, so an unknown id ends in a 404 before any order is looked at.
      Json customer = loadCustomer(services, session, seller, context.param("id"));
      const CustomerFacts facts = customerFactsOf(session, seller, context.param("id"));
      const auto orders = customerOrders(session, seller, context.param("id"));
      Json answer = customerAnswer(customerRow(customer, facts));
      answer["stats"] = customerStats(facts, customer);
      answer["orders"] = orders;
      // The orders come newest first, so the front one is the latest; without orders the field is
      // null.
      answer["last_order"] = orders.empty() ? Json() : orders.front();
      answer["timeline"] = timelineOf(customer, orders);
      return answer;
    }));
  });

  // The id is made here, and no existing record is passed, which makes the check treat the body as
  // a new customer. The 201 is set after the write, so a body that is refused never reaches it.
  api.post("/buyers", customers, [&services](RequestContext& context) {
    const Json& body = context.body();
    Json created = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      return services.documents.upsert(
          session, seller, kCustomers,
          checkedCustomer(services, session, seller, body, std::nullopt, newObjectId()));
    });
    context.status(201);
    return Answer(customerAnswer(created));
  });

  // The existing record is read inside the same write that saves it, so the partial body is laid
  // over what is stored at that moment. The id comes from that record and not from the body.
  api.patch("/buyers/{id}", customers, [&services](RequestContext& context) {
    const Json& body = context.body();
    return Answer(customerAnswer(services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json existing = loadCustomer(services, session, seller, context.param("id"));
      return services.documents.upsert(
          session, seller, kCustomers,
          checkedCustomer(services, session, seller, body, existing, textOf(existing, "_id")));
    })));
  });

  api.del("/buyers/{id}", customers, [&services](RequestContext& context) {
    // Only the exact text "true" forces the deletion; "1" or "TRUE" do not.
    const bool force = context.query("force").value_or("") == "true";
    services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      // The result is not needed; the call is there for its 404.
      loadCustomer(services, session, seller, context.param("id"));
      const auto orders = customerFactsOf(session, seller, context.param("id")).allOrders;
      if (orders > 0 && !force) {
        throw HttpError(409,
                        "This customer has " + std::to_string(orders) +
                            " orders. Delete with force to remove the customer anyway; the "
                            "orders stay.",
                        "customer_has_orders");
      }
      services.documents.remove(session, seller, kCustomers, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });

  api.post("/buyers/bulk", customers, [&services](RequestContext& context) {
    return Answer(services.db.write(
        [&](Session& session) { return bulkAction(services, session, context); }));
  });

  api.post("/buyers/{id}/merge", customers, [&services](RequestContext& context) {
    return Answer(services.db.write(
        [&](Session& session) { return mergeCustomers(services, session, context); }));
  });

  api.post("/buyers/{id}/invite", customers, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json customer = loadCustomer(services, session, seller, context.param("id"));
      const std::string email = textOf(customer, "email");
      if (email.empty() || textOf(customer, "status") == "erased") {
        throw badRequest("This customer has no e-mail address to invite");
      }
      const StoreContact store = storeContact(services, session, seller);
      const std::string now = isoTime(services.clock.now());
      // The event and `invited_at` are both set before the one upsert that saves them. The mail is
      // handed over after it, so a failure in an earlier step leaves no mail behind.
      addEvent(customer, "Account invitation sent to " + email,
               authorOf(services, session, context), now);
      customer["invited_at"] = now;
      services.documents.upsert(session, seller, kCustomers, customer);
      emailAfterCommit(services, email, "You're invited to shop with " + store.name,
                       "Hello " + displayName(customer) + ",\n\n" + store.name +
                           " has invited you to create a customer account. Sign up with this "
                           "e-mail address (" +
                           email + ") at checkout to see your orders and store credit.\n");
    });
    return Answer(Json{{"success", true}, {"message", "Invite sent."}});
  });

  api.post("/buyers/{id}/gdpr-request", customers, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json customer = loadCustomer(services, session, seller, context.param("id"));
      const std::string email = textOf(customer, "email");
      if (email.empty() || textOf(customer, "status") == "erased") {
        throw badRequest("This customer has no e-mail address to send the data to");
      }
      // The fields are taken out of a copy because `customer` itself is saved below and must keep
      // its timeline and notes. The copy is made before the event and `data_requested_at` are
      // added, so the mail does not show this request's own marks.
      Json copy = customer;
      copy.erase("timeline");
      copy.erase("notes");  // the seller's private notes are not the customer's data
      copy["orders"] = customerOrders(session, seller, context.param("id"));
      const StoreContact store = storeContact(services, session, seller);
      const std::string now = isoTime(services.clock.now());
      addEvent(customer, "Personal data sent to " + email, authorOf(services, session, context),
               now);
      customer["data_requested_at"] = now;
      services.documents.upsert(session, seller, kCustomers, customer);
      emailAfterCommit(services, email, "Your data held by " + store.name,
                       "Hello " + displayName(customer) + ",\n\nHere is the personal data " +
                           store.name + " holds about you:\n\n" + copy.dump(2) + "\n");
    });
    return Answer(Json{{"success", true},
                       {"message", "Data request queued. We'll email it to the customer."}});
  });

  api.post("/buyers/{id}/gdpr-erase", customers, [&services](RequestContext& context) {
    Json erased = services.db.write(
        [&](Session& session) { return eraseCustomer(services, session, context); });
    Json answer = customerAnswer(erased);
    answer["success"] = true;
    return Answer(answer);
  });

  api.post("/buyers/{id}/store-credit/adjust", customers, [&services](RequestContext& context) {
    return Answer(services.db.write(
        [&](Session& session) { return adjustCredit(services, session, context); }));
  });

  api.get("/buyers/{id}/store-credit/transactions", customers,
          [&services](RequestContext& context) {
            return Answer(services.db.read([&](Session& session) {
              const std::string seller = context.sellerId();
              Json customer = loadCustomer(services, session, seller, context.param("id"));
              ListQuery query;
              // Matches the `customer_id` that adjustCredit() writes into each entry. The customer
              // is loaded too, for the 404 and for the current balances.
              query.equals["customer_id"] = context.param("id");
              query.limit = 1000;
              auto page = services.documents.list(session, seller, kCreditTransactions, query);
              return Json{{"transactions", page.items},
                          {"items", page.items},
                          {"total", page.total},
                          {"store_credit", customer.value("store_credit", Json::object())}};
            }));
          });
}

}  // namespace kovrin::backend::catalogue
