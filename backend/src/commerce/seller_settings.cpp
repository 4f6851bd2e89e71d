/*
 * Reads a seller's stored profile once and turns it into settings whose fields fall back to a
 * usable value when the profile lacks them or holds the wrong type. A seller without a stored
 * profile goes down the same path as an empty object. Time zone names are turned into minutes by a
 * separate table that needs no database.
 */
#include "commerce/seller_settings.h"

#include <map>

namespace kovrin::backend {
namespace {

// The seller profile as GET /sellers/me answers it; the auth area keeps it.
Json sellerProfile(Services& services, Session& session, const std::string& sellerId) {
  auto profile = services.documents.find(session, sellerId, "sellers", sellerId);
  return profile ? *profile : Json::object();
}

// Missing, null, non-text and empty values all give the fallback, so a field whose empty text
// means something must not be read through here.
std::string text(const Json& profile, const char* field, const std::string& fallback) {
  auto found = profile.find(field);
  return found != profile.end() && found->is_string() && !found->get<std::string>().empty()
             ? found->get<std::string>()
             : fallback;
}

}  // namespace

SellerSettings readSellerSettings(Services& services, Session& session,
                                  const std::string& sellerId) {
  const Json profile = sellerProfile(services, session, sellerId);
  SellerSettings settings;
  settings.storeName = text(profile, "store_name", "");
  // Tried in order: the business address, then the account's `email`, then empty text.
  settings.email = text(profile, "business_email", text(profile, "email", ""));
  settings.currency = text(profile, "currency", "KES");
  // An empty prefix is a choice of the seller; only an absent one falls back to "#".
  if (profile.contains("order_prefix") && profile["order_prefix"].is_string()) {
    settings.orderPrefix = profile["order_prefix"].get<std::string>();
  }
  settings.orderSuffix = text(profile, "order_suffix", "");
  settings.kraPin = text(profile, "tax_id", "");
  settings.timezone = text(profile, "timezone", "Africa/Nairobi");
  // Only a literal false turns this on-by-default setting off, and only a literal true turns split
  // payments on; null or a text leaves either at its default.
  settings.passFeesToBuyer = profile.value("pass_fees_to_buyer", Json(true)) != Json(false);
  settings.splitPayments = profile.value("split_payments", Json(false)) == Json(true);
  const Json rates = profile.value("transaction_fee_rates", Json::object());
  // Without a numeric `card` rate the struct's 0.029 stands.
  if (rates.is_object() && rates.value("card", Json()).is_number()) {
    settings.cardFeeRate = rates["card"].get<double>();
  }
  const Json payout = profile.value("payout_method", Json());
  // Absent, null, "" and {} all count as not configured; the contents of anything else are not
  // examined.
  settings.payoutConfigured = !payout.is_null() && !(payout.is_string() && payout.empty()) &&
                              !(payout.is_object() && payout.empty());
  settings.vat = vatSettingOf(profile.value("tax", Json()));
  return settings;
}

int zoneOffsetMinutes(const std::string& timezone) {
  // Minutes rather than hours, so that half-hour zones fit: Asia/Kolkata is 330, or 5 h 30 min.
  static const std::map<std::string, int> kOffsets = {
      {"Pacific/Honolulu", -600},  {"America/Anchorage", -540},  {"America/Los_Angeles", -480},
      {"America/Denver", -420},    {"America/Chicago", -360},    {"America/New_York", -300},
      {"America/Sao_Paulo", -180}, {"Atlantic/Cape_Verde", -60}, {"Europe/London", 0},
      {"Africa/Lagos", 60},        {"Africa/Johannesburg", 120}, {"Africa/Cairo", 120},
      {"Africa/Nairobi", 180},     {"Asia/Riyadh", 180},         {"Asia/Dubai", 240},
      {"Asia/Karachi", 300},       {"Asia/Kolkata", 330},        {"Asia/Dhaka", 360},
      {"Asia/Bangkok", 420},       {"Asia/Shanghai", 480},       {"Asia/Singapore", 480},
      {"Asia/Tokyo", 540},         {"Australia/Sydney", 660},    {"Pacific/Auckland", 720}};
  auto found = kOffsets.find(timezone);
  return found != kOffsets.end() ? found->second : 0;
}

}  // namespace kovrin::backend
