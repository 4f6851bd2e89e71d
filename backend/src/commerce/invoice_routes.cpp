/*
 * Takes an invoice through its life: created as a draft, edited or deleted while it is one, then
 * sent, reminded, marked paid or voided. `stored_status` decides which of these steps is allowed,
 * while the status a client sees comes from invoiceForDisplay, which also takes the current time.
 * Creating an invoice links its orders and takes store credit; deleting or voiding it undoes both.
 * Each change does its reading, checking and writing in one write session, and the steps after
 * creation reach their invoice through onInvoice.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "commerce/commerce_routes.h"
#include "commerce/invoice_builder.h"
#include "commerce/invoice_totals.h"
#include "commerce/invoices.h"
#include "commerce/kra_pin.h"
#include "commerce/order_body.h"
#include "commerce/order_lifecycle.h"
#include "commerce/order_numbers.h"
#include "commerce/order_query.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "sim/payments.h"

namespace kovrin::backend {
namespace {

constexpr const char* kInvoices = "invoices";

// Returns the history with one more entry but stores nothing; the caller has to put the result
// into its own patch. An invoice without a history starts a new one.
Json withEvent(const Json& invoice, const std::string& action, const std::string& note,
               const std::string& at) {
  Json events = invoice.value("events", Json::array());
  events.push_back({{"action", action}, {"note", note}, {"timestamp", at}});
  return events;
}

// Finds the invoice and runs the action in the same write session, so the status an action checks
// is the one it then changes. The lookup is bound to the caller's store, so another store's
// invoice id gives the same 404 as an unknown one.
template <typename Action>
Answer onInvoice(Services& services, RequestContext& context, Action action) {
  return services.db.write([&](Session& session) -> Json {
    auto invoice =
        services.documents.find(session, context.sellerId(), kInvoices, context.param("id"));
    if (!invoice) {
      throw notFound("Invoice not found");
    }
    return action(session, *invoice);
  });
}

// Reads `pay_url` from the invoice it is given, so the payment page must exist and be in that
// object before the text is made.
std::string invoiceMail(const Json& invoice, const SellerSettings& seller,
                        const std::string& opening) {
  const std::string currency =
      textField(invoice, "currency").empty() ? "KES" : textField(invoice, "currency");
  std::string body = "Hi " + textField(invoice.value("customer", Json::object()), "name") +
                     ",\n\n" + opening + "\n\n";
  for (const Json& line : invoice.value("items", Json::array())) {
    body += "- " + textField(line, "description") + ": " +
            money::formatMoney(centsField(line, "amount"), currency) + "\n";
  }
  body += "\nTotal due: " + money::formatMoney(centsField(invoice, "total"), currency) + "\n";
  // An invoice due on receipt has no due date and gets no such line. The first ten characters of
  // an ISO time are its date.
  if (!textField(invoice, "due_date").empty()) {
    body += "Due: " + textField(invoice, "due_date").substr(0, 10) + "\n";
  }
  body += "\nPay by M-Pesa or card here: " + textField(invoice, "pay_url") + "\n\n" +
          (seller.storeName.empty() ? std::string("Your store") : seller.storeName);
  return body;
}

}  // namespace

void registerInvoiceRoutes(Api& api, Services& services) {
  const Access billing = Access::needs("manage_orders");

  // The customer routes come along with this group; registering them separately as well would add
  // them twice.
  registerInvoiceCustomerRoutes(api, services);

  api.get("/invoices", billing, [&services](RequestContext& context) -> Answer {
    const std::string tab = context.query("status").value_or("");
    const std::string search = lowerCase(trimmed(context.query("q").value_or("")));
    const int limit = context.queryInt("limit", 50, 1, 500);
    // One time for the whole list, so that invoices are not judged overdue by different clocks
    // within an answer.
    const std::string now = isoTime(services.clock.now());
    std::vector<Json> all = services.db.read(
        [&](Session& session) { return allDocuments(session, context.sellerId(), kInvoices); });
    Json shown = Json::array();
    double outstanding = 0;
    double overdue = 0;
    long outstandingCount = 0;
    long overdueCount = 0;
    long matching = 0;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const Json invoice = invoiceForDisplay(*it, now);
      const std::string status = invoice["status"];
      // The summary is added up before tab and search are applied, so its figures stay the same on
      // any tab. Overdue is a part of outstanding: 100 sent and 50 overdue give 150 outstanding
      // and 50 overdue.
      if (status == "sent" || status == "viewed" || status == "overdue") {
        outstanding += invoice.value("total", 0.0);
        ++outstandingCount;
        if (status == "overdue") {
          overdue += invoice.value("total", 0.0);
          ++overdueCount;
        }
      }
      // "outstanding" groups three statuses under one tab; other tab names must equal the
      // displayed status.
      const bool inTab =
          tab.empty() || tab == "all" || status == tab ||
          (tab == "outstanding" && (status == "sent" || status == "viewed" || status == "overdue"));
      const std::string haystack = lowerCase(textField(invoice, "invoice_number") + " " +
                                             textField(invoice["customer"], "name") + " " +
                                             textField(invoice["customer"], "email"));
      if (!inTab || (!search.empty() && haystack.find(search) == std::string::npos)) {
        continue;
      }
      // Counts past the limit, and the loop runs on when the page is full, because `total` and the
      // summary need the whole list.
      ++matching;
      if (static_cast<int>(shown.size()) < limit) {
        shown.push_back(invoice);
      }
    }
    // The sums are floating point, so they are rounded to two decimals: 0.1 + 0.2 would otherwise
    // show its tiny excess over 0.3.
    return Json{{"invoices", shown},
                {"total", matching},
                {"summary",
                 {{"outstanding_total", std::round(outstanding * 100) / 100},
                  {"outstanding_count", outstandingCount},
                  {"overdue_total", std::round(overdue * 100) / 100},
                  {"overdue_count", overdueCount}}}};
  });

  api.get("/invoices/{id}", billing, [&services](RequestContext& context) -> Answer {
    auto invoice = services.db.read([&](Session& session) {
      return services.documents.find(session, context.sellerId(), kInvoices, context.param("id"));
    });
    if (!invoice) {
      throw notFound("Invoice not found");
    }
    return invoiceForDisplay(*invoice, isoTime(services.clock.now()));
  });

  // A buyer given by name and e-mail or phone only (no `buyer_id`) is the store's customer
  // with that e-mail or phone, or, with an e-mail, is added to the customers, so that the
  // invoice is on their record either way. The customer list needs an e-mail: a new buyer
  // with a phone only is billed without being added.
  api.post("/invoices", billing, [&services](RequestContext& context) -> Answer {
    Json created = services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      Json body = context.body();
      const Json given = body.is_object() ? body.value("customer", Json::object()) : Json();
      const bool unlinked = body.is_object() && optionalText(body, "buyer_id", "buyer_id").empty();
      if (unlinked && given.is_object()) {
        // The match is put into the body before invoiceFrom runs, so that the customer's tax
        // exemption and store credit count for this invoice as if the buyer had been chosen by
        // hand.
        if (auto match =
                matchingCustomer(session, seller, optionalText(given, "email", "customer.email"),
                                 optionalText(given, "phone", "customer.phone"))) {
          body["buyer_id"] = *match;
        }
      }
      Json invoice = invoiceFrom(services, session, context, body, std::nullopt);
      // A new customer is added after invoiceFrom has accepted the body, so a refused invoice adds
      // nobody, and the record gets the trimmed details and not the raw input.
      if (invoice["buyer_id"].is_null() && !textField(invoice["customer"], "email").empty()) {
        invoice["buyer_id"] = addInvoiceBuyer(services, session, seller, invoice["customer"]);
      }
      // The number is drawn once the checks in invoiceFrom are passed. It is padded to four digits
      // and grows beyond them: 7 gives INV-0007, 12345 gives INV-12345.
      const long number = nextSequenceNumber(session, context.sellerId(), "invoices", 1);
      char text[24];
      std::snprintf(text, sizeof text, "INV-%04ld", number);
      const std::string now = isoTime(services.clock.now());
      invoice["invoice_number"] = text;
      invoice["stored_status"] = "draft";
      invoice["events"] =
          Json::array({{{"action", "created"}, {"note", actorName(context)}, {"timestamp", now}}});
      // Stored first, because the orders need the new `_id` to point back at it.
      Json stored = *services.documents.insert(session, context.sellerId(), kInvoices, invoice);
      linkOrders(services, session, context.sellerId(), stored["linked_order_ids"], stored["_id"]);
      // The amount taken is what the totals really applied, which need not be the customer's whole
      // balance. The minus sign takes it from the balance, and delete and void give back the same
      // field with a plus. A credit implies a linked buyer, since invoiceFrom applies none without
      // one.
      const money::Cents credit = centsField(stored, "credit_applied");
      if (credit > 0) {
        moveCredit(services, session, context.sellerId(), stored["buyer_id"], -credit,
                   "Applied to invoice " + std::string(text), actorName(context));
      }
      return invoiceForDisplay(stored, now);
    });
    context.status(201);
    return created;
  });

  api.put("/invoices/{id}", billing, [&services](RequestContext& context) -> Answer {
    return onInvoice(services, context, [&](Session& session, const Json& invoice) {
      // A sent invoice is already with the customer, so its content is fixed from then on.
      if (textField(invoice, "stored_status") != "draft") {
        throw conflict("Invoice " + textField(invoice, "invoice_number") +
                       " was sent; only drafts can be edited");
      }
      // Passing the draft as `existing` keeps its issue date and lets orders that are already on
      // it pass the check.
      Json fields = invoiceFrom(services, session, context, context.body(), invoice);
      // Credit taken when the draft was made stays with it.
      const money::Cents credit = centsField(invoice, "credit_applied");
      // invoiceFrom applies no credit on an edit, so its total is still the full one and the
      // draft's earlier credit comes off here: 1000 with 300 of credit leaves 700. The floor keeps
      // the total from going below zero. No credit is moved, as the customer's balance was reduced
      // at creation.
      if (credit > 0) {
        fields["credit_applied"] = money::fromCents(credit);
        fields["total"] =
            money::fromCents(std::max<money::Cents>(0, centsField(fields, "total") - credit));
      }
      const std::string now = isoTime(services.clock.now());
      fields["events"] = withEvent(invoice, "edited", actorName(context), now);
      // The old links are cleared before the new ones are set. An order dropped by the edit
      // becomes free to bill, and one that stays is linked again below; in the reverse order, the
      // orders that stay would end up without a link.
      linkOrders(services, session, context.sellerId(), invoice["linked_order_ids"], nullptr);
      auto stored =
          services.documents.patch(session, context.sellerId(), kInvoices, invoice["_id"], fields);
      linkOrders(services, session, context.sellerId(), (*stored)["linked_order_ids"],
                 (*stored)["_id"]);
      return invoiceForDisplay(*stored, now);
    });
  });

  api.del("/invoices/{id}", billing, [&services](RequestContext& context) -> Answer {
    return onInvoice(services, context, [&](Session& session, const Json& invoice) {
      // Removal is for drafts; an invoice that has gone out is voided instead, which keeps its
      // document and number.
      if (textField(invoice, "stored_status") != "draft") {
        throw conflict("Invoice " + textField(invoice, "invoice_number") +
                       " was sent; void it instead");
      }
      // Undoes what creation did to other records. Without this the orders would go on pointing at
      // a removed invoice and could not be billed again.
      linkOrders(services, session, context.sellerId(), invoice["linked_order_ids"], nullptr);
      const money::Cents credit = centsField(invoice, "credit_applied");
      // The history entry names the draft by its number, which outlives the document removed
      // below.
      if (credit > 0) {
        moveCredit(services, session, context.sellerId(), textField(invoice, "buyer_id"), credit,
                   "Returned from deleted draft " + textField(invoice, "invoice_number"),
                   actorName(context));
      }
      services.documents.remove(session, context.sellerId(), kInvoices, textField(invoice, "_id"));
      return Json{{"success", true}, {"_id", invoice["_id"]}};
    });
  });

  api.post("/invoices/{id}/send", billing, [&services](RequestContext& context) -> Answer {
    return onInvoice(services, context, [&](Session& session, const Json& invoice) {
      const std::string stored = textField(invoice, "stored_status");
      // A sent or viewed invoice may be sent again. The history then says "resent", while the
      // status and `sent_at` stay, so a viewed invoice does not fall back to sent.
      if (stored != "draft" && stored != "sent" && stored != "viewed") {
        throw conflict("Invoice " + textField(invoice, "invoice_number") + " is " + stored +
                       " and cannot be sent");
      }
      const std::string email = textField(invoice["customer"], "email");
      if (email.empty()) {
        throw badRequest("Enter the customer's email to send the invoice.");
      }
      const std::string now = isoTime(services.clock.now());
      Json fields = {
          {"events", withEvent(invoice, stored == "draft" ? "sent" : "resent", email, now)}};
      std::string payUrl = textField(invoice, "pay_url");
      // The payment page is started on the first sending and its address kept, so a repeated mail
      // carries the same link.
      if (payUrl.empty()) {
        payUrl =
            paymentPageUrl(services, startPayment(services, session, context.sellerId(),
                                                  textField(invoice, "_id"), PaymentKind::Invoice));
        fields["pay_url"] = payUrl;
      }
      if (stored == "draft") {
        fields["stored_status"] = "sent";
        fields["sent_at"] = now;
      }
      // The mail needs the payment address that may have been made just now, which the loaded
      // invoice lacks, so the new fields are merged into a copy.
      Json updated = invoice;
      updated.update(fields);
      const SellerSettings seller = readSellerSettings(services, session, context.sellerId());
      services.mailbox.send(
          {"", "email", email,
           "Invoice " + textField(invoice, "invoice_number") + " from " +
               (seller.storeName.empty() ? std::string("your store") : seller.storeName),
           invoiceMail(updated, seller,
                       "Here is your invoice " + textField(invoice, "invoice_number") + "."),
           "", ""});
      auto result =
          services.documents.patch(session, context.sellerId(), kInvoices, invoice["_id"], fields);
      return invoiceForDisplay(*result, now);
    });
  });

  api.post("/invoices/{id}/remind", billing, [&services](RequestContext& context) -> Answer {
    return onInvoice(services, context, [&](Session& session, const Json& invoice) {
      const std::string stored = textField(invoice, "stored_status");
      // Drafts have not gone out, and paid or void invoices have nothing left to collect.
      // `pay_url` is saved together with the sent status, so the stored invoice can be mailed as
      // it is.
      if (stored != "sent" && stored != "viewed") {
        throw conflict("Only sent invoices can be reminded; invoice " +
                       textField(invoice, "invoice_number") + " is " + stored);
      }
      const std::string email = textField(invoice["customer"], "email");
      if (email.empty()) {
        throw badRequest("Invoice " + textField(invoice, "invoice_number") +
                         " has no customer email");
      }
      const std::string now = isoTime(services.clock.now());
      const SellerSettings seller = readSellerSettings(services, session, context.sellerId());
      services.mailbox.send(
          {"", "email", email,
           "Reminder: invoice " + textField(invoice, "invoice_number") + " is awaiting payment",
           invoiceMail(invoice, seller,
                       "A friendly reminder that invoice " + textField(invoice, "invoice_number") +
                           " is still open."),
           "", ""});
      // A reminder leaves the status alone and adds to the history and the counter; a missing
      // counter is read as 0, so the first reminder makes it 1.
      auto result =
          services.documents.patch(session, context.sellerId(), kInvoices, invoice["_id"],
                                   {{"events", withEvent(invoice, "reminder_sent", email, now)},
                                    {"reminders_sent", invoice.value("reminders_sent", 0) + 1},
                                    {"last_reminded_at", now}});
      return invoiceForDisplay(*result, now);
    });
  });

  api.post("/invoices/{id}/mark-paid", billing, [&services](RequestContext& context) -> Answer {
    return onInvoice(services, context, [&](Session& session, const Json& invoice) {
      // The change and the answer both come from payInvoice; this route supplies the action name
      // and who did it.
      return payInvoice(services, session, context.sellerId(), invoice, "marked_paid",
                        actorName(context));
    });
  });

  api.post("/invoices/{id}/void", billing, [&services](RequestContext& context) -> Answer {
    // The reason is optional: without one the invoice is voided with an empty note. The history
    // entry of a void holds this reason where other steps note the person or the address.
    const std::string reason = trimmed(optionalText(context.body(), "reason", "reason"));
    return onInvoice(services, context, [&](Session& session, const Json& invoice) {
      const std::string stored = textField(invoice, "stored_status");
      // A draft is deleted rather than voided, and a paid invoice is refused here, so its orders
      // keep their link.
      if (stored != "sent" && stored != "viewed") {
        throw conflict("Only sent invoices can be voided; invoice " +
                       textField(invoice, "invoice_number") + " is " + stored);
      }
      const std::string now = isoTime(services.clock.now());
      // The orders become free for another invoice, while the voided one keeps its own list of
      // order ids as a record of what it billed.
      linkOrders(services, session, context.sellerId(), invoice["linked_order_ids"], nullptr);
      const money::Cents credit = centsField(invoice, "credit_applied");
      // Credit goes back to the buyer it was taken from. The status check above stops a second
      // void from returning it twice.
      if (credit > 0) {
        moveCredit(services, session, context.sellerId(), textField(invoice, "buyer_id"), credit,
                   "Returned from voided invoice " + textField(invoice, "invoice_number"),
                   actorName(context));
      }
      auto result =
          services.documents.patch(session, context.sellerId(), kInvoices, invoice["_id"],
                                   {{"stored_status", "void"},
                                    {"voided_at", now},
                                    {"void_reason", reason},
                                    {"events", withEvent(invoice, "voided", reason, now)}});
      return invoiceForDisplay(*result, now);
    });
  });
}

}  // namespace kovrin::backend
