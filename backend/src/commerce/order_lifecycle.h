#pragma once

#include <optional>
#include <string>

#include "app/services.h"
#include "catalogue/product_record.h"
#include "commerce/sales.h"
#include "commerce/seller_settings.h"

namespace kovrin::backend {

struct RecordOptions {
  OrderSource source = OrderSource::Manual;
  bool keepId = false;
  // False for a till checkout awaiting its M-Pesa or card payment: the goods stay on the
  // shelf until the payment is confirmed (markOrderPaid takes them then), so a prompt
  // that fails and a sale paid in cash instead do not take the stock twice.
  bool takeStock = true;
  // The seller's settings and default location when the caller has looked them up in this
  // transaction already (a push of many sales reads them once); looked up here when null.
  const SellerSettings* seller = nullptr;
  const catalogue::LocationRef* defaultLocation = nullptr;
};

// recordOrder with the choices above.
Json recordOrderWith(Services& services, Session& session, const std::string& sellerId, Json order,
                     const RecordOptions& options);

// The seller's live order by `_id`, or by the `client_uuid` of a sale made offline.
std::optional<Json> findOrder(Services& services, Session& session, const std::string& sellerId,
                              const std::string& idOrClientUuid);

// Marks the order paid with the given payment fields (method, mpesa_receipt, ...), takes
// its stock when it holds none yet and queues it for eTIMS. Returns the stored order.
// 409 when it is paid already or cancelled.
Json markOrderPaid(Services& services, Session& session, const std::string& sellerId,
                   const Json& order, const Json& payment, const std::string& actor);

bool isCancelled(const Json& order);
std::string paymentStatusOf(const Json& order);
// "Point of Sale", "Manual" or "Online Store", as the order screens label the channel.
std::string channelLabel(const Json& order);
// A timeline entry as the order detail screen reads it.
Json timelineEvent(const std::string& status, const std::string& message, const std::string& at,
                   const std::string& actor = {});
// The order's timeline with one more entry, for a patch.
Json appendTimeline(const Json& order, const Json& event);

}  // namespace kovrin::backend
