/*
 * Fills a demo store with back-office work: unpaid web orders, a delivery waiting for its price,
 * goods taken on account, store credit and invoices in three states. Order lines come from the
 * seller's own products and go through recordOrderWith(), while invoices are built here and
 * inserted directly. Dates are reckoned from a single reading of the clock, so the records keep
 * their distances from each other. Products and five known customers have to be stored beforehand:
 * too few products and nothing is made, a missing customer and the work ends after the web orders.
 * A payment is started only once its order or invoice is stored, because it needs the `_id`.
 */
#include "demo/demo_back_office.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "catalogue/json_fields.h"
#include "catalogue/product_query.h"
#include "commerce/invoice_builder.h"
#include "commerce/invoice_totals.h"
#include "commerce/order_lifecycle.h"
#include "commerce/order_numbers.h"
#include "sim/payments.h"

namespace kovrin::backend::demo {
namespace {

using catalogue::textOf;
using std::chrono::hours;
using std::chrono::minutes;
using TimePoint = std::chrono::system_clock::time_point;

// A buyer of the web store, known by the address they typed at checkout only.
struct Buyer {
  const char* name;
  const char* email;
  const char* phone;  // empty: none given
};

// Products without variants, so that a line needs no variant choice.
std::vector<Json> plainProducts(Session& session, const std::string& sellerId) {
  catalogue::ProductQuery query;
  query.sellerId = sellerId;
  query.sortField = "created_at";
  // Oldest first, so products added later go to the end and do not shift the positions that the
  // orders pick from.
  query.descending = false;
  // The limit applies before the filter below, so products with variants or not active use up part
  // of the 1000.
  query.limit = 1000;
  std::vector<Json> plain;
  for (Json& product : catalogue::findProducts(session, query).items) {
    // A product with no `variants` field passes just like one with an empty list.
    if (product.value("variants", Json::array()).empty() && textOf(product, "status") == "active") {
      plain.push_back(std::move(product));
    }
  }
  return plain;
}

// Copies title, SKU and price out of the product, so the line keeps what was sold at the time. A
// price of 120 and a quantity of 3 give a subtotal of 360.
Json line(const Json& product, int quantity) {
  const double price = catalogue::numberOf(product, "price");
  return {{"product_id", product["_id"]},
          {"title", textOf(product, "title")},
          {"sku", textOf(product, "sku")},
          {"quantity", quantity},
          {"price", price},
          {"subtotal", price * quantity}};
}

// Lines of products[first], products[first + 1], ... with the given quantities.
Json lines(const std::vector<Json>& products, std::size_t first, std::vector<int> quantities) {
  Json items = Json::array();
  for (std::size_t i = 0; i < quantities.size(); ++i) {
    // Wraps round at the end of the list: with 6 products, a start of 8 picks products 2 and 3.
    // The list must not be empty, which the caller's minimum of six ensures; that minimum also
    // keeps the lines of one order on different products.
    items.push_back(line(products[(first + i) % products.size()], quantities[i]));
  }
  return items;
}

Json addressOf(const Buyer& buyer) {
  return {{"full_name", buyer.name}, {"email", buyer.email},
          {"phone", buyer.phone},    {"address_line_1", "Kawangware, Naivasha Road"},
          {"city", "Nairobi"},       {"country", "Kenya"}};
}

// Splits the name at its first blank: "Halima Abdi" gives "Halima" and "Abdi". A name without a
// blank becomes the first name whole, with an empty last name. No `_id` is set, as these buyers
// are not linked to a stored customer.
Json customerOf(const Buyer& buyer) {
  const std::string name = buyer.name;
  const auto blank = name.find(' ');
  return {{"first_name", name.substr(0, blank)},
          {"last_name", blank == std::string::npos ? "" : name.substr(blank + 1)},
          {"email", buyer.email},
          {"phone", buyer.phone}};
}

// An order of the web store, unpaid, made at `when`. It takes no stock: the goods leave
// the shelf when it is paid.
Json recordOnline(Services& services, Session& session, const std::string& sellerId, Json items,
                  const Buyer& buyer, TimePoint when, const std::string& paymentStatus) {
  Json order = {{"items", std::move(items)},
                {"currency", "KES"},
                {"tax_inclusive", true},
                {"platform", "web"},
                {"source", "storefront"},
                {"delivery_method", "shipping"},
                {"customer", customerOf(buyer)},
                {"shipping_address", addressOf(buyer)},
                {"created_at", isoTime(when)},
                {"payment", {{"status", paymentStatus}, {"method", "mpesa"}}}};
  return recordOrderWith(services, session, sellerId, std::move(order),
                         {OrderSource::Demo, false, false});
}

// Gives the one customer found with this `email`, or nothing, which the caller has to check before
// using the result.
std::optional<Json> customerByEmail(Services& services, Session& session,
                                    const std::string& sellerId, const std::string& email) {
  ListQuery query;
  query.equals["email"] = email;
  query.limit = 1;
  auto page = services.documents.list(session, sellerId, "customers", query);
  if (page.items.empty()) {
    return std::nullopt;
  }
  return page.items.front();
}

// What differs between the demo invoices; insertInvoice() works out the rest. `buyer` is borrowed,
// so the customer must outlive the call.
struct InvoiceSeed {
  const Json* buyer;
  Json items;
  const char* terms;
  // Sets the due date, and 0 means none. It is not derived from `terms`, so the two must be given
  // in agreement, such as "net_14" with 14.
  int termDays;
  TimePoint issued;
  const char* state;  // "draft", "sent", "paid"
};

// An invoice as the invoice routes store it: numbered, totalled, with its history; a sent
// one has its pay link.
Json insertInvoice(Services& services, Session& session, const std::string& sellerId,
                   InvoiceSeed seed) {
  const Json& buyer = *seed.buyer;
  // The totals are in cents and are turned back into shillings where they are stored below. No
  // orders are linked, so `subtotal` equals `items_subtotal`: 4 x 1250 + 1 x 300 makes 5300.
  const InvoiceTotals totals = invoiceTotals(seed.items, {}, 0, 16, false, 0);
  const long number = nextSequenceNumber(session, sellerId, "invoices", 1);
  // Room for "INV-", the 19 digits of the largest 64-bit number and the closing zero. Numbers are
  // padded to four digits, so 7 becomes INV-0007, and longer ones are written in full.
  char text[24];
  std::snprintf(text, sizeof text, "INV-%04ld", number);
  const std::string issued = isoTime(seed.issued);
  const std::string name = textOf(buyer, "first_name") + " " + textOf(buyer, "last_name");
  Json events =
      Json::array({{{"action", "created"}, {"note", "Store owner"}, {"timestamp", issued}}});
  // Worked out for drafts too, but used only for the other states. The events are added in order
  // of time: created, sent 20 minutes later, then marked as paid.
  const std::string sentAt = isoTime(seed.issued + minutes(20));
  if (std::string(seed.state) != "draft") {
    events.push_back({{"action", "sent"}, {"note", textOf(buyer, "email")}, {"timestamp", sentAt}});
  }
  Json invoice = {
      {"customer",
       {{"name", name},
        {"email", textOf(buyer, "email")},
        {"phone", textOf(buyer, "phone")},
        {"address", ""},
        {"kra_pin", ""}}},
      {"buyer_id", buyer["_id"]},
      {"items", seed.items},
      {"linked_order_ids", Json::array()},
      {"consolidation_mode", "consolidate"},
      {"items_subtotal", money::fromCents(totals.itemsSubtotal)},
      {"orders_subtotal", 0},
      {"orders_tax", 0},
      {"subtotal", money::fromCents(totals.itemsSubtotal)},
      {"discount", 0},
      {"tax_rate", totals.taxRate},
      {"tax_amount", money::fromCents(totals.taxAmount)},
      {"shipping_cost", 0},
      {"credit_applied", 0},
      {"total", money::fromCents(totals.total)},
      {"currency", "KES"},
      {"terms", seed.terms},
      {"issue_date", issued},
      {"due_date",
       seed.termDays == 0 ? Json() : Json(isoTime(seed.issued + hours(24 * seed.termDays)))},
      {"notes", "Thank you for your business."},
      {"terms_notes", ""},
      {"po_number", ""},
      {"invoice_number", text},
      {"stored_status", seed.state},
      {"events", events}};
  // A paid invoice passes through here as well, since it was sent before it was paid.
  if (std::string(seed.state) != "draft") {
    invoice["sent_at"] = sentAt;
  }
  if (std::string(seed.state) == "paid") {
    // A paid invoice has to be issued more than 26 hours ago, or its payment would lie in the
    // future.
    const std::string paidAt = isoTime(seed.issued + hours(26));
    invoice["paid_at"] = paidAt;
    invoice["events"].push_back(
        {{"action", "marked_paid"}, {"note", "Store owner"}, {"timestamp", paidAt}});
  }
  Json stored = *services.documents.insert(session, sellerId, "invoices", invoice);
  // The link can only be added by a second write, as the payment refers to the `_id` the invoice
  // gets when inserted. Drafts and paid invoices get no link.
  if (std::string(seed.state) == "sent") {
    const std::string url = paymentPageUrl(
        services, startPayment(services, session, sellerId, stored["_id"], PaymentKind::Invoice));
    stored =
        *services.documents.patch(session, sellerId, "invoices", stored["_id"], {{"pay_url", url}});
  }
  return stored;
}

}  // namespace

// Returns how many records were made: 0 with fewer than six usable products, 7 when one of the
// known customers is missing, 12 when all goes through. Customers' records themselves are not
// created here.
int seedBackOffice(Services& services, Session& session, const std::string& sellerId) {
  const auto products = plainProducts(session, sellerId);
  if (products.size() < 6) {
    return 0;
  }
  const TimePoint now = services.clock.now();
  int made = 0;

  // Abandoned checkouts: unpaid web orders older than an hour, newest first.
  const Buyer abandoned[] = {
      {"Grace Wanjala", "grace.wanjala@example.test", "0712 345 678"},
      {"Peter Otieno", "peter.otieno@example.test", "+254 733 000 111"},
      {"Mary Njambi", "mary.njambi@example.test", ""},
      {"David Kiptoo", "david.kiptoo@example.test", "+254 722 456 789"},
      {"Esther Mwikali", "esther.mwikali@example.test", "0798 111 222"},
  };
  // Matched to the buyers above by position, so both lists must stay the same length. The ages run
  // from 2.5 to 102 hours, all past the hour that makes a checkout abandoned.
  const TimePoint madeAt[] = {now - hours(2) - minutes(30), now - hours(9), now - hours(28),
                              now - hours(50), now - hours(4 * 24 + 6)};
  for (std::size_t i = 0; i < std::size(abandoned); ++i) {
    // The last one tried to pay by M-Pesa and the prompt failed.
    Json order = recordOnline(services, session, sellerId,
                              lines(products, i * 2, {1 + static_cast<int>(i % 3), 2}),
                              abandoned[i], madeAt[i], i == 4 ? "failed" : "pending");
    if (i == 3) {
      // Already chased: the recovery e-mail went out three hours after the checkout.
      Json fields = {{"recovery_email_sent", true},
                     {"recovery_email_sent_at", isoTime(madeAt[i] + hours(3))}};
      // Starts a payment for the order just recorded, so that the chased buyer has a link to pay
      // by.
      fields["pay_url"] = paymentPageUrl(
          services, startPayment(services, session, sellerId, order["_id"], PaymentKind::PayLink));
      services.documents.patch(session, sellerId, "orders", order["_id"], fields);
    }
    ++made;
  }

  // A checkout still in progress: unpaid, but too recent to count as abandoned.
  recordOnline(services, session, sellerId, lines(products, 5, {1}),
               {"Samuel Kariuki", "samuel.kariuki@example.test", "+254 701 234 567"},
               now - minutes(20), "pending");
  ++made;

  // A delivery the seller has to price before the buyer can pay.
  {
    const Buyer buyer{"Halima Abdi", "halima.abdi@example.test", "+254 711 222 333"};
    // Built here rather than by recordOnline(), because it needs a status of its own, local
    // delivery, an address with coordinates and a payment without a method.
    Json order = {{"items", lines(products, 3, {2, 1, 3})},
                  {"currency", "KES"},
                  {"tax_inclusive", true},
                  {"platform", "web"},
                  {"source", "storefront"},
                  {"status", "awaiting_shipping_quote"},
                  {"delivery_method", "local_delivery"},
                  {"customer", customerOf(buyer)},
                  {"shipping_address",
                   {{"full_name", buyer.name},
                    {"email", buyer.email},
                    {"phone", buyer.phone},
                    {"address_line_1", "Othaya Road, Kileleshwa"},
                    {"city", "Nairobi"},
                    {"country", "Kenya"},
                    {"latitude", -1.2776},
                    {"longitude", 36.7812}}},
                  {"created_at", isoTime(now - hours(3))},
                  {"payment", {{"status", "pending"}}}};
    recordOrderWith(services, session, sellerId, std::move(order),
                    {OrderSource::Demo, false, false});
    ++made;
  }

  const auto wanjiru = customerByEmail(services, session, sellerId, "wanjiru.kamau@example.com");
  const auto otieno = customerByEmail(services, session, sellerId, "otieno.ochieng@example.com");
  const auto njeri = customerByEmail(services, session, sellerId, "njeri.mwangi@example.com");
  const auto chebet = customerByEmail(services, session, sellerId, "chebet.rotich@example.com");
  const auto fatuma = customerByEmail(services, session, sellerId, "fatuma.hassan@example.com");
  // Everything below names these customers, so it is all or nothing: one missing skips the account
  // order, the credit and the invoices. The seven web orders already recorded stay and are
  // counted.
  if (!wanjiru || !otieno || !njeri || !chebet || !fatuma) {
    return made;
  }

  // Goods taken on account by a regular, to be billed on an invoice.
  {
    // Unlike the web orders, this one carries the customer's `_id`, which ties it to the stored
    // customer. It is fulfilled but still unpaid, and it passes true as the last option where the
    // web orders pass false.
    Json order = {{"items", lines(products, 0, {3, 2})},
                  {"currency", "KES"},
                  {"tax_inclusive", true},
                  {"source", "seller_app"},
                  {"fulfillment_status", "fulfilled"},
                  {"customer",
                   {{"_id", (*wanjiru)["_id"]},
                    {"first_name", textOf(*wanjiru, "first_name")},
                    {"last_name", textOf(*wanjiru, "last_name")},
                    {"email", textOf(*wanjiru, "email")},
                    {"phone", textOf(*wanjiru, "phone")}}},
                  {"notes", "To be paid at the end of the month"},
                  {"created_at", isoTime(now - hours(3 * 24 + 5))},
                  {"payment", {{"status", "pending"}}}};
    recordOrderWith(services, session, sellerId, std::move(order),
                    {OrderSource::Demo, false, true});
    ++made;
  }

  // KES 500 of store credit from returned goods, to apply on an invoice.
  moveCredit(services, session, sellerId, textOf(*njeri, "_id"), 50000, "Refund for returned goods",
             "Store owner");
  ++made;

  // Invoice items are free text with a `unit_price`; they have no product behind them, unlike the
  // order lines made by line().
  auto item = [](const char* description, int quantity, double price) {
    return Json{{"description", description}, {"quantity", quantity}, {"unit_price", price}};
  };
  // Issued 20 days ago on 14-day terms, so it fell due 6 days ago and is still unpaid. The draft
  // after it is 2 hours old and due in just under 7 days.
  insertInvoice(
      services, session, sellerId,
      {&*otieno,
       Json::array({item("Weekly vegetable supply", 4, 1250), item("Delivery to Kangemi", 1, 300)}),
       "net_14", 14, now - hours(20 * 24), "sent"});
  insertInvoice(services, session, sellerId,
                {&*fatuma, Json::array({item("Catering platter for 20", 1, 6500)}), "net_7", 7,
                 now - hours(2), "draft"});
  insertInvoice(
      services, session, sellerId,
      {&*chebet, Json::array({item("Fruit baskets", 3, 1800), item("Gift wrapping", 3, 150)}),
       "due_on_receipt", 0, now - hours(10 * 24), "paid"});
  // The 3 stands for the invoices above, which are not counted one by one; adding another means
  // raising it.
  return made + 3;
}

}  // namespace kovrin::backend::demo
