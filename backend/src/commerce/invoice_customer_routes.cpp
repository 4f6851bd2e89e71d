/*
 * Two lookups for the invoice editor that change nothing: a customer search whose hits carry an
 * order count and the sum still owed, and the orders of one customer that can go on a new invoice.
 * Both read the store's orders afresh and use billsCustomer to decide whose order it is, so they
 * agree on that. Both need the permission to manage orders.
 */
#include "commerce/commerce_routes.h"
#include "commerce/invoice_builder.h"
#include "commerce/order_query.h"
#include "commerce/sale_facts.h"

// The customer side of the invoice editor: finding whom to bill and what they owe.
namespace kovrin::backend {
namespace {

// Falls back from first and last name to the single `name` field and then to the e-mail. Trimming
// matters for the fallback: two empty parts leave one space, which would pass as a name.
std::string customerName(const Json& customer) {
  std::string name =
      trimmed(textField(customer, "first_name") + " " + textField(customer, "last_name"));
  if (name.empty()) {
    name = textField(customer, "name");
  }
  return name.empty() ? textField(customer, "email") : name;
}

// Uses the first stored address. The first line is looked up under two spellings, so a record with
// either one shows its street.
std::string addressLine(const Json& customer) {
  const Json addresses = customer.value("addresses", Json::array());
  if (!addresses.is_array() || addresses.empty()) {
    return {};
  }
  const Json& address = addresses.front();
  std::string line;
  for (const char* field : {"address_line_1", "address_line1", "city", "country"}) {
    const std::string part = textField(address, field);
    if (!part.empty()) {
      line += (line.empty() ? "" : ", ") + part;
    }
  }
  return line;
}

// An order can name its customer in the embedded `customer` or in `user_id`; either is enough.
bool billsCustomer(const Json& order, const std::string& customerId) {
  return textField(order.value("customer", Json::object()), "_id") == customerId ||
         textField(order, "user_id") == customerId;
}

// Outstanding and on no invoice is what invoiceFrom asks of an order for a new invoice, so what is
// listed here can be billed. Archived orders are left out as well.
bool unbilled(const Json& order) {
  return isOutstanding(order) && textField(order, "invoice_id").empty() &&
         order.value("archived", Json(false)) != Json(true);
}

// The summary names the first item and counts the rest: three items starting with "Mug" give "Mug
// +2 more".
Json unbilledEntry(const Json& order) {
  const Json items = order.value("items", Json::array());
  std::string summary;
  if (items.is_array() && !items.empty()) {
    summary = textField(items.front(), "title");
    if (items.size() > 1) {
      summary += " +" + std::to_string(items.size() - 1) + " more";
    }
  }
  return {{"_id", order.value("_id", "")},
          {"order_number", order.value("order_number", "")},
          {"summary_line", summary},
          {"item_count", order.value("item_count", Json(0))},
          {"created_at", order.value("created_at", "")},
          {"total", order.value("total", Json(0))},
          {"tax", order.value("tax", Json(0))},
          {"currency", order.value("currency", "KES")}};
}

// The store credit of a customer in cents (KES).
}  // namespace

void registerInvoiceCustomerRoutes(Api& api, Services& services) {
  const Access billing = Access::needs("manage_orders");

  api.get("/invoices/customers/search", billing, [&services](RequestContext& context) -> Answer {
    const std::string search = lowerCase(trimmed(context.query("q").value_or("")));
    // `id` finds one customer however old, for an editor opened for a given buyer.
    const std::string only = trimmed(context.query("id").value_or(""));
    return services.db.read([&](Session& session) {
      const std::string seller = context.sellerId();
      // Loaded once ahead of the loop, so that up to 50 customers do not cause a query each.
      const std::vector<Json> orders = ordersBetween(session, seller, "", "");
      Json customers = Json::array();
      const std::vector<Json> all = allDocuments(session, seller, "customers");
      // Walks from the end of the list and stops at 50 hits. Customers that do not match use up
      // none of the 50, so a match far down the list is still found.
      for (auto it = all.rbegin(); it != all.rend() && customers.size() < 50; ++it) {
        const Json& customer = *it;
        const std::string haystack =
            lowerCase(customerName(customer) + " " + textField(customer, "email") + " " +
                      textField(customer, "phone") + " " + textField(customer, "kra_pin"));
        const std::string id = textField(customer, "_id");
        // With both `q` and `id` given, a customer must satisfy both; with neither, the last 50
        // customers are listed.
        if ((!search.empty() && haystack.find(search) == std::string::npos) ||
            (!only.empty() && id != only)) {
          continue;
        }
        long count = 0;
        money::Cents owed = 0;
        for (const Json& order : orders) {
          if (billsCustomer(order, id)) {
            // The count takes in settled orders too, the debt just outstanding ones: a paid order
            // of 300 and an open one of 500 give a count of 2 and 500 owed. Orders already on an
            // invoice still count as owed.
            ++count;
            owed += isOutstanding(order) ? centsField(order, "total") : 0;
          }
        }
        customers.push_back(
            {{"_id", id},
             {"name", customerName(customer)},
             {"email", textField(customer, "email")},
             {"phone", textField(customer, "phone")},
             {"kra_pin", textField(customer, "kra_pin")},
             {"default_address", addressLine(customer)},
             {"currency",
              textField(customer, "currency").empty() ? "KES" : textField(customer, "currency")},
             {"tax_exempt", customer.value("tax_exempt", Json(false)) == Json(true)},
             {"store_credit_kes", money::fromCents(creditOf(customer))},
             {"total_orders", count},
             {"outstanding_kes", money::fromCents(owed)}});
      }
      return Json{{"customers", customers}};
    });
  });

  api.get("/invoices/customers/{id}/unbilled-orders", billing,
          [&services](RequestContext& context) -> Answer {
            return services.db.read([&](Session& session) {
              Json orders = Json::array();
              for (const Json& order : ordersBetween(session, context.sellerId(), "", "")) {
                // An id that fits no order gives an empty list, not an error.
                if (billsCustomer(order, context.param("id")) && unbilled(order)) {
                  orders.push_back(unbilledEntry(order));
                }
              }
              return Json{{"orders", orders}};
            });
          });
}

}  // namespace kovrin::backend
