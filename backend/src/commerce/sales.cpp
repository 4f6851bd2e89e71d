/*
 * Turns a submitted order into a stored one. recordOrder runs recordOrderWith inside a database
 * write, and recordOrderWith takes the order through duplicate check, validation, defaults, VAT,
 * numbering, stock and fiscalisation before inserting it, then counts the voucher and notifies the
 * seller. The steps share one Json that each of them adds to, so their order matters: whatever
 * must be stored has to be set before the insert.
 */
#include "commerce/sales.h"
#include "commerce/sale_facts.h"

#include "commerce/money.h"
#include "commerce/notifications.h"
#include "commerce/order_amounts.h"
#include "commerce/order_lifecycle.h"
#include "commerce/order_numbers.h"
#include "commerce/sale_vat.h"
#include "commerce/seller_settings.h"
#include "commerce/stock.h"
#include "http/http_error.h"
#include "sim/etims.h"

namespace kovrin::backend {
namespace {

constexpr long kFirstOrderNumber = 1001;

// The demo shop is left out here, so its orders default to pending and unfulfilled although their
// VAT is priced like a till sale's.
bool isPointOfSale(OrderSource source) {
  return source == OrderSource::OfflineSale || source == OrderSource::PointOfSale;
}

// Sales rung up at a counter, the demo shop's included: the server prices their VAT.
bool isTillSale(OrderSource source) {
  return isPointOfSale(source) || source == OrderSource::Demo;
}

// Fields only the backend writes; whatever a client sent under these names is dropped.
void dropServerFields(Json& order) {
  // This has to run before the recording sets its own `order_seq` and `stock_movements`, or it
  // would erase those as well.
  for (const char* field :
       {"etims_sync_status", "etims_cu_number", "etims_invoice_number", "etims_qr_url",
        "etims_synced_at", "etims_last_error", "etims_submission_id", "etims_attempts",
        "etims_seller_pin", "etims_tax_summary", "stock_movements", "stock_taken", "order_seq",
        "deleted_at", "archived_at", "invoice_id", "updated_at"}) {
    order.erase(field);
  }
}

// An explicit null counts as absent. A value of the wrong type is kept, which is why the status
// fields are checked for text after their defaults are set.
void setDefault(Json& order, const char* field, const Json& value) {
  if (!order.contains(field) || order[field].is_null()) {
    order[field] = value;
  }
}

// `madeAt` is when the sale happened: now, or earlier for a sale made offline.
void applySourceDefaults(Json& order, OrderSource source, const std::string& madeAt) {
  switch (source) {
    case OrderSource::OfflineSale:
      setDefault(order, "platform", "pos-offline");
      setDefault(order, "source", "app");
      break;
    case OrderSource::PointOfSale:
      setDefault(order, "platform", "pos");
      setDefault(order, "source", "pos");
      break;
    case OrderSource::Manual:
      setDefault(order, "source", "seller_app");
      break;
    case OrderSource::Demo:
      break;
  }
  setDefault(order, "status", isPointOfSale(source) ? "delivered" : "pending");
  setDefault(order, "fulfillment_status", isPointOfSale(source) ? "fulfilled" : "unfulfilled");
  if (!order["status"].is_string()) {
    throw badRequest("status must be a text");
  }
  // A payment that is not an object is discarded whole, so a payment sent as the bare text "paid"
  // ends up pending.
  if (!order.contains("payment") || !order["payment"].is_object()) {
    order["payment"] = Json::object();
  }
  Json& payment = order["payment"];
  setDefault(payment, "status", "pending");
  if (!payment["status"].is_string()) {
    throw badRequest("payment.status must be a text");
  }
  if (payment["status"] == "paid") {
    setDefault(payment, "paid_at", madeAt);
  }
  setDefault(order, "time_of_supply", madeAt);
  // These three are assigned rather than defaulted: a sent value is overwritten, and a new order
  // cannot arrive cancelled or archived.
  order["channel"] = channelLabel(order);
  order["cancelled"] = false;
  order["archived"] = false;
}

// An unknown code is ignored without failing the sale. A count that is missing or not a number
// starts from 0, so the first use stores 1. The read and the write must share the caller's
// transaction, or two sales could both store the same count.
void countVoucherUse(Services& services, Session& session, const std::string& sellerId,
                     const std::string& code) {
  ListQuery query;
  query.equals["code"] = code;
  query.limit = 1;
  auto page = services.documents.list(session, sellerId, "vouchers", query);
  if (page.items.empty()) {
    return;
  }
  const Json& voucher = page.items.front();
  const Json count = voucher.value("used_count", Json(0));
  const long used = count.is_number() ? static_cast<long>(count.get<double>()) : 0;
  services.documents.patch(session, sellerId, "vouchers", textField(voucher, "_id"),
                           {{"used_count", used + 1}});
}

}  // namespace

// Expects to run inside the caller's write transaction, since the order number and the stock are
// taken before the insert, which can still end in a conflict. Returns the stored order, or the
// existing one for a repeated `client_uuid`.
Json recordOrderWith(Services& services, Session& session, const std::string& sellerId, Json order,
                     const RecordOptions& options) {
  if (!order.is_object()) {
    throw badRequest("The order must be a JSON object");
  }
  // A sale pushed again (another mutation id for the same till sale) is the same sale.
  const std::string clientUuid = textField(order, "client_uuid");
  // Returning here, before anything is numbered or taken from stock, is what makes a repeated push
  // harmless. An order without a `client_uuid` gets no such check and is recorded anew each time.
  if (!clientUuid.empty()) {
    if (auto existing = findOrder(services, session, sellerId, clientUuid)) {
      return *existing;
    }
  }
  checkOrderAmounts(order);
  dropServerFields(order);

  const std::string now = isoTime(services.clock.now());
  // A sale keeps the time it was made at the till (or in the past, for the demo shop), not
  // the time it reached the server, so that it lands on the right day in every report.
  std::optional<std::string> saleTime;
  if ((options.source == OrderSource::OfflineSale || options.source == OrderSource::Demo) &&
      order.contains("created_at") && order["created_at"].is_string()) {
    if (auto parsed = parseIsoTime(order["created_at"].get<std::string>())) {
      saleTime = isoTime(*parsed);
    }
  }
  // This compares texts, which relies on isoTime writing both in one format that sorts by time. A
  // sale made at 09:10 and received at 14:00 gets 09:10 as its default payment and supply time; a
  // till clock running ahead gets the current time instead.
  const std::string madeAt = saleTime && *saleTime < now ? *saleTime : now;
  applySourceDefaults(order, options.source, madeAt);

  const SellerSettings seller =
      options.seller ? *options.seller : readSellerSettings(services, session, sellerId);
  // Filled while VAT is priced and handed to takeStock, which saves reading the same products
  // twice. It stays empty for manual orders.
  SaleProducts products;
  if (isTillSale(options.source)) {
    priceTillSaleVat(services, session, sellerId, seller.vat, order, &products);
  }
  const std::string given = textField(order, "order_number");
  // Tests for the prefix only. The till's own number has to be saved here because `order_number`
  // is overwritten next; a sent number without the prefix is lost.
  if (given.rfind("OFF-", 0) == 0) {
    order["offline_order_number"] = given;
  }
  const long number = nextSequenceNumber(session, sellerId, "orders", kFirstOrderNumber);
  // With prefix "A-", number 1001 and no suffix this gives "A-1001", while `order_seq` keeps the
  // bare 1001.
  order["order_number"] = seller.orderPrefix + std::to_string(number) + seller.orderSuffix;
  order["order_seq"] = number;
  order["seller_id"] = sellerId;
  // A sent `_id` survives only when the caller asked to keep it, and it may then collide with a
  // stored order, which the insert reports.
  if (!options.keepId || textField(order, "_id").empty()) {
    order["_id"] = newObjectId();
  }

  // A draft still uses up an order number, but takes no stock, counts no voucher and sends no
  // notification.
  const bool draft = order["status"] == "draft";
  if (options.takeStock && !draft) {
    order["stock_movements"] =
        takeStock(services, session, sellerId, order, options.defaultLocation, &products);
  }
  if (order["payment"]["status"] == "paid") {
    queueFiscalisation(services, sellerId, order);
  }

  // Both are copied now because the insert moves `order` away; later steps read from `stored`.
  const std::string orderId = textField(order, "_id");
  const std::string coupon = textField(order, "coupon_code");
  auto stored = services.documents.insert(session, sellerId, "orders", std::move(order), saleTime);
  if (!stored) {
    throw conflict("An order with id " + orderId + " already exists");
  }

  if (!coupon.empty() && !draft) {
    countVoucherUse(services, session, sellerId, coupon);
  }
  if (options.source != OrderSource::Demo && !draft) {
    const std::string id = textField(*stored, "_id");
    const std::string amount = money::formatMoney(money::toCents(stored->value("total", 0.0)),
                                                  textField(*stored, "currency"));
    if (options.source == OrderSource::OfflineSale) {
      addNotification(services, session, sellerId,
                      {"offline_sale_synced", "order_update",
                       "Offline sale synced: " + textField(*stored, "order_number"),
                       amount + " sold at the till while offline reached the server. Its KRA "
                                "receipt is being generated.",
                       "normal", id, "/(app)/order/" + id});
    } else {
      addNotification(
          services, session, sellerId,
          {"new_order", "order_update", "New order " + textField(*stored, "order_number"),
           amount + " · " + textField(*stored, "channel"), "normal", id, "/(app)/order/" + id});
    }
  }
  return std::move(*stored);
}

// The work uses the session that write() hands to the callback, not the one passed in. The
// callback moves `order` out, so it can do its work only once.
Json recordOrder(Services& services, Session& session, const std::string& sellerId, Json order,
                 OrderSource source, bool keepId) {
  return services.db.write([&](Session& joined) {
    (void)session;  // the caller's transaction; write() joins it
    return recordOrderWith(services, joined, sellerId, std::move(order), {source, keepId, true});
  });
}

}  // namespace kovrin::backend
