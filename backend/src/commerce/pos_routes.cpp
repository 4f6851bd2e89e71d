/*
 * Serves the till: recording a paid sale, starting a checkout, polling its payment, prompting
 * again and previewing a voucher. Sale and checkout both price the cart with priceCart and store
 * it with recordOrderWith inside one write session; they differ in that checkout adds a fee,
 * leaves the payment pending and calls startPayment. Checkout, polling and retry all answer
 * through paymentAnswer, so the payment sheet reads one shape throughout. Orders are looked up
 * under the seller of the request context.
 */
#include "commerce/commerce_routes.h"
#include "commerce/order_body.h"
#include "commerce/order_lifecycle.h"
#include "commerce/pos_cart.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/vouchers.h"
#include "sim/payments.h"

namespace kovrin::backend {
namespace {

// The same value as the constant behind mpesaFee in pos_cart.cpp. Here it is only recorded on the
// order, so a change to one must be made to both or the stored rate won't match the fee charged.
constexpr double kMpesaFeeRate = 0.015;

// What the payment sheet polls for and what checkout and retry-stk answer.
Json paymentAnswer(Services& services, Session& session, const std::string& sellerId,
                   const Json& order) {
  const std::string status = paymentStatusOf(order);
  const Json payment = order.value("payment", Json::object());
  // The sheet knows three states. Whatever is neither paid nor failed is reported as pending.
  Json answer = {{"status", status == "paid" || status == "failed" ? status : "pending"},
                 {"order_id", order["_id"]},
                 {"client_uuid", order.value("client_uuid", "")},
                 {"order_number", order.value("order_number", "")},
                 {"amount", order.value("total", Json(0))},
                 {"mpesa_receipt", payment.value("mpesa_receipt", Json())},
                 {"failure_reason", payment.value("failure_reason", Json())},
                 {"receipt_url", order.value("etims_qr_url", Json(""))}};
  // The newest attempt is looked up here rather than passed in, so checkout and retry call this
  // after startPayment. An order without a payment attempt simply has no `reference`.
  if (auto latest = latestPayment(session, sellerId, order["_id"].get<std::string>())) {
    answer["reference"] = latest->reference;
    // Only a payment made on a page has an address to open; an M-Pesa prompt goes to the buyer's
    // phone.
    if (latest->kind != PaymentKind::Mpesa) {
      answer["authorization_url"] = paymentPageUrl(services, latest->reference);
    }
  }
  return answer;
}

// Turns an order that cannot be found for this seller into a 404, so the handlers below can use
// the result without a check.
Json requireOrder(Services& services, Session& session, const RequestContext& context) {
  auto order = findOrder(services, session, context.sellerId(), context.param("orderId"));
  if (!order) {
    throw notFound("Order not found");
  }
  return *order;
}

}  // namespace

void registerPosRoutes(Api& api, Services& services) {
  // All five routes ask for this one permission.
  const Access till = Access::needs("manage_orders");

  // A cash or M-Pesa sale that needs the backend (buyer PIN, promoter code).
  api.post("/sellers/me/pos/sale", till, [&services](RequestContext& context) -> Answer {
    const Json& body = context.body();
    // The method defaults to cash when the till sends none. It is checked before the write session
    // opens, so a wrong one costs no database work.
    const std::string method = optionalText(body, "payment_method", "payment_method", "cash");
    if (method != "cash" && method != "mpesa") {
      throw badRequest("payment_method must be cash or mpesa (got \"" + method + "\")");
    }
    // Pricing and recording share one session, and an exception from either leaves the handler
    // before the 201 is set.
    Json order = services.db.write([&](Session& session) {
      PricedCart cart = priceCart(services, session, context.sellerId(), body);
      // The sale is stored as paid on the till's word, for M-Pesa as well: no prompt is sent and
      // no service fee is added on this route. The last flag passed to recordOrderWith is true
      // here and false in checkout, where payment is still open.
      cart.order["payment"] = {{"status", "paid"}, {"method", method}};
      return recordOrderWith(services, session, context.sellerId(), std::move(cart.order),
                             {OrderSource::PointOfSale, false, true});
    });
    context.status(201);
    return Json{{"client_uuid", order["client_uuid"]},
                {"order_id", order["_id"]},
                {"order_number", order["order_number"]},
                {"total", order["total"]},
                {"order", order}};
  });

  // An M-Pesa prompt (with `phone`) or a card checkout (`method` "card") for a cart.
  api.post("/sellers/me/pos/checkout", till, [&services](RequestContext& context) -> Answer {
    const Json& body = context.body();
    // Anything other than "card", including no method at all, means M-Pesa and so needs a phone.
    const bool card = optionalText(body, "method", "method") == "card";
    // Read and normalised ahead of the write, so a bad number is refused before an order exists.
    const std::string phone =
        card ? std::string() : mpesaPhone(context.requireString("phone"), "phone");
    Json answer = services.db.write([&](Session& session) {
      const SellerSettings seller = readSellerSettings(services, session, context.sellerId());
      PricedCart cart = priceCart(services, session, context.sellerId(), body);
      // The fee is taken on the net, after the discount, so the cart has to be priced first.
      const money::Cents fee =
          card ? cardFee(cart.net, seller.cardFeeRate, seller.splitPayments, seller.passFeesToBuyer)
               : mpesaFee(cart.net, seller.passFeesToBuyer);
      cart.order["service_fee"] = money::fromCents(fee);
      // The rate is stored as 0 when no fee was charged, which includes a fee that rounded away: a
      // net of 20.00 at 0.015 is 0.3, so 0.
      cart.order["service_fee_rate"] = fee > 0 ? (card ? seller.cardFeeRate : kMpesaFeeRate) : 0.0;
      cart.order["payment"] = {{"status", "pending"}, {"method", card ? "card" : "mpesa"}};
      if (!card) {
        cart.order["payment"]["phone"] = phone;
      }
      // The goods stay counted until the payment is confirmed.
      Json order = recordOrderWith(services, session, context.sellerId(), std::move(cart.order),
                                   {OrderSource::PointOfSale, false, false});
      // Needs the `_id` of the recorded order, hence after recordOrderWith. For a card the phone
      // passed on is empty.
      startPayment(services, session, context.sellerId(), order["_id"],
                   card ? PaymentKind::Card : PaymentKind::Mpesa, phone);
      return paymentAnswer(services, session, context.sellerId(), order);
    });
    context.status(201);
    return answer;
  });

  // Polled while the buyer pays; it runs in a read session and changes nothing.
  api.get("/sellers/me/pos/orders/{orderId}/payment-status", till,
          [&services](RequestContext& context) -> Answer {
            return services.db.read([&](Session& session) {
              return paymentAnswer(services, session, context.sellerId(),
                                   requireOrder(services, session, context));
            });
          });

  api.post("/sellers/me/pos/orders/{orderId}/retry-stk", till,
           [&services](RequestContext& context) -> Answer {
             const std::string given = optionalText(context.body(), "phone", "phone");
             return services.db.write([&](Session& session) {
               Json order = requireOrder(services, session, context);
               // Tested first, so tapping retry after the payment has come through returns the
               // paid state rather than prompting the buyer a second time.
               if (paymentStatusOf(order) == "paid") {
                 return paymentAnswer(services, session, context.sellerId(), order);
               }
               if (isCancelled(order)) {
                 throw conflict("Order " + textField(order, "order_number") + " is cancelled");
               }
               // A number in the request wins, so the buyer can pay from another phone; otherwise
               // the one from the last attempt is used again.
               std::string phone = given;
               if (phone.empty()) {
                 auto latest = latestPayment(session, context.sellerId(), order["_id"]);
                 phone = latest ? latest->phone : std::string();
               }
               if (phone.empty()) {
                 throw badRequest("phone is required");
               }
               phone = mpesaPhone(phone, "phone");
               // Starts from the stored payment so that its other fields survive the patch. The
               // method is set to M-Pesa whatever it was, and the old failure reason is dropped so
               // the sheet doesn't show it beside a pending status.
               Json payment = order.value("payment", Json::object());
               payment["status"] = "pending";
               payment["method"] = "mpesa";
               payment["phone"] = phone;
               payment.erase("failure_reason");
               auto stored = services.documents.patch(session, context.sellerId(), "orders",
                                                      order["_id"], {{"payment", payment}});
               startPayment(services, session, context.sellerId(), order["_id"], PaymentKind::Mpesa,
                            phone);
               // Answers from the patched order; `order` still holds the status from before the
               // retry.
               return paymentAnswer(services, session, context.sellerId(), *stored);
             });
           });

  // Previews a voucher for a cart that is still open. Subtotal and items come from the till here,
  // whereas priceCart applies the voucher again to catalogue prices when the sale is made, so the
  // final discount can differ.
  api.post("/sellers/me/pos/voucher/validate", till,
           [&services](RequestContext& context) -> Answer {
             const Json& body = context.body();
             const std::string code = context.requireString("code");
             const Json subtotal = body.value("subtotal", Json());
             if (!subtotal.is_number() || subtotal.get<double>() < 0) {
               throw badRequest("subtotal is required: the cart subtotal in cents");
             }
             // Adding a half and cutting off the fraction rounds to the nearest cent, 1999.6 to
             // 2000. That works only for values of 0 or more, which the check above ensures.
             const auto cents = static_cast<money::Cents>(subtotal.get<double>() + 0.5);
             const Json lines = body.value("items", Json::array());
             return services.db.read([&](Session& session) {
               const auto applied = applyVoucher(services, session, context.sellerId(), code, cents,
                                                 lines, isoTime(services.clock.now()));
               // There is no answer with `valid` false: a voucher that applyVoucher refuses by
               // throwing never reaches this line. The discount is in cents, like the subtotal
               // sent in.
               return Json{{"valid", true},
                           {"code", applied.voucher.value("code", code)},
                           {"discount", applied.discount},
                           {"discount_type", applied.voucher.value("discount_type", "")},
                           {"discount_value", applied.voucher.value("discount_value", Json(0))},
                           {"voucher_id", applied.voucher.value("_id", "")}};
             });
           });
}

}  // namespace kovrin::backend
