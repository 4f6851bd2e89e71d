/*
 * Turns the body of a store profile edit into the object of fields to store, or refuses it with an
 * HttpError. profileEdit sorts the keys: those of the record itself are skipped, those set by
 * other routes and unknown ones are refused, and the rest go through the check that profileFields
 * holds for them. A check returns the value to store, which may be trimmed or rewritten, so the
 * result counts and not the body. Nothing is written here; the session serves only the query in
 * freeSlug, which runs after the whole body has passed.
 */
#include "auth/profile_edit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <regex>

#include "auth/account_setup.h"
#include "auth/account_store.h"
#include "auth/fields.h"
#include "auth/passwords.h"
#include "http/http_error.h"

namespace kovrin::backend::auth {
namespace {

// Carried by the record itself: identity, sign-in e-mail, stamps and proofs. A screen that
// sends the record back unchanged loses nothing, so these are left out, not refused.
constexpr std::array kRecordFields = {
    "_id",       "email",          "password",   "password_hash", "current_password",
    "verified",  "email_verified", "created_at", "updated_at",    "deleted_at",
    "seller_id", "store_id",       "seller"};

// Fields of the record that their own routes set, and where. The payout destination sits
// behind a password check there; fees and card readiness follow the payout method.
const std::map<std::string, std::string>& ownedElsewhere() {
  // Built on the first call and shared afterwards. The second text completes a sentence in
  // profileEdit, such as "plan is set through the store's subscription, not the store profile", so
  // it must read well there.
  static const std::map<std::string, std::string> kOwners = {
      {"payout_method", "PUT /sellers/me/payout-settings"},
      {"mpesa_type", "PUT /sellers/me/payout-settings"},
      {"mpesa_phone", "PUT /sellers/me/payout-settings"},
      {"paybill_account_ref", "PUT /sellers/me/payout-settings"},
      {"bank_details", "PUT /sellers/me/payout-settings"},
      {"pass_fees_to_buyer", "PUT /sellers/me/payout-settings"},
      {"manual_payments", "PUT /sellers/me/payout-settings"},
      {"split_payments", "saving a payout method (PUT /sellers/me/payout-settings)"},
      {"transaction_fee_rates", "the payment provider"},
      {"kyc_status", "POST /sellers/me/kyc/submit"},
      {"kyc", "POST /sellers/me/kyc/submit"},
      {"plan", "the store's subscription"},
      {"custom_domains", "the /sellers/me/domains routes"},
      {"domains", "the /sellers/me/domains routes"},
      {"role", "the staff settings"},
      {"permissions", "the staff settings"},
  };
  return kOwners;
}

constexpr std::array kCurrencies = {"KES", "USD", "EUR", "GBP", "NGN", "ZAR",
                                    "AED", "SAR", "INR", "UGX", "TZS", "GHS"};
constexpr std::array kSocialKinds = {"website",  "lumbra", "instagram", "twitter",
                                     "facebook", "tiktok", "youtube"};
// Also bounds the values given to choice and storeAddress, not only names.
constexpr std::size_t kMaxNameLength = 200;
constexpr std::size_t kMaxTextLength = 5000;

std::string upper(std::string text) {
  // The parameter is unsigned char because std::toupper is undefined for negative values, which
  // plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// For refusals that need one text only. Checks with a separate screen message, error code or
// detail throw HttpError themselves. As this never returns, code after a call can rely on the
// tested condition.
[[noreturn]] void refuse(const std::string& error) {
  throw badRequest(error);
}

// Quotes a refused value as JSON, so that text, numbers and null can be told apart in the message.
// Beyond 60 bytes it keeps 57 and adds three dots, which makes 60 again.
std::string shown(const Json& value) {
  std::string text = value.dump();
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// Text of at most `limit` characters, trimmed; null clears the field.
Json boundedText(const std::string& field, const Json& value, std::size_t limit) {
  if (value.is_null()) {
    return value;
  }
  if (!value.is_string()) {
    refuse(field + " must be text (got " + shown(value) + ")");
  }
  // Trimmed before it is measured, so blanks around the text don't count against the limit. Text
  // of blanks alone becomes "" and passes; a field that may not be empty has to test for that
  // itself, as storeName and storeAddress do.
  const std::string text = trim(value.get<std::string>());
  if (characterCount(text) > limit) {
    refuse(field + " must be at most " + std::to_string(limit) + " characters (got " +
           std::to_string(characterCount(text)) + ")");
  }
  return text;
}

// Null is refused here, unlike in boundedText: a switch can be turned off but not cleared.
Json flag(const std::string& field, const Json& value) {
  if (!value.is_boolean()) {
    refuse(field + " must be true or false (got " + shown(value) + ")");
  }
  return value;
}

// N is deduced from the list, so lists of different lengths share this one check. Null clears the
// field, but "" is refused, since it is in none of the lists passed here.
template <std::size_t N>
Json choice(const std::string& field, const Json& value, const std::array<const char*, N>& choices,
            const std::string& message) {
  if (value.is_null()) {
    return value;
  }
  const std::string text = boundedText(field, value, kMaxNameLength);
  if (!isOneOf(choices, text)) {
    throw HttpError(400, message + " (" + field + ": \"" + text + "\")", "bad_request",
                    field + ": \"" + text + "\" is not a choice");
  }
  return text;
}

Json image(const std::string& field, const Json& value) {
  if (value.is_null()) {
    return value;
  }
  // The url may be missing, but if present it must be text, so {"url": null} is refused; null in
  // place of the whole object is what clears the image. Other members are kept as sent.
  if (!value.is_object() || (value.contains("url") && !value["url"].is_string())) {
    refuse(field + " must be an image object with a url, or null (got " + shown(value) + ")");
  }
  return value;
}

// Tests the outer type only and returns the contents as they came. socialLinks, taxSetting and
// checkoutSetting call it for the refusal alone, after dealing with null, and then check the
// members themselves.
Json object(const std::string& field, const Json& value) {
  if (!value.is_null() && !value.is_object()) {
    refuse(field + " must be an object (got " + shown(value) + ")");
  }
  return value;
}

Json storeName(const std::string& field, const Json& value) {
  Json name = boundedText(field, value, kMaxNameLength);
  // boundedText lets null and "" through, so both are caught here, as is a name made of blanks,
  // which has been trimmed to "" by now.
  if (!name.is_string() || name.get<std::string>().empty()) {
    throw HttpError(400, "Store name is required", "bad_request", field + " is required");
  }
  return name;
}

Json businessEmail(const std::string& field, const Json& value) {
  Json text = boundedText(field, value, 254);
  if (!text.is_string()) {
    return text;
  }
  const std::string email = normalizeEmail(text.get<std::string>());
  // The normalized form is what gets tested and stored. An empty address is let through, so the
  // contact address can be blanked.
  if (!email.empty() && !looksLikeEmail(email)) {
    throw HttpError(400, "Enter a valid email address", "invalid_email",
                    field + ": \"" + email + "\" is not an email address");
  }
  return email;
}

Json kraPin(const std::string& field, const Json& value) {
  Json text = boundedText(field, value, 20);
  if (!text.is_string()) {
    return text;
  }
  // Raised to upper case before the match, so "a123456789b" is stored as "A123456789B".
  // regex_match must cover the whole text: 1 letter, 9 digits and 1 letter make the 11 characters
  // that the message names.
  const std::string pin = upper(text.get<std::string>());
  static const std::regex kPattern("[AP][0-9]{9}[A-Z]");
  if (!pin.empty() && !std::regex_match(pin, kPattern)) {
    throw HttpError(400, "Invalid KRA PIN", "invalid_kra_pin",
                    field + ": \"" + pin +
                        "\" is not 11 characters starting with A or P, 9 digits and a letter");
  }
  return pin;
}

Json orderAffix(const std::string& field, const Json& value) {
  // Tested ahead of boundedText so that text that is too long gets the settings screen's message.
  // Both trim and use the limit 10, so the call below is left with null, values that aren't text,
  // and text that fits.
  if (value.is_string() && characterCount(trim(value.get<std::string>())) > 10) {
    throw HttpError(400, "The order ID prefix and suffix can have at most 10 characters",
                    "bad_request",
                    field + ": \"" + trim(value.get<std::string>()) + "\" is too long");
  }
  return boundedText(field, value, 10);
}

// An IANA zone name such as "Africa/Nairobi", or "UTC".
Json timezone(const std::string& field, const Json& value) {
  Json text = boundedText(field, value, 64);
  // Checks the form of the name, not whether such a zone exists. The group may repeat, so
  // "America/Argentina/Buenos_Aires" passes, while "Nairobi" fails for want of a slash. Null
  // clears the field; "" doesn't match and is refused.
  static const std::regex kZone("UTC|[A-Za-z]+(/[A-Za-z0-9_+-]+)+");
  if (text.is_string() && !std::regex_match(text.get<std::string>(), kZone)) {
    refuse(field + " must be a time zone name such as Africa/Nairobi (got \"" +
           text.get<std::string>() + "\")");
  }
  return text;
}

// Each link kind once, as http(s) addresses: the storefront turns them into links.
Json socialLinks(const std::string& field, const Json& value) {
  if (value.is_null()) {
    return value;
  }
  object(field, value);
  // Built afresh from the checked links, so it holds only the kinds that were sent.
  Json links = Json::object();
  for (const auto& [kind, link] : value.items()) {
    const std::string path = field + "." + kind;
    if (!isOneOf(kSocialKinds, kind)) {
      refuse(path +
             " is not a social link kind (website, lumbra, instagram, twitter, facebook, "
             "tiktok, youtube)");
    }
    Json text = boundedText(path, link, 500);
    // A null link and an empty one are both stored as "", so a stored link is text in either case.
    const std::string address = text.is_string() ? text.get<std::string>() : "";
    // The scheme may be in either case, and no white space may follow it within the address.
    static const std::regex kWebAddress("https?://[^\\s]+", std::regex::icase);
    if (!address.empty() && !std::regex_match(address, kWebAddress)) {
      refuse(path + " must start with https:// or http:// (got \"" + address + "\")");
    }
    links[kind] = address;
  }
  return links;
}

// The store's VAT setting: { enabled, rate (percent, 0 to 100), name, prices_include }.
Json taxSetting(const std::string& field, const Json& value) {
  if (value.is_null()) {
    return value;
  }
  object(field, value);
  Json tax = Json::object();
  for (const auto& [key, part] : value.items()) {
    const std::string path = field + "." + key;
    if (key == "enabled" || key == "prices_include") {
      tax[key] = flag(path, part);
    } else if (key == "rate") {
      // The type test comes first because get<double> throws on a value that isn't a number.
      // isfinite is needed for NaN, which would slip past both range tests, as its comparisons are
      // false. Both 0 and 100 are accepted.
      if (!part.is_number() || !std::isfinite(part.get<double>()) || part.get<double>() < 0 ||
          part.get<double>() > 100) {
        refuse(path + " must be a percentage from 0 to 100 (got " + shown(part) + ")");
      }
      tax[key] = part;
    } else if (key == "name") {
      tax[key] = boundedText(path, part, 40);
    } else {
      // An unknown key is refused rather than dropped, so a misspelt part doesn't look saved.
      refuse(path + " is not part of the tax setting (enabled, rate, name, prices_include)");
    }
  }
  return tax;
}

// The storefront checkout's choices.
Json checkoutSetting(const std::string& field, const Json& value) {
  if (value.is_null()) {
    return value;
  }
  object(field, value);
  static const std::map<std::string, std::vector<std::string>> kChoices = {
      {"contact_method", {"phone", "email", "both"}},
      {"company_field", {"hidden", "optional", "required"}},
      {"address_line2_field", {"hidden", "optional"}},
      {"phone_field", {"hidden", "optional", "required"}},
      {"marketing_consent", {"disabled", "opt_in", "pre_selected"}},
  };
  Json checkout = Json::object();
  for (const auto& [key, part] : value.items()) {
    const std::string path = field + "." + key;
    if (auto choices = kChoices.find(key); choices != kChoices.end()) {
      const auto& allowed = choices->second;
      // Compared as sent, without trimming, so "phone " with a blank at the end is refused.
      // is_string must come first, since get<std::string> throws on other types.
      if (!part.is_string() ||
          std::find(allowed.begin(), allowed.end(), part.get<std::string>()) == allowed.end()) {
        refuse(path + " is not one of its choices (got " + shown(part) + ")");
      }
      checkout[key] = part;
    } else if (key == "require_full_name" || key == "tipping_enabled") {
      checkout[key] = flag(path, part);
    } else if (key == "tipping_options") {
      if (!part.is_array()) {
        refuse(path + " must be a list of whole percentages (got " + shown(part) + ")");
      }
      for (std::size_t i = 0; i < part.size(); ++i) {
        const Json& option = part[i];
        // Only JSON integers count: 10 passes, 10.0 is refused as a floating-point number. An
        // empty list passes, as there is no entry to test.
        if (!option.is_number_integer() || option.get<std::int64_t>() < 0 ||
            option.get<std::int64_t>() > 100) {
          refuse(path + "[" + std::to_string(i) +
                 "] must be a whole percentage from 0 to 100 (got " + shown(option) + ")");
        }
      }
      checkout[key] = part;
    } else {
      refuse(path + " is not a checkout setting");
    }
  }
  return checkout;
}

// The store's address word; it can be changed, not removed.
Json storeAddress(const std::string& field, const Json& value) {
  // Only makes sure that there is a text. Turning it into a slug and looking for another store
  // that has it needs the session, which a FieldCheck doesn't get, so profileEdit leaves that to
  // freeSlug.
  Json word = boundedText(field, value, kMaxNameLength);
  if (!word.is_string() || word.get<std::string>().empty()) {
    refuse(field + " must be a non-empty text (got " + shown(value) + ")");
  }
  return word;
}

using FieldCheck = std::function<Json(const std::string& field, const Json& value)>;

// This and name fix the limit, so that boundedText fits the two-argument form of FieldCheck.
Json text(const std::string& field, const Json& value) {
  return boundedText(field, value, kMaxTextLength);
}
Json name(const std::string& field, const Json& value) {
  return boundedText(field, value, kMaxNameLength);
}

// The profile's own fields, as the settings screens write them, each with its check.
const std::map<std::string, FieldCheck>& profileFields() {
  // A key listed here becomes editable through the profile. The lambdas supply what FieldCheck has
  // no room for, the list of choices and the screen's message.
  static const std::map<std::string, FieldCheck> kFields = {
      {"store_name", storeName},
      {"business_email", businessEmail},
      {"phone", name},
      {"description", text},
      {"logo", image},
      {"banner", image},
      {"currency",
       [](const std::string& field, const Json& value) {
         return choice(field, value, kCurrencies, "Choose a supported currency");
       }},
      {"unit_system",
       [](const std::string& field, const Json& value) {
         return choice(field, value, std::array{"metric", "imperial"}, "Choose a unit system");
       }},
      {"weight_unit",
       [](const std::string& field, const Json& value) {
         return choice(field, value, std::array{"kg", "g", "lb", "oz"}, "Choose a weight unit");
       }},
      {"timezone", timezone},
      {"order_prefix", orderAffix},
      {"order_suffix", orderAffix},
      {"tax_id", kraPin},
      {"auto_fulfillment",
       [](const std::string& field, const Json& value) {
         return choice(field, value, std::array{"all", "gift_cards", "none"},
                       "Choose what is fulfilled automatically");
       }},
      {"auto_archive_orders", flag},
      {"tagline", text},
      {"social_links", socialLinks},
      {"whatsapp_number", name},
      {"whatsapp_message", text},
      {"marketplace_enabled", flag},
      {"first_name", name},
      {"last_name", name},
      {"avatar", image},
      {"tax", taxSetting},
      {"checkout", checkoutSetting},
      {"customer_config", object},
      {"preferences", object},
      {"shipping", object},
      {"policies", object},
      {"slug", storeAddress},
  };
  return kFields;
}

// The storefront address word, free among all stores.
std::string freeSlug(Session& session, const std::string& sellerId, const std::string& wanted) {
  // The lookup uses the slug form, which is also what gets stored; comparing the text as typed
  // could miss a store that has the same slug.
  const std::string slug = slugFrom(wanted);
  // Deleted sellers don't hold on to their slug, and the store's own row is left out, so sending
  // back an unchanged slug is no conflict. One row is enough to refuse.
  auto row = session.prepare(
      "SELECT seller_id FROM documents WHERE collection = 'sellers' AND deleted = 0 "
      "AND json_extract(body, '$.slug') = ? AND seller_id <> ? LIMIT 1");
  row.bind(1, slug).bind(2, sellerId);
  if (row.step()) {
    throw HttpError(409, "That store address is already taken", "slug_taken",
                    "slug: \"" + slug + "\"");
  }
  return slug;
}

}  // namespace

Json profileEdit(Session& session, const std::string& sellerId, const Json& body) {
  if (!body.is_object()) {
    refuse("The store profile must be an object");
  }
  // Collected apart from the body, so a refusal halfway leaves nothing half applied. A body with
  // only record fields gives an empty object.
  Json fields = Json::object();
  for (const auto& [key, value] : body.items()) {
    if (isOneOf(kRecordFields, key)) {
      continue;
    }
    if (auto owner = ownedElsewhere().find(key); owner != ownedElsewhere().end()) {
      throw HttpError(400, key + " is set through " + owner->second + ", not the store profile",
                      "server_owned_field");
    }
    auto check = profileFields().find(key);
    if (check == profileFields().end()) {
      throw HttpError(400, key + " is not a field of the store profile", "unknown_field");
    }
    // The check's result is stored, not the value sent, since it may be trimmed, put in upper case
    // or rebuilt.
    fields[key] = check->second(key, value);
  }
  // Done after the loop, so the query runs only for a body that is otherwise accepted.
  // get<std::string> can't fail here, because storeAddress has refused null and other types.
  if (auto slug = fields.find("slug"); slug != fields.end()) {
    *slug = freeSlug(session, sellerId, slug->get<std::string>());
  }
  return fields;
}

}  // namespace kovrin::backend::auth
