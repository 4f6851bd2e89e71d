/*
 * Simulates handing orders to the tax service. Queueing marks an order as pending and sets a timer
 * once the transaction has committed; the timer runs one submission in its own write transaction,
 * which either records a receipt or sets a longer timer for the next try. All progress (status,
 * attempts, submission id) is kept in the order itself, so the timers can be rebuilt from the
 * database after a restart. The submission id works as a ticket: giving the order a new one makes
 * every older timer for it void. The receipts table must exist before the first submission
 * succeeds or a verification page is opened.
 */
#include "sim/etims.h"

#include <algorithm>
#include <cstdio>

#include "commerce/money.h"
#include "commerce/notifications.h"
#include "commerce/order_numbers.h"
#include "commerce/sale_facts.h"
#include "commerce/sale_vat.h"
#include "commerce/seller_settings.h"
#include "commerce/text_format.h"
#include "sim/payments_switches.h"

namespace kovrin::backend {
namespace {

// Submissions in all before automatic retries stop, and the wait before the first retry
// (doubling after each further failure): a failing tax service is not hammered.
constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kFirstRetry{5000};

// The simulated control unit of a seller: stable, so every receipt of a store names the
// same device, as a real till's receipts do.
std::string controlUnitNumber(const std::string& sellerId) {
  // The unsigned product wraps around, which is well defined, so any length of id works. Changing
  // a constant here would give existing sellers another device number.
  unsigned long long value = 1469598103934665603ULL;
  for (unsigned char c : sellerId) {
    value = (value ^ c) * 1099511628211ULL;
  }
  char buffer[32];
  // The remainder has at most ten digits and is padded with zeros to ten, so the number always has
  // the same length.
  std::snprintf(buffer, sizeof buffer, "KRACU%010llu", value % 10000000000ULL);
  return buffer;
}

// Declared ahead because submit and schedule call each other: a failed submission schedules the
// next one.
void schedule(Services& services, const std::string& sellerId, const std::string& orderId,
              const std::string& ticket, std::chrono::milliseconds delay);

// One submission. A ticket that no longer matches the order's means a newer submission
// (a manual retry) took over; this one is dropped.
void submit(Services& services, const std::string& sellerId, const std::string& orderId,
            const std::string& ticket) {
  // The order is read, checked and patched in one write transaction, so the ticket and status
  // checked here are those the patch builds on.
  services.db.write([&](Session& session) {
    auto order = services.documents.find(session, sellerId, "orders", orderId);
    if (!order || textField(*order, "etims_submission_id") != ticket) {
      return;
    }
    const std::string status = textField(*order, "etims_sync_status");
    // "pending" is an order not tried yet and "failed" one between tries. "synced" and
    // "failed_permanent" are final, so a late timer changes nothing.
    if (status != "pending" && status != "failed") {
      return;
    }
    const int attempts = order->value("etims_attempts", 0) + 1;
    const SellerSettings seller = readSellerSettings(services, session, sellerId);
    Json fields = {{"etims_attempts", attempts}};
    if (simulatedOutcome(services, SimulatedService::Etims) == SimulatedOutcome::Succeed) {
      const long invoice = nextSequenceNumber(session, sellerId, "etims_invoices", 1);
      char number[32];
      // Padded to eight digits: invoice 42 becomes "00000042".
      std::snprintf(number, sizeof number, "%08ld", invoice);
      // The verification link carries this token, and the table leads from it back to the seller
      // and order. The page's route matches only letters, digits, "_" and "-", so tokens have to
      // keep to those.
      const std::string token = randomToken(18);
      auto insert = session.prepare(
          "INSERT INTO etims_receipts (token, seller_id, order_id) VALUES (?, ?, ?)");
      insert.bind(1, token).bind(2, sellerId).bind(3, orderId);
      insert.run();
      fields["etims_sync_status"] = "synced";
      fields["etims_cu_number"] = controlUnitNumber(sellerId);
      fields["etims_invoice_number"] = number;
      fields["etims_qr_url"] = services.config.publicUrl + "/dev/etims/verify/" + token;
      fields["etims_synced_at"] = isoTime(services.clock.now());
      fields["etims_last_error"] = nullptr;
      // Copied into the order, so the verification page keeps showing the PIN used at submission
      // even if the settings change later. A seller without a PIN gets null.
      fields["etims_seller_pin"] = seller.kraPin.empty() ? Json() : Json(seller.kraPin);
      // What the invoice declared: the taxable amount and the tax of each class and rate.
      fields["etims_tax_summary"] = vatSummary(*order);
    } else {
      // Counts the submission now running: with three allowed, the third failure is final, and
      // only then is the seller notified.
      const bool last = attempts >= kAttempts;
      fields["etims_sync_status"] = last ? "failed_permanent" : "failed";
      fields["etims_last_error"] =
          "KRA eTIMS did not accept the invoice: the service is unavailable (simulated failure)";
      if (last) {
        addNotification(services, session, sellerId,
                        {"etims_failed", "order_update",
                         "eTIMS receipt failed for " + textField(*order, "order_number"),
                         "KRA could not fiscalise this sale. Open the order to retry.", "urgent",
                         orderId, "/(app)/order/" + orderId});
      } else {
        // Waits longer after each failure, as the real retry queue does.
        const std::string next = newObjectId();
        // The next try gets its own ticket, so a second timer still holding the old one finds no
        // match and is dropped.
        fields["etims_submission_id"] = next;
        // With a configured delay of 1 second the larger value, 5 seconds, is the base: the first
        // failure waits 5 seconds and the second 10. The third is final and sets no timer.
        const auto wait = std::max(services.config.etimsDelay, kFirstRetry) * (1 << (attempts - 1));
        // Set only after the commit, so the timer cannot look for a ticket that is not stored yet,
        // and a transaction rolled back leaves no timer. The strings are captured by value because
        // the callback outlives this call.
        services.db.afterCommit([&services, sellerId, orderId, next, wait] {
          schedule(services, sellerId, orderId, next, wait);
        });
      }
    }
    // Both outcomes are written by this one patch, so the attempt count and the new status change
    // together.
    services.documents.patch(session, sellerId, "orders", orderId, fields);
  });
}

void schedule(Services& services, const std::string& sellerId, const std::string& orderId,
              const std::string& ticket, std::chrono::milliseconds delay) {
  // Services is captured by reference and must outlive every waiting timer.
  services.scheduler.after(delay, [&services, sellerId, orderId, ticket] {
    submit(services, sellerId, orderId, ticket);
  });
}

// "16%", "8.5%".
std::string formatRate(double percent) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g%%", percent);
  return buffer;
}

std::string verificationPage(const Json& order, const std::string& sellerName) {
  const auto total = money::toCents(order.value("total", 0.0));
  std::string rows;
  // Escapes both label and value, so the order's text can be passed in raw. Escaping it beforehand
  // would show the entities on the page.
  auto row = [&rows](const std::string& label, const std::string& value) {
    rows += "<tr><th>" + htmlEscape(label) + "</th><td>" + htmlEscape(value) + "</td></tr>";
  };
  row("Seller", sellerName);
  row("Seller PIN", textField(order, "etims_seller_pin"));
  row("CU number", textField(order, "etims_cu_number"));
  row("Invoice number", textField(order, "etims_invoice_number"));
  row("Order", textField(order, "order_number"));
  const std::string currency =
      textField(order, "currency").empty() ? "KES" : textField(order, "currency");
  // An order without a stored summary gets no tax rows, only its total.
  for (const Json& group : order.value("etims_tax_summary", Json::array())) {
    const std::string rate = formatRate(numberField(group, "rate"));
    const std::string kind = textField(group, "tax_class");
    // The standard class shows its rate alone, such as "16%"; other classes are named in front, so
    // a class "exempt" at 0 reads "exempt 0%".
    const std::string label = kind.empty() || kind == "standard" ? rate : kind + " " + rate;
    row("Taxable amount (" + label + ")",
        money::formatMoney(centsField(group, "taxable_amount"), currency));
    row("Tax (" + label + ")", money::formatMoney(centsField(group, "tax_amount"), currency));
  }
  row("Total", money::formatMoney(total, currency));
  row("Fiscalised at", textField(order, "etims_synced_at"));
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>KRA eTIMS invoice</title>"
         "<style>body{font-family:sans-serif;max-width:480px;margin:2em auto}"
         "th{text-align:left;padding-right:1em}</style></head><body>"
         "<h1>Valid eTIMS invoice</h1><p>Simulated by the Kovrin development server.</p><table>" +
         rows + "</table></body></html>";
}

}  // namespace

void createEtimsTables(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS etims_receipts (
    token TEXT PRIMARY KEY,
    seller_id TEXT NOT NULL,
    order_id TEXT NOT NULL
  ))");
}

// Changes only the order passed in, which must already have its _id. The caller has to store it in
// the same write transaction, because the submission compares its ticket with the stored one. The
// count restarts at 0, so queueing an order again gives it the full number of attempts.
void queueFiscalisation(Services& services, const std::string& sellerId, Json& order) {
  const std::string ticket = newObjectId();
  order["etims_sync_status"] = "pending";
  order["etims_submission_id"] = ticket;
  order["etims_attempts"] = 0;
  order["etims_last_error"] = nullptr;
  const std::string orderId = textField(order, "_id");
  services.db.afterCommit([&services, sellerId, orderId, ticket] {
    schedule(services, sellerId, orderId, ticket, services.config.etimsDelay);
  });
}

// Sets the timers again for orders whose submission was still open, since timers live only in
// memory. The stored ticket is reused, so nothing is written, and the attempts already made still
// count. The wait is the normal delay, even for an order that was in a longer retry wait.
void resumeFiscalisation(Services& services) {
  struct Waiting {
    std::string sellerId, orderId, ticket;
  };
  std::vector<Waiting> waiting = services.db.read([&](Session& session) {
    std::vector<Waiting> found;
    auto statement = session.prepare(
        "SELECT seller_id, id, json_extract(body, '$.etims_submission_id') FROM documents "
        "WHERE collection = 'orders' AND deleted = 0 "
        "AND json_extract(body, '$.etims_sync_status') IN ('pending', 'failed')");
    while (statement.step()) {
      found.push_back({statement.text(0), statement.text(1), statement.text(2)});
    }
    return found;
  });
  // Scheduled after the read has ended, from copies of the ids.
  for (const auto& order : waiting) {
    schedule(services, order.sellerId, order.orderId, order.ticket, services.config.etimsDelay);
  }
}

void registerEtimsPages(httplib::Server& server, Services& services) {
  server.Get("/dev/etims/verify/([A-Za-z0-9_-]+)", [&services](const httplib::Request& request,
                                                               httplib::Response& response) {
    const std::string token = request.matches[1].str();
    auto page = services.db.read([&](Session& session) -> std::optional<std::string> {
      auto statement =
          session.prepare("SELECT seller_id, order_id FROM etims_receipts WHERE token = ?");
      statement.bind(1, token);
      if (!statement.step()) {
        return std::nullopt;
      }
      const std::string sellerId = statement.text(0);
      const std::string orderId = statement.text(1);
      // The ids are copied out first, because the reset gives up the row before the order is
      // looked up in the same session.
      statement.reset();
      auto order = services.documents.find(session, sellerId, "orders", orderId);
      // An order that can no longer be found gets the same 404 page as an unknown token.
      if (!order) {
        return std::nullopt;
      }
      // The store name is read from today's settings, unlike the PIN and the tax amounts, which
      // come from the order.
      return verificationPage(*order, readSellerSettings(services, session, sellerId).storeName);
    });
    if (!page) {
      response.status = 404;
      response.set_content("<!doctype html><p>No such eTIMS invoice.</p>",
                           "text/html; charset=utf-8");
      return;
    }
    response.set_content(*page, "text/html; charset=utf-8");
  });
}

}  // namespace kovrin::backend
