#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "app/services.h"

namespace kovrin::backend {

// The simulated payment providers. An M-Pesa prompt (STK push) is answered a moment after
// it is sent (`Config::mpesaDelay`): paid, failed, or never, as the M-Pesa switch says at
// the time it is sent. A card checkout or a pay link opens a local payment page
// (/dev/pay/{reference}) whose "Pay" and "Cancel" buttons settle it.

// Whether payments on this server are the simulation above rather than a provider's. This
// server connects to no payment provider, so in development mode it stands for one: what
// the provider would grant once a payout account is connected (card payments), the
// simulation grants as soon as a payout method is saved. Outside development mode there
// is no payment page to settle a card payment, so none is claimed.
inline bool paymentsSimulated(const Services& services) {
  return services.config.development;
}

// An invoice's pay link carries the invoice id where the others carry the order id.
enum class PaymentKind { Mpesa, Card, PayLink, Invoice };

struct PaymentAttempt {
  std::string reference;
  std::string sellerId;
  std::string orderId;
  PaymentKind kind = PaymentKind::Mpesa;
  std::string phone;
  std::string status;  // "pending", "paid", "failed"
  std::string failureReason;
  std::string mpesaReceipt;
};

void createPaymentTables(Session& session);

// Starts a payment of the order inside the caller's write transaction; the prompt is sent
// (and its answer scheduled) once the transaction commits. Returns the reference.
std::string startPayment(Services& services, Session& session, const std::string& sellerId,
                         const std::string& orderId, PaymentKind kind,
                         const std::string& phone = {});

// The newest attempt of an order.
std::optional<PaymentAttempt> latestPayment(Session& session, const std::string& sellerId,
                                            const std::string& orderId);

std::optional<PaymentAttempt> findPayment(Session& session, const std::string& reference);

// Settles a pending attempt (paid, or failed with the reason) and the order or invoice it
// pays, in its own write transaction; an attempt already settled stays as it is.
void settlePayment(Services& services, const std::string& reference, bool paid,
                   const std::string& reason);

// "succeed", "fail" or "timeout".
std::string outcomeName(SimulatedOutcome outcome);

// The page a customer opens to pay by card or pay link.
std::string paymentPageUrl(Services& services, const std::string& reference);

// "0712 345 678", "+254712345678" -> "254712345678"; 400 naming `field` when it is not a
// Kenyan mobile number.
std::string mpesaPhone(const std::string& text, const std::string& field);

// The payment pages and the development switches (POST /dev/switches). They exist only on
// this development server, outside /api/v1.
void registerPaymentPages(httplib::Server& server, Services& services);

}  // namespace kovrin::backend
