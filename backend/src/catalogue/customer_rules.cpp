/*
 * Turns a request body into the customer record to store, and holds the format checks it relies
 * on. normaliseCustomer lays the body over the existing record, then checks and tidies the
 * combined result, so on an update most stored fields pass through the same rules again. Keys it
 * has no rule for are kept as sent, except the ones reserved for the server. It neither reads nor
 * writes the database; checking that an email is free is left to the caller.
 */
#include "catalogue/customer_rules.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "catalogue/json_fields.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

// Keys dropped from a body without an error. "customer" and "buyer" are here because
// customerAnswer adds them: a client that sends an answer back would otherwise store the record
// inside itself.
const std::set<std::string> kServerFields = {
    "_id",           "created_at",  "updated_at",    "deleted_at",     "seller_id",
    "total_orders",  "total_spent", "store_credit",  "email_verified", "phone_verified",
    "last_login_at", "timeline",    "last_order_at", "erased_at",      "customer",
    "buyer"};
// Fields that must be text and are trimmed. A new text field needs an entry here to get the same
// treatment.
const char* kTextFields[] = {"first_name", "last_name",    "name",   "phone",
                             "locale",     "currency",     "gender", "notes",
                             "status",     "loyalty_tier", "source", "default_address"};
const char* kAddressFields[] = {"full_name",      "label",   "address_line_1",
                                "address_line_2", "city",    "state",
                                "postal_code",    "country", "phone"};

// Returns a new array and leaves the input alone. Errors carry the path of the item, so a bad
// entry can be found in a long list.
Json checkAddresses(const Json& addresses) {
  Json checked = Json::array();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string path = itemPath("addresses", i);
    const Json& address = addresses[i];
    if (!address.is_object()) {
      throw badRequest(path + " must be an object (got " + shownValue(address) + ")");
    }
    // Starting from a copy keeps address keys that are not in the list above.
    Json out = address;
    // An id that is already there is kept, so an address stays the same one across updates; a
    // missing or empty id gets a new one.
    std::string id = textField(address, "_id", path).value_or("");
    out["_id"] = id.empty() ? newObjectId() : id;
    for (const char* field : kAddressFields) {
      if (auto text = textField(address, field, path)) {
        out[field] = trim(*text);
      }
    }
    out["is_default"] = boolField(address, "is_default", path).value_or(false);
    checked.push_back(std::move(out));
  }
  return checked;
}

}  // namespace

bool isKraPin(const std::string& pin) {
  // The length is tested first, which makes the indexes below valid. In P051234567X, index 0 is
  // the letter P, 1 to 9 are the digits and 10 is the closing X.
  if (pin.size() != 11 || (pin[0] != 'A' && pin[0] != 'P') ||
      !std::isupper(static_cast<unsigned char>(pin[10]))) {
    return false;
  }
  return std::all_of(pin.begin() + 1, pin.begin() + 10,
                     [](unsigned char c) { return std::isdigit(c); });
}

bool isEmailAddress(const std::string& email) {
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos ||
      email.size() > 254) {
    return false;
  }
  const std::string domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < domain.size() &&
         std::none_of(email.begin(), email.end(),
                      [](unsigned char c) { return std::isspace(c) || c < 0x20; });
}

Json normaliseCustomer(const Json& body, const std::optional<Json>& existing,
                       const std::string& now) {
  Json customer = existing ? *existing : Json::object();
  // Each key replaces the stored value as a whole. A body with "addresses" or "customer_tags"
  // therefore replaces the full list instead of adding to it.
  for (const auto& [key, value] : body.items()) {
    if (!kServerFields.count(key)) {
      customer[key] = value;
    }
  }

  // An update that does not mention the email skips this check, so a stored record without a valid
  // address can still be changed.
  if (!existing || body.contains("email")) {
    const std::string email = lowerCase(requiredText(customer, "email"));
    if (!isEmailAddress(email)) {
      throw badRequest("email must be an e-mail address (got \"" + email + "\")");
    }
    customer["email"] = email;
  }
  for (const char* field : kTextFields) {
    if (auto text = textField(customer, field)) {
      customer[field] = trim(*text);
    }
  }
  if (auto pin = textField(customer, "kra_pin")) {
    const std::string upper = upperCase(trim(*pin));
    // An empty PIN is accepted, which lets a client clear it. Upper-casing comes first, so a PIN
    // typed in small letters passes.
    if (!upper.empty() && !isKraPin(upper)) {
      throw badRequest("kra_pin looks wrong - expected e.g. P051234567X (got \"" + *pin + "\")");
    }
    customer["kra_pin"] = upper;
  }
  for (const char* field : {"marketing_opt_in", "tax_exempt"}) {
    // Called for the type check alone; the value stays in the record as sent.
    boolField(customer, field);
  }
  numberField(customer, "loyalty_points");
  if (auto tags = textListField(customer, "customer_tags")) {
    Json clean = Json::array();
    std::set<std::string> seen;
    for (const auto& tag : *tags) {
      const std::string trimmed = trim(tag);
      // Repeats are found without regard to case and the first spelling wins: " VIP", "vip", ""
      // becomes just "VIP".
      if (!trimmed.empty() && seen.insert(lowerCase(trimmed)).second) {
        clean.push_back(trimmed);
      }
    }
    customer["customer_tags"] = clean;
  }
  if (const Json* addresses = arrayField(customer, "addresses")) {
    customer["addresses"] = checkAddresses(*addresses);
  }
  if (const Json* consent = objectField(customer, "marketing_consent")) {
    Json checked = *consent;
    // The earlier consent comes from existing, because customer already holds the body's version
    // by now.
    const Json before =
        existing ? existing->value("marketing_consent", Json::object()) : Json::object();
    for (const char* channel : {"email", "sms"}) {
      auto on = boolField(*consent, channel, "marketing_consent");
      if (!on) {
        continue;
      }
      const std::string stamp = std::string(channel) + "_opted_in_at";
      const bool wasOn = before.is_object() && before.value(channel, false) == true;
      // A time is stamped only when a channel goes from off to on and the body brings no time of
      // its own. With email false before and true now, email_opted_in_at becomes now; an update
      // that leaves consent out finds it already on and stamps nothing.
      if (*on && !wasOn && textOf(*consent, stamp).empty()) {
        checked[stamp] = now;
      }
    }
    textField(*consent, "source", "marketing_consent");
    // Assigned last, because consent refers to the value inside customer that this line replaces.
    customer["marketing_consent"] = checked;
  }
  objectField(customer, "metafields");
  return customer;
}

}  // namespace kovrin::backend::catalogue
