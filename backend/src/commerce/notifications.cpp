/*
 * Holds the fixed catalogue of events a seller can be told about and decides whether one of them
 * becomes an inbox document. addNotification looks the event up in the catalogue, reads the
 * seller's saved preferences and asks inboxEnabled; if the answer is yes, it inserts an unread
 * `notifications` document in the caller's session. notificationEventCatalogue gives the same list
 * to the preferences screen, so the choices shown there and the ids checked here come from one
 * place.
 */
#include "commerce/notifications.h"

#include <vector>

namespace kovrin::backend {
namespace {

// One row of the catalogue. `id` is the key used in event_channels and in NewNotification::event,
// so changing it would orphan saved overrides; `critical` makes the inbox ignore the seller's
// settings.
struct EventInfo {
  const char* id;
  const char* group;
  const char* label;
  const char* description;
  std::vector<std::string> channels;
  bool critical;
};

// Built on the first call and kept until the program ends, which is what lets findEvent hand out
// pointers into it.
const std::vector<EventInfo>& events() {
  static const std::vector<EventInfo> kEvents = {
      {"new_order",
       "orders",
       "New order",
       "An order arrives from any channel.",
       {"inbox", "push", "whatsapp"},
       false},
      {"offline_sale_synced",
       "orders",
       "Offline sales synced",
       "Sales made at the till without a connection reached the server.",
       {"inbox"},
       false},
      {"order_cancelled", "orders", "Order cancelled", "An order was cancelled.", {"inbox"}, false},
      {"payment_received",
       "payments",
       "Payment received",
       "An M-Pesa prompt or card payment was confirmed.",
       {"inbox", "push"},
       false},
      {"payment_failed",
       "payments",
       "Payment failed",
       "An M-Pesa prompt or card payment did not go through.",
       {"inbox", "push"},
       true},
      {"etims_failed",
       "system",
       "eTIMS receipt failed",
       "KRA could not fiscalise a paid sale.",
       {"inbox", "push", "email"},
       true},
      {"invoice_paid",
       "payments",
       "Invoice paid",
       "A customer paid an invoice.",
       {"inbox", "email"},
       false},
  };
  return kEvents;
}

const EventInfo* findEvent(const std::string& id) {
  for (const auto& event : events()) {
    if (id == event.id) {
      return &event;
    }
  }
  return nullptr;
}

// The inbox channel of an event: the seller's override, else their default for the
// channel, else the catalogue's default.
bool inboxEnabled(const Json& preferences, const EventInfo& event) {
  if (event.critical) {
    return true;
  }
  const Json overrides = preferences.value("event_channels", Json::object());
  // An override counts only if it holds a boolean for the inbox. With {"new_order": {"push":
  // false}} and defaults {"inbox": false}, the override says nothing about the inbox, so the
  // default decides and the result is false.
  if (overrides.is_object() && overrides.contains(event.id) && overrides[event.id].is_object() &&
      overrides[event.id].value("inbox", Json()).is_boolean()) {
    return overrides[event.id]["inbox"].get<bool>();
  }
  const Json defaults = preferences.value("defaults", Json::object());
  if (defaults.is_object() && defaults.value("inbox", Json()).is_boolean()) {
    return defaults["inbox"].get<bool>();
  }
  for (const auto& channel : event.channels) {
    if (channel == "inbox") {
      return true;
    }
  }
  return false;
}

}  // namespace

void addNotification(Services& services, Session& session, const std::string& sellerId,
                     const NewNotification& notification) {
  // An event that is not in the catalogue skips the preference check and is always added.
  if (const EventInfo* event = findEvent(notification.event)) {
    auto preferences =
        services.documents.find(session, sellerId, "notification_preferences", "preferences");
    // Without a saved preferences document there is nothing to ask, and the notification is added.
    if (preferences && !inboxEnabled(*preferences, *event)) {
      return;
    }
  }
  Json document = {{"type", notification.type},
                   {"event", notification.event},
                   {"title", notification.title},
                   {"body", notification.body},
                   {"priority", notification.priority},
                   {"is_read", false},
                   {"read_at", nullptr},
                   {"is_whatsapp", false}};
  // The order and the link are left out when empty, so a reader must expect either key to be
  // missing.
  if (!notification.orderId.empty()) {
    document["order_id"] = notification.orderId;
  }
  if (!notification.actionUrl.empty()) {
    document["action_url"] = notification.actionUrl;
  }
  services.documents.insert(session, sellerId, "notifications", document);
}

Json notificationEventCatalogue() {
  Json list = Json::array();
  for (const auto& event : events()) {
    // Label and description are objects keyed by language, with "en" as the only entry.
    list.push_back({{"id", event.id},
                    {"group", event.group},
                    {"label", {{"en", event.label}}},
                    {"description", {{"en", event.description}}},
                    {"default_channels", event.channels},
                    {"critical", event.critical}});
  }
  return list;
}

}  // namespace kovrin::backend
