/*
 * Serves the signed-in seller's notification inbox and the preferences that steer it. The inbox
 * routes read `notifications` documents with direct SQL and mark them read through the document
 * store, with the unread count taken in the same session as the list or the update. A saved
 * preferences document first passes through checkedPreferences, which rebuilds it from the
 * defaults, so keys it doesn't know are not stored. It is then kept under one fixed id, and
 * addNotification looks it up there when it decides whether an event reaches the inbox.
 */
#include <regex>
#include <set>

#include "commerce/commerce_routes.h"
#include "commerce/notifications.h"

namespace kovrin::backend {
namespace {

// One preferences document per seller, under this id. addNotification spells the same id out as a
// literal, so a change here alone would make it miss the saved choices.
constexpr const char* kPreferencesId = "preferences";
// The channel names channelMap accepts. Its error text lists them by hand, so a new channel has to
// be added in both places.
const std::set<std::string> kChannels = {"inbox", "push", "email", "whatsapp"};

// A notification without an is_read field counts as unread, through the coalesce to 0. unreadIds
// uses the same condition, and the two must stay alike, or marking everything read could leave a
// count above zero.
long unreadCount(Session& session, const std::string& sellerId) {
  auto statement = session.prepare(
      "SELECT COUNT(*) FROM documents WHERE seller_id = ? AND collection = 'notifications' AND "
      "deleted = 0 AND coalesce(json_extract(body, '$.is_read'), 0) = 0");
  statement.bind(1, sellerId);
  long count = 0;
  if (statement.step()) {
    count = static_cast<long>(statement.integer(0));
  }
  statement.reset();
  return count;
}

// Gathers the ids into a list first, so the caller changes documents only after this query has
// been read to its end.
std::vector<std::string> unreadIds(Session& session, const std::string& sellerId) {
  auto statement = session.prepare(
      "SELECT id FROM documents WHERE seller_id = ? AND collection = 'notifications' AND "
      "deleted = 0 AND coalesce(json_extract(body, '$.is_read'), 0) = 0");
  statement.bind(1, sellerId);
  std::vector<std::string> ids;
  while (statement.step()) {
    ids.push_back(statement.text(0));
  }
  return ids;
}

// What a seller sees before saving anything, and the base that checkedPreferences fills in. The
// two empty maps mean no choice was made, so inboxEnabled falls through to the catalogue's own
// channels.
Json defaultPreferences() {
  return {{"language", "en"},
          {"defaults", Json::object()},
          {"event_channels", Json::object()},
          {"quiet_hours",
           {{"enabled", false},
            {"start", ""},
            {"end", ""},
            {"timezone", ""},
            {"allow_critical", true}}}};
}

// Returns the map unchanged once each key is a known channel and each value a real boolean. `name`
// is the path shown in the error, so a bad entry reads like "event_channels.new_order.sms is not a
// channel". An empty map passes, and so does one that names only some channels.
Json channelMap(const Json& value, const std::string& name) {
  if (!value.is_object()) {
    throw badRequest(name + " must map channels to true or false");
  }
  for (const auto& [channel, on] : value.items()) {
    if (kChannels.count(channel) == 0) {
      throw badRequest(name + "." + channel + " is not a channel (inbox, push, email, whatsapp)");
    }
    if (!on.is_boolean()) {
      throw badRequest(name + "." + channel + " must be true or false");
    }
  }
  return value;
}

// Checks a whole preferences document as the settings screen saves it.
Json checkedPreferences(const Json& body) {
  Json preferences = defaultPreferences();
  const Json languageValue = body.value("language", Json("en"));
  // A language that is not a string becomes empty text and so fails the check below with the same
  // 400 as an unknown code. Leaving the key out gives "en".
  const std::string language = languageValue.is_string() ? languageValue.get<std::string>() : "";
  if (language != "en" && language != "ar") {
    throw badRequest("language must be \"en\" or \"ar\" (got " + languageValue.dump() + ")");
  }
  preferences["language"] = language;
  // Null is treated like a missing key here and in the sections below, so the default stays in
  // place.
  if (body.contains("defaults") && !body["defaults"].is_null()) {
    preferences["defaults"] = channelMap(body["defaults"], "defaults");
  }
  if (body.contains("event_channels") && !body["event_channels"].is_null()) {
    if (!body["event_channels"].is_object()) {
      throw badRequest("event_channels must map events to channels");
    }
    for (const auto& [event, channels] : body["event_channels"].items()) {
      // The event name is not compared with the catalogue, so settings for an unknown event are
      // stored as well; inboxEnabled only looks up the ids it is asked about.
      preferences["event_channels"][event] = channelMap(channels, "event_channels." + event);
    }
  }
  if (body.contains("quiet_hours") && !body["quiet_hours"].is_null()) {
    const Json& quiet = body["quiet_hours"];
    if (!quiet.is_object()) {
      throw badRequest("quiet_hours must be an object");
    }
    // Hours run from 00 to 23 with two digits, so "07:30" passes while "7:30" and "24:00" do not.
    // Being static, the pattern is built once and shared by later calls.
    static const std::regex kTime("^([01][0-9]|2[0-3]):[0-5][0-9]$");
    // A reference into `preferences`, so the writes below land in the result itself.
    Json& stored = preferences["quiet_hours"];
    // All three must be texts before the next loop reads start and end as strings. A missing field
    // becomes empty text.
    for (const char* field : {"start", "end", "timezone"}) {
      const Json value = quiet.value(field, Json(""));
      if (!value.is_string()) {
        throw badRequest(std::string("quiet_hours.") + field + " must be a text");
      }
      stored[field] = value;
    }
    // Empty times are allowed here, since quiet hours may be switched off. No order is required
    // between them, so 22:00 to 06:00 across midnight is accepted.
    for (const char* field : {"start", "end"}) {
      const std::string value = stored[field];
      if (!value.empty() && !std::regex_match(value, kTime)) {
        throw badRequest(std::string("quiet_hours.") + field +
                         " must be a time like 22:00 (got \"" + value + "\")");
      }
    }
    for (const char* field : {"enabled", "allow_critical"}) {
      // The fallback is the default already in `stored`, so a request without allow_critical keeps
      // it true.
      const Json value = quiet.value(field, stored[field]);
      if (!value.is_boolean()) {
        throw badRequest(std::string("quiet_hours.") + field + " must be true or false");
      }
      stored[field] = value;
    }
    // Runs last because it needs the checked values of enabled, start and end together: only quiet
    // hours that are switched on need both times.
    if (stored["enabled"] == true &&
        (stored["start"].get<std::string>().empty() || stored["end"].get<std::string>().empty())) {
      throw badRequest("Add start and end times for Do Not Disturb.");
    }
  }
  // Not part of the defaults, so the key is present in the result only when the request gave a
  // list. An empty list is kept as it is and differs from leaving the key out.
  if (body.contains("new_order_whatsapp_sources") &&
      !body["new_order_whatsapp_sources"].is_null()) {
    const Json& sources = body["new_order_whatsapp_sources"];
    static const std::set<std::string> kSources = {"online", "pos", "manual", "invoice"};
    if (!sources.is_array()) {
      throw badRequest("new_order_whatsapp_sources must be a list");
    }
    for (const auto& source : sources) {
      if (!source.is_string() || kSources.count(source.get<std::string>()) == 0) {
        throw badRequest("new_order_whatsapp_sources holds " + source.dump() +
                         "; the sources are online, pos, manual and invoice");
      }
    }
    preferences["new_order_whatsapp_sources"] = sources;
  }
  return preferences;
}

// Takes its argument by value, so the bookkeeping fields are removed from a copy and the reply has
// the same shape as defaultPreferences.
Json publicPreferences(Json preferences) {
  for (const char* field : {"_id", "created_at", "updated_at"}) {
    preferences.erase(field);
  }
  return preferences;
}

}  // namespace

void registerNotificationRoutes(Api& api, Services& services) {
  api.get("/sellers/me/notifications", Access::signedIn(),
          [&services](RequestContext& context) -> Answer {
            const int limit = context.queryInt("limit", 30, 1, 100);
            const std::string before = context.query("before").value_or("");
            const bool unreadOnly = context.query("unread").value_or("") == "true";
            return services.db.read([&](Session& session) {
              // An empty `before` switches the date condition off, which is why it is bound twice:
              // once for that test and once for the comparison. The unread filter works the same
              // way, with 0 meaning no filter. For the next page the client sends the created_at
              // of the last item it has, and the strict comparison keeps that item from coming
              // back.
              auto statement = session.prepare(
                  "SELECT body FROM documents WHERE seller_id = ? AND collection = "
                  "'notifications' AND deleted = 0 AND (? = '' OR json_extract(body, "
                  "'$.created_at') < ?) AND (? = 0 OR coalesce(json_extract(body, '$.is_read'), "
                  "0) = 0) ORDER BY json_extract(body, '$.created_at') DESC, id DESC LIMIT ?");
              statement.bind(1, context.sellerId())
                  .bind(2, before)
                  .bind(3, before)
                  .bind(4, unreadOnly ? 1 : 0)
                  .bind(5, limit);
              Json items = Json::array();
              while (statement.step()) {
                items.push_back(Json::parse(statement.text(0)));
              }
              // A full page is taken as a sign that more may follow. With a limit of 30 and
              // exactly 30 notifications left, has_more is true and the next page comes back
              // empty.
              const bool full = static_cast<int>(items.size()) == limit;
              return Json{{"items", items},
                          {"unread_count", unreadCount(session, context.sellerId())},
                          {"has_more", full}};
            });
          });

  api.get("/sellers/me/notifications/unread-count", Access::signedIn(),
          [&services](RequestContext& context) -> Answer {
            return services.db.read([&](Session& session) {
              return Json{{"unread_count", unreadCount(session, context.sellerId())}};
            });
          });

  api.post("/sellers/me/notifications/mark-read", Access::signedIn(),
           [&services](RequestContext& context) -> Answer {
             const Json& body = context.body();
             // Only the JSON value true selects everything; a text "true" or the number 1 is
             // treated as false, and then `ids` is required.
             const bool all = body.value("all", Json(false)) == Json(true);
             std::vector<std::string> ids;
             if (!all) {
               const Json list = body.value("ids", Json());
               if (!list.is_array()) {
                 throw badRequest("ids must be a list of notification ids (or all: true)");
               }
               for (const auto& id : list) {
                 if (!id.is_string()) {
                   throw badRequest("ids must be a list of notification ids");
                 }
                 ids.push_back(id.get<std::string>());
               }
             }
             return services.db.write([&](Session& session) {
               // The unread ids are looked up inside the write transaction, so the list matches
               // the documents that are about to be changed.
               if (all) {
                 ids = unreadIds(session, context.sellerId());
               }
               const std::string now = isoTime(services.clock.now());
               long modified = 0;
               for (const auto& id : ids) {
                 auto notification =
                     services.documents.find(session, context.sellerId(), "notifications", id);
                 // Unknown ids and notifications already read are passed over without an error.
                 // They are not counted either, and read_at keeps the time of the first reading:
                 // an id sent twice adds 1 to `modified`, since the second lookup finds it read.
                 if (notification && notification->value("is_read", Json(false)) != Json(true)) {
                   services.documents.patch(session, context.sellerId(), "notifications", id,
                                            {{"is_read", true}, {"read_at", now}});
                   ++modified;
                 }
               }
               // Counted after the loop and in the same session, so the number already reflects
               // the updates above.
               return Json{{"modified", modified},
                           {"unread_count", unreadCount(session, context.sellerId())}};
             });
           });

  api.get("/sellers/me/notification-preferences", Access::signedIn(),
          [&services](RequestContext& context) -> Answer {
            auto stored = services.db.read([&](Session& session) {
              return services.documents.find(session, context.sellerId(),
                                             "notification_preferences", kPreferencesId);
            });
            // A seller who never saved preferences gets the defaults; nothing is written on a
            // read.
            return stored ? publicPreferences(*stored) : defaultPreferences();
          });

  api.put("/sellers/me/notification-preferences", Access::needs("manage_settings"),
          [&services](RequestContext& context) -> Answer {
            // Checked before the write transaction opens, so a refused document never takes the
            // write path.
            Json preferences = checkedPreferences(context.body());
            // Set after the check, on the rebuilt document, so an _id in the request body has no
            // effect.
            preferences["_id"] = kPreferencesId;
            Json stored = services.db.write([&](Session& session) {
              return services.documents.upsert(session, context.sellerId(),
                                               "notification_preferences", preferences);
            });
            return publicPreferences(stored);
          });

  api.get("/sellers/me/notification-preferences/events", Access::signedIn(),
          [](RequestContext&) -> Answer {
            return Json{{"events", notificationEventCatalogue()}};
          });
}

}  // namespace kovrin::backend
