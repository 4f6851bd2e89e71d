/*
 * Serves the local pages where a customer pays or cancels a payment, and the JSON endpoint that
 * switches how the simulated services answer. Opening a page looks up the attempt by the reference
 * in the path, loads the order or invoice behind it and shows either its state or two buttons.
 * Each button posts to a path ending in pay or cancel, which hands the result to settlePayment.
 * The handlers keep a reference to the Services object, so it must outlive the server they are
 * registered on.
 */
#include <cstdio>

#include "commerce/invoices.h"
#include "commerce/money.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/text_format.h"
#include "http/api.h"
#include "sim/payments.h"
#include "sim/payments_switches.h"

// The pages a customer opens to pay, and the development switches. They exist only on this
// development server, outside /api/v1.
namespace kovrin::backend {
namespace {

// Escapes the title but inserts the body as it is, since the body carries markup. Callers must run
// htmlEscape on every stored or requested value they put into the body.
std::string page(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         htmlEscape(title) +
         "</title><style>body{font-family:sans-serif;max-width:420px;margin:2em auto;padding:0 "
         "1em}button{font-size:1.1em;padding:.6em 1.4em;margin-right:.6em}</style></head><body>" +
         body + "</body></html>";
}

void answerHtml(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_content(html, "text/html; charset=utf-8");
}

Json switchesJson(Services& services) {
  return {{"etims", outcomeName(simulatedOutcome(services, SimulatedService::Etims))},
          {"mpesa", outcomeName(simulatedOutcome(services, SimulatedService::Mpesa))}};
}

// Applies one switch from the request. A missing or null field leaves the current outcome alone,
// so a request may name just one service. A value that is not a string is turned into its JSON
// text, so true or 5 falls through to the 400 like an unknown word. For etims, "timeout" is
// refused too: the message then offers "succeed" or "fail" and ends with (got "timeout").
void readSwitch(Services& services, const Json& body, const char* field, SimulatedService service,
                bool timeoutAllowed) {
  auto found = body.find(field);
  if (found == body.end() || found->is_null()) {
    return;
  }
  const std::string value = found->is_string() ? found->get<std::string>() : found->dump();
  if (value == "succeed") {
    setSimulatedOutcome(services, service, SimulatedOutcome::Succeed);
  } else if (value == "fail") {
    setSimulatedOutcome(services, service, SimulatedOutcome::Fail);
  } else if (value == "timeout" && timeoutAllowed) {
    setSimulatedOutcome(services, service, SimulatedOutcome::Timeout);
  } else {
    throw badRequest(
        std::string(field) + " must be " +
        (timeoutAllowed ? "\"succeed\", \"fail\" or \"timeout\"" : "\"succeed\" or \"fail\"") +
        " (got " + found->dump() + ")");
  }
}

}  // namespace

void registerPaymentPages(httplib::Server& server, Services& services) {
  // The character class has no slash, so this route does not match the longer paths ending in /pay
  // or /cancel that the buttons post to.
  server.Get("/dev/pay/([A-Za-z0-9_-]+)", [&services](const httplib::Request& request,
                                                      httplib::Response& response) {
    const std::string reference = request.matches[1].str();
    // A write transaction, although this is a GET, because opening an invoice is noted in the same
    // session. An empty result stands for both an unknown reference and a missing order or
    // invoice, and becomes the 404 below.
    auto shown = services.db.write([&](Session& session) -> std::optional<std::string> {
      auto attempt = findPayment(session, reference);
      if (!attempt) {
        return std::nullopt;
      }
      const bool invoice = attempt->kind == PaymentKind::Invoice;
      if (invoice) {
        // Runs before the invoice is loaded, so the page is built from the document as it stands
        // after the view was noted. For an invoice, orderId holds the invoice id.
        noteInvoiceViewed(services, session, attempt->sellerId, attempt->orderId);
      }
      auto order = services.documents.find(session, attempt->sellerId,
                                           invoice ? "invoices" : "orders", attempt->orderId);
      if (!order) {
        return std::nullopt;
      }
      if (invoice) {
        // The page reads an invoice as it reads an order: its number, total and state.
        (*order)["order_number"] = order->value("invoice_number", "");
        (*order)["payment"] = {
            {"status", order->value("stored_status", "") == "paid" ? "paid" : "pending"}};
        // Changes the local copy of the attempt only, nothing is stored. It makes a voided invoice
        // fail the "pending" test further down, so the page says the payment was void and shows no
        // buttons.
        if (order->value("stored_status", "") == "void") {
          attempt->status = "void";
        }
      }
      const SellerSettings seller = readSellerSettings(services, session, attempt->sellerId);
      // The stored total is a decimal amount and is converted to cents before formatting. A
      // missing total counts as 0, and a missing or empty currency as KES.
      const std::string amount = money::formatMoney(
          money::toCents(order->value("total", 0.0)),
          textField(*order, "currency").empty() ? "KES" : textField(*order, "currency"));
      std::string body = "<h1>" + htmlEscape(seller.storeName.empty() ? "Pay" : seller.storeName) +
                         "</h1><p>" + (invoice ? "Invoice " : "Order ") +
                         htmlEscape(textField(*order, "order_number")) + "</p><p><strong>" +
                         htmlEscape(amount) + "</strong></p>";
      // The order's own state is tested before the attempt's, so an order that is already paid
      // shows as paid even when this attempt is still pending or has failed. The buttons appear
      // only when the order is unpaid and the attempt is pending.
      if (paymentStatusOf(*order) == "paid") {
        body += "<p>This order is paid. Thank you!</p>";
      } else if (attempt->status != "pending") {
        body += "<p>This payment was " + htmlEscape(attempt->status) + ".</p>";
      } else {
        const std::string action = "/dev/pay/" + htmlEscape(reference);
        body +=
            "<p>Test checkout of the Kovrin development server: no card is charged.</p>"
            "<form method=\"post\" action=\"" +
            action + "/pay\" style=\"display:inline\"><button>Pay</button></form>" +
            "<form method=\"post\" action=\"" + action +
            "/cancel\" style=\"display:inline\"><button>Cancel</button></form>";
      }
      return page("Pay " + amount, body);
    });
    if (!shown) {
      answerHtml(response, 404, page("Not found", "<p>No such payment.</p>"));
      return;
    }
    answerHtml(response, 200, *shown);
  });
  server.Post("/dev/pay/([A-Za-z0-9_-]+)/(pay|cancel)",
              [&services](const httplib::Request& request, httplib::Response& response) {
                const std::string reference = request.matches[1].str();
                const bool pay = request.matches[2].str() == "pay";
                // The lookup finishes its own read before settlePayment is called, because
                // settlePayment opens a write transaction of its own. The check exists to answer
                // an unknown reference with 404 instead of a result page.
                const bool known = services.db.read(
                    [&](Session& session) { return findPayment(session, reference).has_value(); });
                if (!known) {
                  answerHtml(response, 404, page("Not found", "<p>No such payment.</p>"));
                  return;
                }
                settlePayment(services, reference, pay, "The card payment was cancelled");
                answerHtml(response, 200,
                           page(pay ? "Paid" : "Cancelled",
                                pay ? "<h1>Payment received</h1><p>You can close this page.</p>"
                                    : "<h1>Payment cancelled</h1><p>Nothing was charged.</p>"));
              });

  // Development switches for demos and tests: how eTIMS and M-Pesa answer from now on.
  server.Get("/dev/switches", [&services](const httplib::Request&, httplib::Response& response) {
    response.set_content(switchesJson(services).dump(), kJsonContentType);
  });
  server.Post(
      "/dev/switches", [&services](const httplib::Request& request, httplib::Response& response) {
        try {
          // With exceptions turned off, the parser returns a discarded value for malformed text.
          // That is not an object, so bad JSON gets the same 400 as an array or a plain string. An
          // empty body counts as {}, which changes nothing and answers with the current switches.
          Json body = Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
          if (!body.is_object()) {
            throw badRequest("The request body must be a JSON object");
          }
          // Both are checked before either changes, so a bad value changes nothing.
          const SimulatedOutcome etims = simulatedOutcome(services, SimulatedService::Etims);
          // The outcomes held here are what the catch block puts back. With
          // {"etims":"fail","mpesa":"x"}, etims is set to fail first, then mpesa throws, and both
          // services return to their earlier outcomes before the error goes on to the outer
          // handler.
          const SimulatedOutcome mpesa = simulatedOutcome(services, SimulatedService::Mpesa);
          try {
            readSwitch(services, body, "etims", SimulatedService::Etims, false);
            readSwitch(services, body, "mpesa", SimulatedService::Mpesa, true);
          } catch (...) {
            setSimulatedOutcome(services, SimulatedService::Etims, etims);
            setSimulatedOutcome(services, SimulatedService::Mpesa, mpesa);
            throw;
          }
          response.set_content(switchesJson(services).dump(), kJsonContentType);
        } catch (const HttpError& error) {
          writeError(response, error);
        }
      });
}

}  // namespace kovrin::backend
