/*
 * Sends purchase orders to suppliers and serves the supplier's side of them. sendPurchaseOrder
 * gives the order a share token, mails the link, records a delivery when the supplier has a store
 * of its own, and saves the order last. The public routes go the other way: sharedOrder turns a
 * token back into the buyer's seller id and the order, and answerAsSupplier or publicAnswer works
 * from that pair. The po_share_links and po_deliveries rows hold only references, so the order
 * document is read afresh on each request.
 */
#include <openssl/evp.h>

#include "catalogue/catalogue_routes.h"
#include "catalogue/json_fields.h"
#include "catalogue/mail.h"
#include "catalogue/product_record.h"
#include "catalogue/purchase_order_links.h"
#include "catalogue/purchase_orders.h"
#include "catalogue/store_contact.h"

namespace kovrin::backend::catalogue {
namespace {

// Turns the 32 digest bytes into 64 lowercase hex characters. Link rows are written and looked up
// through this one function, so a change to its output would leave every stored link unmatched.
std::string sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half of the byte first, then the low half: 0x3c gives "3" and then "c".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

// The token goes into the path unescaped, so it must consist of characters that are valid in a
// URL.
std::string shareLink(const Services& services, const std::string& token) {
  return services.config.consoleUrl + "/po/" + token;
}

}  // namespace

// Works on its own copy of the order and returns the stored result, so callers must go on with
// SentOrder::order and not with the record they passed in.
SentOrder sendPurchaseOrder(Services& services, Session& session, const std::string& sellerId,
                            Json order) {
  const std::string status = textOf(order, "status", "draft");
  if (status == "cancelled") {
    throw HttpError(409, "A cancelled purchase order cannot be sent", "invalid_status");
  }
  const std::string now = isoTime(services.clock.now());
  std::string token = textOf(order, "share_token");
  // Sending again reuses the token, so links the supplier already has keep working and no second
  // link row is made.
  if (token.empty()) {
    token = randomToken(43);
    auto link = session.prepare(
        "INSERT INTO po_share_links (token_hash, seller_id, po_id, created_at) VALUES (?, ?, ?, "
        "?)");
    link.bind(1, sha256Hex(token)).bind(2, sellerId).bind(3, textOf(order, "_id")).bind(4, now);
    link.run();
    order["share_token"] = token;
  }
  // Only a draft changes status. An order already accepted stays accepted when it is sent again,
  // so the supplier is not asked for a second answer.
  if (status == "draft") {
    order["status"] = "pending_supplier_approval";
  }
  order["sent_at"] = now;

  // From here on `sent.order` is the copy that gets saved; `order` is only read, and a field set
  // on it below this line would be lost. The method stays "whatsapp" unless a delivery is recorded
  // further down.
  SentOrder sent{order, "whatsapp", ""};
  const StoreContact store = storeContact(services, session, sellerId);
  if (std::string email = textOf(order, "supplier_email"); !email.empty()) {
    emailAfterCommit(
        services, email, "Purchase order " + textOf(order, "po_number") + " from " + store.name,
        "Hello " + textOf(order, "supplier_name", "Supplier") + ",\n\n" + store.name +
            " has sent you purchase order " + textOf(order, "po_number") + " for " +
            formatCents(stockNumber(order, "total"), textOf(order, "supplier_currency", "KES")) +
            ".\nReview it and accept or decline here: " + shareLink(services, token) + "\n");
    sent.order["emailed_at"] = now;
  }
  if (auto supplier =
          services.documents.find(session, sellerId, kSuppliers, textOf(order, "supplier_id"))) {
    // A supplier linked to the sender's own account is skipped, which keeps a store's orders out
    // of its own incoming feed.
    if (std::string account = textOf(*supplier, "kovrin_account_id");
        !account.empty() && account != sellerId) {
      // Where the row conflicts with an earlier delivery, only the time is renewed, so an order
      // sent again moves up the incoming feed and is not listed twice.
      auto delivery = session.prepare(
          "INSERT INTO po_deliveries (recipient_seller_id, sender_seller_id, po_id, delivered_at) "
          "VALUES (?, ?, ?, ?) ON CONFLICT DO UPDATE SET delivered_at = excluded.delivered_at");
      delivery.bind(1, account).bind(2, sellerId).bind(3, textOf(order, "_id")).bind(4, now);
      delivery.run();
      sent.method = "network";
      sent.recipient = account;
    }
  }
  // Saved last so that the token, status, sent_at and emailed_at reach the store together.
  sent.order = services.documents.upsert(session, sellerId, kPurchaseOrders, sent.order);
  return sent;
}

// Reads `share_token` directly, so it needs an order that has been through sendPurchaseOrder.
// `recipient_merchant_id` appears only for a network delivery.
Json sendAnswer(const SentOrder& sent) {
  Json answer = {{"purchase_order", sent.order},
                 {"method", sent.method},
                 {"share_token", sent.order["share_token"]},
                 {"supplier_whatsapp", textOf(sent.order, "supplier_whatsapp")}};
  if (!sent.recipient.empty()) {
    answer["recipient_merchant_id"] = sent.recipient;
  }
  return answer;
}

namespace {

// The order together with the store that owns it. The seller id comes from the link row because a
// public caller has no seller of its own.
struct SharedOrder {
  std::string sellerId;
  Json order;
};

// The order a share token opens. Only the token's hash is stored, so the lookup never
// compares secrets; short or unknown tokens are all the same 404.
SharedOrder sharedOrder(Services& services, Session& session, const std::string& token) {
  if (token.size() < 32) {
    throw notFound("Purchase order not found or the link has expired.");
  }
  auto statement =
      session.prepare("SELECT seller_id, po_id FROM po_share_links WHERE token_hash = ?");
  statement.bind(1, sha256Hex(token));
  std::optional<std::pair<std::string, std::string>> link;
  if (statement.step()) {
    link = {statement.text(0), statement.text(1)};
  }
  // Both ids are held as strings in `link` by now, so the statement can be released before the
  // document lookup uses the same session.
  statement.reset();
  std::optional<Json> order;
  if (link) {
    order = services.documents.find(session, link->first, kPurchaseOrders, link->second);
  }
  // The order must still carry this very token, so a link row alone opens nothing. `order` is set
  // only when `link` is, which is why `link->first` below has a value.
  if (!order || textOf(*order, "share_token") != token) {
    throw notFound("Purchase order not found or the link has expired.");
  }
  return {link->first, *order};
}

// Needs the session because the buyer's contact details are looked up now, not taken from the
// order as it was when sent.
Json publicAnswer(Services& services, Session& session, const SharedOrder& shared) {
  const StoreContact buyer = storeContact(services, session, shared.sellerId);
  return {{"purchase_order", supplierView(shared.order)},
          {"buyer_name", buyer.name},
          {"buyer_email", buyer.email},
          {"buyer_phone", buyer.phone},
          {"buyer_logo_url", buyer.logoUrl}};
}

// The supplier's answer on the share page; only an order awaiting approval takes one.
Json answerAsSupplier(Services& services, const std::string& token, bool accept,
                      const std::string& reason) {
  // Lookup, status check and update share one write, so a second answer finds the status already
  // changed and gets the 409.
  return services.db.write([&](Session& session) {
    SharedOrder shared = sharedOrder(services, session, token);
    if (textOf(shared.order, "status") != "pending_supplier_approval") {
      throw HttpError(409, "This purchase order has already been actioned", "already_actioned");
    }
    const std::string now = isoTime(services.clock.now());
    shared.order["status"] = accept ? "supplier_accepted" : "supplier_declined";
    // Just one of the two times is set: declining writes "declined_at" and leaves "accepted_at"
    // alone.
    shared.order[accept ? "accepted_at" : "declined_at"] = now;
    if (!accept) {
      shared.order["decline_reason"] = reason;
    }
    shared.order =
        services.documents.upsert(session, shared.sellerId, kPurchaseOrders, shared.order);
    const StoreContact buyer = storeContact(services, session, shared.sellerId);
    // Without a buyer address no mail is made, but the answer is stored all the same.
    if (!buyer.email.empty()) {
      emailAfterCommit(services, buyer.email,
                       textOf(shared.order, "supplier_name", "Your supplier") +
                           (accept ? " accepted " : " declined ") +
                           textOf(shared.order, "po_number"),
                       "Purchase order " + textOf(shared.order, "po_number") + " was " +
                           (accept ? "accepted" : "declined") + " by " +
                           textOf(shared.order, "supplier_name", "the supplier") + "." +
                           (reason.empty() ? "" : "\nReason: " + reason) + "\n");
    }
    return publicAnswer(services, session, shared);
  });
}

}  // namespace

// Accept and decline differ only in the flag and reason they pass to answerAsSupplier.
void registerSupplierLinkRoutes(Api& api, Services& services) {
  // The supplier's page: no sign-in, the token is the key.
  api.get("/purchase-orders/share/{token}", Access::publicRoute(),
          [&services](RequestContext& context) {
            return Answer(services.db.read([&](Session& session) {
              return publicAnswer(services, session,
                                  sharedOrder(services, session, context.param("token")));
            }));
          });
  api.post("/purchase-orders/share/{token}/accept", Access::publicRoute(),
           [&services](RequestContext& context) {
             return Answer(answerAsSupplier(services, context.param("token"), true, ""));
           });
  api.post("/purchase-orders/share/{token}/decline", Access::publicRoute(),
           [&services](RequestContext& context) {
             // Trimmed before it is measured, so surrounding blanks do not count towards the
             // limit. A missing reason becomes an empty string, which is stored as it is and
             // leaves the "Reason:" line out of the mail.
             std::string reason = trim(textField(context.body(), "reason").value_or(""));
             if (reason.size() > 1000) {
               throw badRequest("reason must be at most 1000 characters (got " +
                                std::to_string(reason.size()) + ")");
             }
             return Answer(answerAsSupplier(services, context.param("token"), false, reason));
           });

  // Orders other stores on this server sent to the caller as their supplier.
  api.get("/purchase-orders/incoming", Access::needs("manage_inventory"),
          [&services](RequestContext& context) {
            const Paging paging = pagingFrom(context, 50);
            return Answer(services.db.read([&](Session& session) {
              auto statement = session.prepare(
                  "SELECT sender_seller_id, po_id FROM po_deliveries WHERE recipient_seller_id = ? "
                  "ORDER BY delivered_at DESC");
              statement.bind(1, context.sellerId());
              // All rows are read before the first document lookup, so the query is finished when
              // other reads begin.
              std::vector<std::pair<std::string, std::string>> deliveries;
              while (statement.step()) {
                deliveries.emplace_back(statement.text(0), statement.text(1));
              }
              Json orders = Json::array();
              for (const auto& [sender, id] : deliveries) {
                auto order = services.documents.find(session, sender, kPurchaseOrders, id);
                // A delivery whose order can no longer be found is passed over, and so is not
                // counted in the total either.
                if (!order) {
                  continue;
                }
                Json view = supplierView(*order);
                const StoreContact buyer = storeContact(services, session, sender);
                view["buyer_name"] = buyer.name;
                view["buyer_email"] = buyer.email;
                view["buyer_phone"] = buyer.phone;
                // The token is added to the supplier view because the accept and decline routes
                // need it.
                view["share_token"] = textOf(*order, "share_token");
                orders.push_back(std::move(view));
              }
              const auto total = static_cast<std::int64_t>(orders.size());
              Json page = Json::array();
              // Paging is done here, after missing orders are dropped: with 120 orders, offset 50
              // and limit 50, entries 50 to 99 are returned with a total of 120. An offset past
              // the end gives an empty page.
              for (std::size_t i = static_cast<std::size_t>(paging.offset());
                   i < orders.size() && page.size() < static_cast<std::size_t>(paging.limit); ++i) {
                page.push_back(orders[i]);
              }
              return pageAnswer(page, total, paging, "purchase_orders");
            }));
          });
}

}  // namespace kovrin::backend::catalogue
