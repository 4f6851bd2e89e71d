#pragma once

#include <string>

#include "app/services.h"
#include "http/api.h"

namespace kovrin::backend::catalogue {

// Sending purchase orders to suppliers and the supplier's side of them.

struct SentOrder {
  Json order;
  std::string method;     // "network" when delivered to the supplier's own store
  std::string recipient;  // that store's seller id
};

// Sends (or sends again) an order to its supplier: a share link made on first sending,
// an e-mail when the supplier has an address, and delivery into the supplier's own
// incoming feed when it has a store on this server. Inside Database::write().
SentOrder sendPurchaseOrder(Services& services, Session& session, const std::string& sellerId,
                            Json order);
// The answer of POST /purchase-orders/{id}/send.
Json sendAnswer(const SentOrder& sent);

// The public share routes (/purchase-orders/share/{token}...) and the incoming feed;
// registered before /purchase-orders/{id}.
void registerSupplierLinkRoutes(Api& api, Services& services);

}  // namespace kovrin::backend::catalogue
