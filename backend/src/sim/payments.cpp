/*
 * Records payment attempts and settles them as a payment provider would. startPayment() stores a
 * pending row and, for M-Pesa, schedules the simulated customer's answer; other kinds wait for a
 * call to settlePayment() with their reference. settlePayment() moves the row to paid or failed
 * and carries the result to the order or invoice in the same transaction. The reference ties these
 * steps together, and a row leaves pending only once.
 */
#include "sim/payments.h"

#include <openssl/rand.h>

#include <cctype>
#include <cstdio>

#include "commerce/invoices.h"
#include "commerce/money.h"
#include "commerce/notifications.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/text_format.h"
#include "http/api.h"
#include "sim/payments_switches.h"

namespace kovrin::backend {
namespace {

// These names are stored in the kind column and read back by kindFrom(), so the two functions must
// change together. A new kind missing from either one would silently be treated as M-Pesa.
const char* kindName(PaymentKind kind) {
  switch (kind) {
    case PaymentKind::Card:
      return "card";
    case PaymentKind::PayLink:
      return "link";
    case PaymentKind::Invoice:
      return "invoice";
    case PaymentKind::Mpesa:
      break;
  }
  return "mpesa";
}

PaymentKind kindFrom(const std::string& name) {
  if (name == "card") {
    return PaymentKind::Card;
  }
  if (name == "link") {
    return PaymentKind::PayLink;
  }
  return name == "invoice" ? PaymentKind::Invoice : PaymentKind::Mpesa;
}

// attemptFrom() reads these columns by position, so their order must match the fields of
// PaymentAttempt.
constexpr const char* kColumns =
    "reference, seller_id, order_id, kind, phone, status, failure_reason, mpesa_receipt";

PaymentAttempt attemptFrom(Statement& row) {
  return {row.text(0), row.text(1), row.text(2), kindFrom(row.text(3)),
          row.text(4), row.text(5), row.text(6), row.text(7)};
}

std::string mpesaReceipt() {
  static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[10];
  RAND_bytes(bytes, sizeof bytes);
  std::string code;
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    // The first 26 symbols are the letters, so the first character is always a letter, while the
    // others may also be digits.
    code += kSymbols[bytes[i] % (i == 0 ? 26 : 36)];
  }
  return code;
}

// Settles a pending attempt; an attempt already settled stays as it is.
}  // namespace

std::string outcomeName(SimulatedOutcome outcome) {
  switch (outcome) {
    case SimulatedOutcome::Fail:
      return "fail";
    case SimulatedOutcome::Timeout:
      return "timeout";
    case SimulatedOutcome::Succeed:
      break;
  }
  return "succeed";
}

std::optional<PaymentAttempt> findPayment(Session& session, const std::string& reference) {
  auto statement = session.prepare(std::string("SELECT ") + kColumns +
                                   " FROM payment_attempts WHERE reference = ?");
  statement.bind(1, reference);
  if (!statement.step()) {
    return std::nullopt;
  }
  PaymentAttempt attempt = attemptFrom(statement);
  // The row has been copied into attempt, so the statement can be released before the caller goes
  // on using the session.
  statement.reset();
  return attempt;
}

// An M-Pesa confirmation code: ten capitals and digits, starting with a letter.
void settlePayment(Services& services, const std::string& reference, bool paid,
                   const std::string& reason) {
  services.db.write([&](Session& session) {
    auto attempt = findPayment(session, reference);
    // The check and the update share one transaction, so settling the same reference again changes
    // nothing.
    if (!attempt || attempt->status != "pending") {
      return;
    }
    std::optional<Json> invoice;
    if (attempt->kind == PaymentKind::Invoice) {
      // For this kind the attempt's orderId holds the id of an invoice.
      invoice = services.documents.find(session, attempt->sellerId, "invoices", attempt->orderId);
      const std::string state = invoice ? invoice->value("stored_status", "") : "";
      // A missing invoice has an empty state and so also turns the payment down. That is what
      // makes it valid to dereference the invoice further down when paid is still true.
      if (paid && state != "sent" && state != "viewed") {
        paid = false;  // a voided or settled invoice takes no payment
      }
    }
    // Must follow the invoice check, which may have changed paid. The receipt stays empty for
    // other kinds and for failures, and later code uses that to tell M-Pesa from card.
    const std::string receipt = paid && attempt->kind == PaymentKind::Mpesa ? mpesaReceipt() : "";
    auto update = session.prepare(
        "UPDATE payment_attempts SET status = ?, failure_reason = ?, mpesa_receipt = ?, "
        "settled_at = ? WHERE reference = ?");
    update.bind(1, paid ? "paid" : "failed")
        .bind(2, paid ? "" : reason)
        .bind(3, receipt)
        .bind(4, isoTime(services.clock.now()))
        .bind(5, reference);
    update.run();

    // A failed invoice payment is recorded on the attempt only; the invoice itself stays as it is.
    if (attempt->kind == PaymentKind::Invoice) {
      if (paid) {
        payInvoice(services, session, attempt->sellerId, *invoice, "paid", "Customer");
      }
      return;
    }
    auto order = services.documents.find(session, attempt->sellerId, "orders", attempt->orderId);
    // The attempt has its result by now, but an order that is missing, cancelled or already paid
    // is left alone and no notification is sent.
    if (!order || isCancelled(*order) || paymentStatusOf(*order) == "paid") {
      return;
    }
    const std::string number = textField(*order, "order_number");
    if (paid) {
      // A pay link counts as a card payment here, since only two methods are written to the order.
      Json payment = {{"method", attempt->kind == PaymentKind::Mpesa ? "mpesa" : "card"},
                      {"gateway", attempt->kind == PaymentKind::Mpesa ? "mpesa" : "card_checkout"},
                      {"reference", reference}};
      if (!receipt.empty()) {
        payment["mpesa_receipt"] = receipt;
        payment["phone"] = attempt->phone;
      }
      markOrderPaid(services, session, attempt->sellerId, *order, payment, "");
      addNotification(
          services, session, attempt->sellerId,
          {"payment_received", "order_update", "Payment received for " + number,
           money::formatMoney(
               money::toCents(order->value("total", 0.0)),
               textField(*order, "currency").empty() ? "KES" : textField(*order, "currency")) +
               (receipt.empty() ? " by card" : " by M-Pesa (" + receipt + ")"),
           "high", attempt->orderId, "/(app)/order/" + attempt->orderId});
      return;
    }
    // A pay link the customer closed leaves the order waiting; a prompt that failed marks
    // it failed, unless a newer prompt has been sent since.
    auto latest = latestPayment(session, attempt->sellerId, attempt->orderId);
    if (attempt->kind == PaymentKind::PayLink || !latest || latest->reference != reference) {
      return;
    }
    // Starts from the order's present payment object, so fields other than the status and reason
    // are carried over.
    Json payment = order->value("payment", Json::object());
    payment["status"] = "failed";
    payment["failure_reason"] = reason;
    services.documents.patch(session, attempt->sellerId, "orders", attempt->orderId,
                             {{"payment", payment}});
    addNotification(services, session, attempt->sellerId,
                    {"payment_failed", "order_update", "Payment failed for " + number, reason,
                     "high", attempt->orderId, "/(app)/order/" + attempt->orderId});
  });
}

void createPaymentTables(Session& session) {
  session.exec(R"(CREATE TABLE IF NOT EXISTS payment_attempts (
    reference TEXT PRIMARY KEY,
    seller_id TEXT NOT NULL,
    order_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    phone TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL,
    failure_reason TEXT NOT NULL DEFAULT '',
    mpesa_receipt TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL,
    settled_at TEXT
  ))");
  // Serves latestPayment(): it narrows by seller and order, then reads the newest created_at
  // without sorting.
  session.exec(
      "CREATE INDEX IF NOT EXISTS payment_attempts_order ON payment_attempts(seller_id, order_id, "
      "created_at)");
}

std::string startPayment(Services& services, Session& session, const std::string& sellerId,
                         const std::string& orderId, PaymentKind kind, const std::string& phone) {
  const std::string reference = randomToken(18);
  auto insert = session.prepare(
      "INSERT INTO payment_attempts (reference, seller_id, order_id, kind, phone, status, "
      "created_at) VALUES (?, ?, ?, ?, ?, 'pending', ?)");
  insert.bind(1, reference)
      .bind(2, sellerId)
      .bind(3, orderId)
      .bind(4, kindName(kind))
      .bind(5, phone)
      .bind(6, services.clock.next());
  insert.run();
  if (kind != PaymentKind::Mpesa) {
    return reference;
  }
  // The outcome is fixed when the prompt is created, so changing the switch during the delay does
  // not affect it.
  const SimulatedOutcome outcome = simulatedOutcome(services, SimulatedService::Mpesa);
  // Runs after the commit, when settlePayment() can find the row; it would return without effect
  // if the row were not stored yet.
  services.db.afterCommit([&services, reference, phone, outcome] {
    std::printf("[mpesa] prompt sent to %s (simulated answer: %s)\n", phone.c_str(),
                outcomeName(outcome).c_str());
    std::fflush(stdout);
    // No settlement is scheduled, so the attempt stays pending.
    if (outcome == SimulatedOutcome::Timeout) {
      return;  // the customer never answers; the till gives up on its own
    }
    services.scheduler.after(services.config.mpesaDelay, [&services, reference, outcome] {
      // The reason is passed in either case; settlePayment() stores it only for a failure.
      settlePayment(services, reference, outcome == SimulatedOutcome::Succeed,
                    "Request cancelled by user");
    });
  });
  return reference;
}

std::optional<PaymentAttempt> latestPayment(Session& session, const std::string& sellerId,
                                            const std::string& orderId) {
  auto statement = session.prepare(std::string("SELECT ") + kColumns +
                                   " FROM payment_attempts WHERE seller_id = ? AND order_id = ? "
                                   "ORDER BY created_at DESC LIMIT 1");
  statement.bind(1, sellerId).bind(2, orderId);
  if (!statement.step()) {
    return std::nullopt;
  }
  PaymentAttempt attempt = attemptFrom(statement);
  statement.reset();
  return attempt;
}

std::string paymentPageUrl(Services& services, const std::string& reference) {
  return services.config.publicUrl + "/dev/pay/" + reference;
}

// Brings the usual ways of writing a number to twelve digits starting with 254, or throws a 400
// that names the field. "0712 345 678", "712345678" and "+254 712 345 678" all become
// 254712345678.
std::string mpesaPhone(const std::string& text, const std::string& field) {
  std::string digits;
  for (unsigned char c : text) {
    if (std::isdigit(c)) {
      digits += static_cast<char>(c);
    } else if (c != ' ' && c != '-' && c != '+' && c != '(' && c != ')') {
      // Any other character empties the digits, so the length check below refuses the whole text
      // instead of using part of it.
      digits.clear();
      break;
    }
  }
  if (digits.size() == 10 && digits[0] == '0') {
    digits = "254" + digits.substr(1);
  } else if (digits.size() == 9 && (digits[0] == '7' || digits[0] == '1')) {
    digits = "254" + digits;
  }
  // The length is tested first, so reading digits[3] is within bounds. That digit must be 7 or 1:
  // "0812345678" becomes 254812345678 and is refused here.
  if (digits.size() != 12 || digits.rfind("254", 0) != 0 ||
      (digits[3] != '7' && digits[3] != '1')) {
    throw badRequest(field + " must be a Kenyan mobile number such as 0712 345 678 (got \"" + text +
                     "\")");
  }
  return digits;
}

}  // namespace kovrin::backend
