/*
 * Turns the body of a create or edit request into a complete invoice document and offers the steps
 * that keep other records in line with it: the buyer among the customers, the link on billed
 * orders and the customer's store credit. invoiceFrom checks and computes but saves nothing
 * itself. Its caller stores the result and then calls linkOrders and moveCredit in the same write
 * session, since the checks on orders and credit hold for the state read there. Totals are worked
 * out in cents and converted when written into the document.
 */
#include "commerce/invoice_builder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "catalogue/customers.h"
#include "catalogue/table_checks.h"
#include "commerce/invoice_totals.h"
#include "commerce/kra_pin.h"
#include "commerce/order_body.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/text_format.h"

namespace kovrin::backend {
namespace {

// Zero days also means "no due date": invoiceFrom then stores null. Unknown terms are refused, so
// a typing error cannot pass as due on receipt.
int termDays(const std::string& terms) {
  if (terms.empty() || terms == "due_on_receipt") {
    return 0;
  }
  if (terms == "net_7") {
    return 7;
  }
  if (terms == "net_14") {
    return 14;
  }
  if (terms == "net_30") {
    return 30;
  }
  throw badRequest("terms must be due_on_receipt, net_7, net_14 or net_30 (got \"" + terms + "\")");
}

bool isEmail(const std::string& email) {
  const auto at = email.find('@');
  return at != std::string::npos && at > 0 && email.find(' ') == std::string::npos &&
         email.find('.', at + 2) != std::string::npos && email.back() != '.';
}

// A phone number as its digits, a local "07..." written as "2547...", so that the same
// number typed either way matches.
std::string phoneDigits(const std::string& phone) {
  std::string digits;
  for (unsigned char c : phone) {
    if (std::isdigit(c) != 0) {
      digits += static_cast<char>(c);
    }
  }
  // "0712 345 678" becomes 254712345678, the same as "+254 712 345 678" gives. Digits with neither
  // the zero nor the prefix stay as typed, so "712345678" does not match those two.
  if (digits.size() > 1 && digits[0] == '0') {
    digits = "254" + digits.substr(1);
  }
  return digits;
}

// Fewer digits than a subscriber number are no number to match on.
constexpr std::size_t kMinPhoneDigits = 9;

}  // namespace

// An e-mail match returns at once, while a phone match is just remembered until the list ends,
// because a later customer may still match by e-mail, which counts for more.
std::optional<std::string> matchingCustomer(Session& session, const std::string& sellerId,
                                            const std::string& email, const std::string& phone) {
  const std::string wantedEmail = lowerCase(trimmed(email));
  const std::string wantedPhone = phoneDigits(phone);
  std::optional<std::string> byPhone;
  for (const Json& customer : catalogue::allCustomers(session, sellerId)) {
    // Without the test for empty, a blank e-mail would match the first customer who has none.
    if (!wantedEmail.empty() && lowerCase(textField(customer, "email")) == wantedEmail) {
      return textField(customer, "_id");
    }
    // The first customer with the number is kept when several share it. The minimum length stops a
    // fragment such as "0712" from linking an invoice to a customer.
    if (!byPhone && wantedPhone.size() >= kMinPhoneDigits &&
        phoneDigits(textField(customer, "phone")) == wantedPhone) {
      byPhone = textField(customer, "_id");
    }
  }
  return byPhone;
}

std::string addInvoiceBuyer(Services& services, Session& session, const std::string& sellerId,
                            const Json& customer) {
  // The invoice has one name field and the customer record two, so the name is split first.
  const Json name = customerFromName(textField(customer, "name"), "", "");
  Json body = {{"first_name", name["first_name"]},
               {"last_name", name["last_name"]},
               {"email", textField(customer, "email")},
               {"phone", textField(customer, "phone")},
               {"source", "invoice"}};
  // Tax PIN and address are added when filled in, so the new record carries no empty ones.
  if (const std::string pin = textField(customer, "kra_pin"); !pin.empty()) {
    body["kra_pin"] = pin;
  }
  // The address is one free text on the invoice, so it goes whole into the first line of a single
  // default address.
  if (const std::string address = textField(customer, "address"); !address.empty()) {
    body["addresses"] = Json::array({{{"full_name", textField(customer, "name")},
                                      {"address_line_1", address},
                                      {"phone", textField(customer, "phone")},
                                      {"is_default", true}}});
  }
  // The record passes checkedCustomer before the upsert; if that throws, nothing is stored.
  const Json stored = services.documents.upsert(
      session, sellerId, "customers",
      catalogue::checkedCustomer(services, session, sellerId, body, std::nullopt, newObjectId()));
  return textField(stored, "_id");
}

// The stored figure is already in cents, so it is cast and not converted like the amounts on an
// invoice.
money::Cents creditOf(const Json& customer) {
  const Json credit = customer.value("store_credit", Json::object());
  return static_cast<money::Cents>(numberField(credit, "KES"));
}

// Moves store credit of a customer, kept in the customer's own credit history.
void moveCredit(Services& services, Session& session, const std::string& sellerId,
                const std::string& customerId, money::Cents cents, const std::string& reason,
                const std::string& author) {
  // `cents` is signed: positive gives credit, negative takes it. An unknown customer or a zero
  // amount changes nothing and leaves no history entry.
  auto customer = services.documents.find(session, sellerId, "customers", customerId);
  if (!customer || cents == 0) {
    return;
  }
  // The credit object is written back whole with its "KES" entry changed, so entries under other
  // keys are kept. A value that is no object is replaced first, because setting a key on a text or
  // number would throw.
  Json credit = customer->value("store_credit", Json::object());
  if (!credit.is_object()) {
    credit = Json::object();
  }
  const money::Cents balance = creditOf(*customer) + cents;
  credit["KES"] = balance;
  services.documents.patch(session, sellerId, "customers", customerId, {{"store_credit", credit}});
  // Each entry holds the move and the balance after it: 50000 cents less 20000 is stored as -20000
  // with 30000. Balance and entry must be written together or the history stops adding up.
  services.documents.insert(session, sellerId, "store_credit_transactions",
                            {{"customer_id", customerId},
                             {"amount_cents", cents},
                             {"currency", "KES"},
                             {"balance_after", balance},
                             {"reason", reason},
                             {"author", author}});
}

// Builds the stored invoice from a create or edit body; `existing` is the draft being edited.
Json invoiceFrom(Services& services, Session& session, const RequestContext& context,
                 const Json& body, const std::optional<Json>& existing) {
  const std::string seller = context.sellerId();
  const Json customerIn = body.value("customer", Json::object());
  if (!customerIn.is_object()) {
    throw badRequest("customer must be an object");
  }
  // The invoice keeps its own copy of the customer's details as sent in the body, so the stored
  // text does not follow later changes to the customer record.
  Json customer = {
      {"name", trimmed(optionalText(customerIn, "name", "customer.name"))},
      {"email", lowerCase(trimmed(optionalText(customerIn, "email", "customer.email")))},
      {"phone", trimmed(optionalText(customerIn, "phone", "customer.phone"))},
      {"address", trimmed(optionalText(customerIn, "address", "customer.address"))},
      {"kra_pin",
       readKraPin(optionalText(customerIn, "kra_pin", "customer.kra_pin"), "customer.kra_pin")
           .value_or("")}};
  // This also catches a body without a customer, which was read as an empty object.
  if (customer["name"].get<std::string>().empty()) {
    throw badRequest("Enter the customer's name.");
  }
  const std::string email = customer["email"];
  if (!email.empty() && !isEmail(email)) {
    throw badRequest("Enter a valid email address.");
  }

  // The buyer's record is loaded for its tax exemption and store credit; name and contact details
  // still come from the body.
  const std::string buyerId = optionalText(body, "buyer_id", "buyer_id");
  std::optional<Json> buyer;
  if (!buyerId.empty()) {
    buyer = services.documents.find(session, seller, "customers", buyerId);
    if (!buyer) {
      throw badRequest("buyer_id names no customer of this store (\"" + buyerId + "\")");
    }
  }

  std::vector<Json> orders;
  Json orderIds = body.value("linked_order_ids", Json::array());
  if (!orderIds.is_array()) {
    throw badRequest("linked_order_ids must be a list of order ids");
  }
  // Empty for a new invoice, so an order that is linked anywhere is refused. When a draft is
  // edited, its own id lets the orders already on it pass.
  const std::string invoiceId = existing ? textField(*existing, "_id") : std::string();
  for (const auto& id : orderIds) {
    if (!id.is_string()) {
      throw badRequest("linked_order_ids must be a list of order ids");
    }
    auto order = findOrder(services, session, seller, id.get<std::string>());
    if (!order) {
      throw badRequest("linked_order_ids names no order of this store (\"" + id.get<std::string>() +
                       "\")");
    }
    const std::string billedOn = textField(*order, "invoice_id");
    // While draft A is edited, an order linked to A is accepted and one linked to B is a conflict.
    // One bad order refuses the whole request.
    if (!isOutstanding(*order) || (!billedOn.empty() && billedOn != invoiceId)) {
      throw conflict("Order " + textField(*order, "order_number") +
                     " is paid, cancelled or already on another invoice");
    }
    orders.push_back(*order);
  }
  const std::string mode =
      optionalText(body, "consolidation_mode", "consolidation_mode", "consolidate");
  if (mode != "consolidate" && mode != "itemize") {
    throw badRequest("consolidation_mode must be consolidate or itemize (got \"" + mode + "\")");
  }

  Json items = body.value("items", Json::array());
  if (!items.is_array()) {
    throw badRequest("items must be a list");
  }
  Json lines = Json::array();
  for (const auto& line : items) {
    // Lines made from orders, marked by `order_id` or `from_orders`, are dropped here and built
    // again below from the orders themselves. A draft sent back with its saved lines would
    // otherwise bill those orders twice.
    if (line.is_object() && !line.contains("order_id") && !line.value("from_orders", false)) {
      Json copy = line;
      if (copy.value("description", Json()).is_string()) {
        copy["description"] = trimmed(copy["description"].get<std::string>());
      }
      lines.push_back(copy);
    }
  }
  // Tested after the filter, so a body whose lines all came from orders is refused once no order
  // is linked.
  if (lines.empty() && orders.empty()) {
    throw badRequest("Add at least one item or select an unbilled order to invoice.");
  }
  const bool exempt = buyer && buyer->value("tax_exempt", Json(false)) == Json(true);
  // Credit is taken when an invoice is created and not when it is edited; the edit route carries
  // the draft's earlier credit over itself.
  const bool useCredit =
      body.value("apply_store_credit", Json(false)) == Json(true) && buyer && !existing;
  // Must run before the order lines are appended below: the orders are passed separately, and
  // lines made from them would count a second time.
  const InvoiceTotals totals =
      invoiceTotals(lines, orders, money::optionalAmount(body, "discount", "discount").value_or(0),
                    money::optionalNumber(body, "tax_rate", "tax_rate", 0, 100).value_or(0), exempt,
                    useCredit ? creditOf(*buyer) : 0);

  // The billed orders appear on the invoice as one line or line by line.
  if (!orders.empty() && mode == "consolidate") {
    // Two orders numbered 1001 and 1002 become one line, "Orders 1001, 1002", with their joint
    // subtotal.
    std::string numbers;
    for (const Json& order : orders) {
      numbers += (numbers.empty() ? "" : ", ") + textField(order, "order_number");
    }
    lines.push_back({{"description", (orders.size() == 1 ? "Order " : "Orders ") + numbers},
                     {"quantity", 1},
                     {"unit_price", money::fromCents(totals.ordersSubtotal)},
                     {"amount", money::fromCents(totals.ordersSubtotal)},
                     {"from_orders", true}});
  } else {
    // Also reached in consolidate mode without orders, where the loop adds nothing. The amount is
    // net of the item's discount, so it can be less than quantity times price: a subtotal of 200
    // with a discount of 20 gives 180.
    for (const Json& order : orders) {
      for (const Json& item : order.value("items", Json::array())) {
        lines.push_back(
            {{"description", textField(order, "order_number") + " · " + textField(item, "title")},
             {"quantity", item.value("quantity", Json(1))},
             {"unit_price", item.value("price", Json(0))},
             {"amount",
              money::fromCents(centsField(item, "subtotal") - centsField(item, "discount"))},
             {"order_id", order.value("_id", "")}});
      }
    }
  }

  const std::string terms = optionalText(body, "terms", "terms", "due_on_receipt");
  const int days = termDays(terms);
  const auto now = services.clock.now();
  // An edited draft keeps its first issue date, and the due date counts from that date: net_7
  // chosen three days later still falls seven days after issue, not ten.
  const std::string issued = existing ? textField(*existing, "issue_date") : isoTime(now);
  Json orderIdList = Json::array();
  for (const Json& order : orders) {
    orderIdList.push_back(order["_id"]);
  }
  // Number, status and events are left to the caller. An edit patches these fields over the draft,
  // so its number and status stay as they were.
  Json invoice = {
      {"customer", customer},
      {"buyer_id", buyerId.empty() ? Json() : Json(buyerId)},
      {"items", lines},
      {"linked_order_ids", orderIdList},
      {"consolidation_mode", mode},
      {"items_subtotal", money::fromCents(totals.itemsSubtotal)},
      {"orders_subtotal", money::fromCents(totals.ordersSubtotal)},
      {"orders_tax", money::fromCents(totals.ordersTax)},
      {"subtotal", money::fromCents(totals.itemsSubtotal + totals.ordersSubtotal)},
      {"discount", money::fromCents(totals.discount)},
      {"tax_rate", totals.taxRate},
      {"tax_amount", money::fromCents(totals.taxAmount)},
      {"shipping_cost", 0},
      {"credit_applied", money::fromCents(totals.creditApplied)},
      {"total", money::fromCents(totals.total)},
      {"currency", optionalText(body, "currency", "currency", "KES")},
      {"terms", terms},
      {"issue_date", issued},
      {"due_date",
       days == 0 ? Json() : Json(isoTime(*parseIsoTime(issued) + std::chrono::hours(24 * days)))},
      {"notes", trimmed(optionalText(body, "notes", "notes"))},
      {"terms_notes", trimmed(optionalText(body, "terms_notes", "terms_notes"))},
      {"po_number", trimmed(optionalText(body, "po_number", "po_number"))}};
  return invoice;
}

// Orders on an invoice point back at it, so that no second invoice bills them.
void linkOrders(Services& services, Session& session, const std::string& sellerId,
                const Json& orderIds, const Json& invoiceId) {
  // An id claims the orders and null frees them. Nothing here checks whether an order is on
  // another invoice; invoiceFrom does that and has to run first in the same write.
  for (const auto& id : orderIds) {
    if (id.is_string()) {
      services.documents.patch(session, sellerId, "orders", id.get<std::string>(),
                               {{"invoice_id", invoiceId}});
    }
  }
}

}  // namespace kovrin::backend
