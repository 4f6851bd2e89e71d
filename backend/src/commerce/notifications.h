#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend {

// A notification for the seller's inbox (`notifications` documents).
struct NewNotification {
  std::string event;  // catalogue event id ("new_order"), decides whether the inbox gets it
  std::string type;   // "order_update", "product", "payout", ...
  std::string title;
  std::string body;
  std::string priority = "normal";  // "urgent", "high" or "normal"
  std::string orderId;
  std::string actionUrl;
};

// Adds it inside the caller's write transaction, unless the seller switched the inbox off
// for that event (critical events always reach the inbox).
void addNotification(Services& services, Session& session, const std::string& sellerId,
                     const NewNotification& notification);

// The events a seller can be notified of, as the preferences screen lists them.
Json notificationEventCatalogue();

}  // namespace kovrin::backend
