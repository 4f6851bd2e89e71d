/*
 * Reads and edits a store's own profile and moves the owner's sign-in e-mail to a new address. An
 * edit passes through profileEdit, which drops the fields clients may not write, checks and tidies
 * others, and returns what is then patched into the record in the same write callback. Changing
 * the e-mail takes two requests: the first sends a code to the new address, the second checks that
 * code and updates both the account and the profile.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include "auth/account_setup.h"
#include "auth/auth_context.h"
#include "auth/codes.h"
#include "auth/fields.h"
#include "auth/passwords.h"

// The store's profile (GET/PUT /sellers/me) and the owner's change of sign-in e-mail.
namespace kovrin::backend::auth {
namespace {

// Fields that only the server writes: identity, sign-in e-mail, password, proofs; and the
// copy of the record that answers carry under `seller`.
constexpr std::array kServerFields = {
    "_id",       "email",          "password",   "password_hash", "current_password",
    "verified",  "email_verified", "created_at", "updated_at",    "deleted_at",
    "seller_id", "store_id",       "seller"};

constexpr std::array kCurrencies = {"KES", "USD", "EUR", "GBP", "NGN", "ZAR",
                                    "AED", "SAR", "INR", "UGX", "TZS", "GHS"};

// Works byte by byte; the unsigned char cast keeps toupper defined for bytes above 127.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The template takes the list's length from the argument, so lists of different sizes can share
// this check. When optionalText finds no value the field is left alone; otherwise the text it
// returned is compared and written back.
template <std::size_t N>
void requireChoice(Json& fields, const std::string& field,
                   const std::array<const char*, N>& choices, const std::string& message) {
  if (auto value = optionalText(fields, field)) {
    if (!isOneOf(choices, *value)) {
      throw HttpError(400, message, "bad_request", field + ": \"" + *value + "\" is not a choice");
    }
    fields[field] = *value;
  }
}

void requireImage(const Json& fields, const std::string& field) {
  auto found = fields.find(field);
  if (found == fields.end() || found->is_null()) {
    return;
  }
  // Null passes, which lets an edit clear an image. An object without a url passes too; a url that
  // is present must be text.
  if (!found->is_object() || (found->contains("url") && !(*found)["url"].is_string())) {
    throw badRequest(field + " must be an image object with a url, or null");
  }
}

// Checks and tidies the fields of a profile edit; 400 naming the first that is wrong.
Json profileEdit(Session& session, const std::string& sellerId, const Json& body) {
  Json fields = Json::object();
  // Server fields are dropped silently instead of refused, so a client can send back the whole
  // profile it received. Dropping `seller` also keeps the copy added by withSellerKey from being
  // stored inside the record. The checks below work on this filtered copy, not on the body.
  for (const auto& [key, value] : body.items()) {
    if (!isOneOf(kServerFields, key)) {
      fields[key] = value;
    }
  }
  for (const char* text : {"first_name", "last_name", "phone", "description", "tagline"}) {
    if (auto value = optionalText(fields, text)) {
      fields[text] = *value;
    }
  }
  // Checked just when it is sent, so a partial edit may leave the store name out.
  if (fields.contains("store_name")) {
    fields["store_name"] = requiredText(fields, "store_name", "Store name is required");
  }
  // The address is normalized before it is checked and stored. An empty one skips the format
  // check, so the contact address can be cleared.
  if (auto value = optionalText(fields, "business_email")) {
    const std::string email = normalizeEmail(*value);
    if (!email.empty() && !looksLikeEmail(email)) {
      throw HttpError(400, "Enter a valid email address", "invalid_email",
                      "business_email: \"" + email + "\" is not an email address");
    }
    fields["business_email"] = email;
  }
  // Upper-casing comes before the match, so "a123456789b" is stored as "A123456789B": one letter,
  // 9 digits, one letter, 11 characters. regex_match must cover the whole text, so extra
  // characters at either end are refused. An empty value passes and clears the PIN. The pattern is
  // static because building a regex is costly, and it is built once.
  if (auto pin = optionalText(fields, "tax_id")) {
    const std::string value = upper(*pin);
    static const std::regex kraPin("[AP][0-9]{9}[A-Z]");
    if (!value.empty() && !std::regex_match(value, kraPin)) {
      throw HttpError(400, "Invalid KRA PIN", "invalid_kra_pin",
                      "tax_id: \"" + value +
                          "\" is not 11 characters starting with A or P, 9 digits and a letter");
    }
    fields["tax_id"] = value;
  }
  for (const char* part : {"order_prefix", "order_suffix"}) {
    if (auto value = optionalText(fields, part)) {
      // Each part has its own limit of 10: a prefix of 10 characters with a suffix of 10 passes,
      // while 11 in either is refused.
      if (characterCount(*value) > 10) {
        throw HttpError(400, "The order ID prefix and suffix can have at most 10 characters",
                        "bad_request", std::string(part) + ": \"" + *value + "\" is too long");
      }
      fields[part] = *value;
    }
  }
  requireChoice(fields, "currency", kCurrencies, "Choose a supported currency");
  requireChoice(fields, "unit_system", std::array{"metric", "imperial"}, "Choose a unit system");
  requireChoice(fields, "weight_unit", std::array{"kg", "g", "lb", "oz"}, "Choose a weight unit");
  requireChoice(fields, "auto_fulfillment", std::array{"all", "gift_cards", "none"},
                "Choose what is fulfilled automatically");
  // Other types are refused, not converted, so the stored value stays a real boolean when this
  // field is edited.
  if (fields.contains("auto_archive_orders") && !fields["auto_archive_orders"].is_boolean()) {
    throw badRequest("auto_archive_orders must be true or false");
  }
  for (const char* image : {"logo", "banner", "avatar"}) {
    requireImage(fields, image);
  }
  // The text is turned into its stored form first, so the comparison is between like forms. The
  // query leaves out deleted records and the caller's own, so saving a profile with its slug
  // unchanged is no conflict. It uses the session that does the patch, so check and change belong
  // to the same write callback.
  if (auto slug = optionalText(fields, "slug")) {
    const std::string wanted = slugFrom(*slug);
    auto row = session.prepare(
        "SELECT seller_id FROM documents WHERE collection = 'sellers' AND deleted = 0 "
        "AND json_extract(body, '$.slug') = ? AND seller_id <> ? LIMIT 1");
    row.bind(1, wanted).bind(2, sellerId);
    if (row.step()) {
      throw HttpError(409, "That store address is already taken", "slug_taken",
                      "slug: \"" + wanted + "\"");
    }
    fields["slug"] = wanted;
  }
  return fields;
}

Json withSellerKey(Json profile) {
  // Screens take either the record itself or its `seller` member.
  Json answer = profile;
  // `answer` must be copied before `profile` is moved from. The inner record is the plain one, so
  // `seller` doesn't gain a further `seller` inside it.
  answer["seller"] = std::move(profile);
  return answer;
}

}  // namespace

void registerSellerProfileRoutes(Api& api, const AuthContextPtr& auth) {
  api.get("/sellers/me", Access::signedIn(), [auth](RequestContext& context) -> Answer {
    return auth->services.db.read(
        [&](Session& session) { return auth->sellerProfile(session, context.sellerId()); });
  });

  api.put("/sellers/me", Access::needs("manage_settings"),
          [auth](RequestContext& context) -> Answer {
            const Json& body = context.body();
            return auth->services.db.write([&](Session& session) {
              auth->sellerProfile(session, context.sellerId());
              // A rule broken in profileEdit throws before the patch is reached, so an edit with
              // one wrong field stores none of its fields.
              const Json fields = profileEdit(session, context.sellerId(), body);
              auto updated = auth->services.documents.patch(session, context.sellerId(), "sellers",
                                                            context.sellerId(), fields);
              return withSellerKey(*updated);
            });
          });

  api.post("/sellers/me/change-email/send-code", Access::ownerOnly(),
           [auth](RequestContext& context) -> Answer {
             const std::string email = emailField(context.body(), "new_email");
             auth->services.db.write([&](Session& session) {
               const Account account = auth->callerAccount(session, context);
               // This has to come before the lookup: the caller's own address belongs to an
               // account, so it would otherwise be reported as already registered.
               if (account.email == email) {
                 throw HttpError(400, "New email must be different from your current one.",
                                 "bad_request", "new_email: " + email);
               }
               if (findAccountByEmail(session, email)) {
                 throw HttpError(409, "This email is already registered", "email_taken",
                                 "new_email: " + email);
               }
               // The code is tied to the new address, the purpose and the caller's account id. The
               // verify route must pass the same three to checkCode.
               const std::string code =
                   issueCode(session, auth->signingKey, email, CodePurpose::ChangeEmail, account.id,
                             auth->now());
               // The code goes to the new address, not the current one, so entering it shows that
               // the owner can read mail there.
               auth->sendAfterCommit(codeMessage(email, CodePurpose::ChangeEmail, code));
             });
             return Json{{"success", true}, {"message", "Verification code sent to " + email}};
           });

  api.post("/sellers/me/change-email/verify", Access::ownerOnly(),
           [auth](RequestContext& context) -> Answer {
             const std::string email = emailField(context.body(), "new_email");
             const std::string code = requiredText(
                 context.body(), "code", "Enter the verification code sent to your new email.");
             // Declared outside the write so that the answer can be built from it afterwards; it
             // stays unset when the code is refused.
             Json profile;
             const CodeCheck check = auth->services.db.write([&](Session& session) {
               const Account account = auth->callerAccount(session, context);
               // Looked up again because someone may have registered the address after the code
               // was sent.
               if (findAccountByEmail(session, email)) {
                 throw HttpError(409, "This email is already registered", "email_taken",
                                 "new_email: " + email);
               }
               const CodeCheck result =
                   checkCode(session, auth->signingKey, email, CodePurpose::ChangeEmail, code,
                             account.id, auth->now());
               if (result != CodeCheck::Accepted) {
                 // A refused code leaves the callback as an ordinary result and becomes an error
                 // outside, so the write ends normally instead of by an exception.
                 return result;
               }
               // The account and the store's profile each hold the sign-in e-mail, so both are
               // changed within this one write callback.
               setAccountEmail(session, account.id, email);
               Json current = auth->sellerProfile(session, account.sellerId);
               Json change = {{"email", email}};
               // A contact address that was the sign-in address follows it.
               const std::string contact = current.value("business_email", "");
               // `account` was read before setAccountEmail ran, so account.email is still the old
               // address here. An empty contact address is filled in, one equal to the old sign-in
               // address is replaced, and a different one stays as it is.
               if (contact.empty() || normalizeEmail(contact) == account.email) {
                 change["business_email"] = email;
               }
               profile = *auth->services.documents.patch(session, account.sellerId, "sellers",
                                                         account.sellerId, change);
               return result;
             });
             if (check != CodeCheck::Accepted) {
               throw codeRefusal(check);
             }
             return withSellerKey(profile);
           });
}

}  // namespace kovrin::backend::auth
