/*
 * Serves a store's payout settings and its identity verification, each kept as one document under
 * the seller's own id. The answers are built from defaults, then the stored document, then figures
 * worked out anew from paid orders and the verification status. A save checks its switches and,
 * for a new destination, the password before it opens the write; the write then stores the
 * document and copies to the seller record what the till and the checkout read there. Both views
 * rest on hasDestination and starterFigures.
 */
#include <cmath>

#include "auth/auth_context.h"
#include "auth/fields.h"
#include "auth/passwords.h"
#include "auth/payout_rules.h"
#include "sim/payments.h"

// Where the store's money goes and the identity verification behind it. Changing the
// destination needs the signed-in person's password, checked here on every change.
namespace kovrin::backend::auth {
namespace {

// Until the identity is verified, a store may collect this much (KES 50,000).
constexpr std::int64_t kStarterLimitCents = 5'000'000;
// Right after registration the wizard saves the M-Pesa number it was given without asking
// for the password again.
constexpr std::int64_t kRegistrationGrace = 60 * 60;

const char* const kPayouts = "payout_settings";
const char* const kVerification = "kyc";

// Sums the store's paid orders that are not deleted. Totals are in the main currency unit, so a
// sum of 1250.5 gives 125050 cents; rounding is needed because a product of binary fractions can
// fall just under the whole number. Either place an order may carry its paid status is enough, and
// an order with both still counts once.
std::int64_t paidCents(Session& session, const std::string& sellerId) {
  auto row = session.prepare(
      "SELECT COALESCE(SUM(CAST(json_extract(body, '$.total') AS REAL)), 0) FROM documents "
      "WHERE seller_id = ? AND collection = 'orders' AND deleted = 0 AND "
      "(json_extract(body, '$.payment.status') = 'paid' OR "
      "json_extract(body, '$.payment_status') = 'paid')");
  row.bind(1, sellerId);
  return row.step() ? std::llround(row.real(0) * 100) : 0;
}

std::string verificationStatus(Services& services, Session& session, const std::string& sellerId) {
  auto record = services.documents.find(session, sellerId, kVerification, sellerId);
  return record ? record->value("status", "unverified") : "unverified";
}

// The limit and the remainder ignore the approval: an approved store can show 0 remaining with
// starter_unlimited true, so that flag must be read first. The remainder stops at zero: 5,200,000
// used gives 0, not -200,000.
Json starterFigures(Services& services, Session& session, const std::string& sellerId) {
  const std::string status = verificationStatus(services, session, sellerId);
  const bool unlimited = status == "approved";
  const std::int64_t used = paidCents(session, sellerId);
  return {{"starter_limit_cents", kStarterLimitCents},
          {"starter_used_cents", used},
          {"starter_remaining_cents", std::max<std::int64_t>(0, kStarterLimitCents - used)},
          {"starter_unlimited", unlimited},
          {"kyc_status", status}};
}

// A record alone is not enough: one that holds only the fee or manual-payment switches, or a null
// method, has no destination.
bool hasDestination(Services& services, Session& session, const std::string& sellerId) {
  auto stored = services.documents.find(session, sellerId, kPayouts, sellerId);
  return stored && stored->value("payout_method", Json()).is_string();
}

// Card payments settle through the provider, which enables them once it has connected the
// store's payout account. The simulated provider does so as soon as a payout method is
// saved; with a real one this server never claims them.
bool splitPaymentsReady(Services& services, Session& session, const std::string& sellerId) {
  return paymentsSimulated(services) && hasDestination(services, session, sellerId);
}

// The till and the checkout read `split_payments` from the seller record, so with the
// payments simulated it follows the payout method: set by saving one, cleared by removing
// it. Otherwise the flag is the provider's and is left alone.
void noteSplitPayments(Services& services, Session& session, const std::string& sellerId) {
  if (!paymentsSimulated(services)) {
    return;
  }
  const bool ready = splitPaymentsReady(services, session, sellerId);
  auto profile = services.documents.find(session, sellerId, "sellers", sellerId);
  // Written only when the value changes; a missing flag counts as false, and a store without a
  // seller record is left alone.
  if (profile && profile->value("split_payments", Json(false)) != Json(ready)) {
    services.documents.patch(session, sellerId, "sellers", sellerId,
                             Json{{"split_payments", ready}});
  }
}

// Later steps win over earlier ones. Stored fields replace the defaults, and the computed ones
// come last so that a stored field of the same name cannot hide them.
Json payoutView(Services& services, Session& session, const std::string& sellerId) {
  Json view = {{"payout_method", nullptr},
               {"mpesa_type", "personal_pochi"},
               {"mpesa_phone", ""},
               {"paybill_account_ref", ""},
               {"bank_details", nullptr},
               {"pass_fees_to_buyer", true},
               {"manual_payments", {{"cash_on_delivery", false}, {"whatsapp", false}}},
               // No provider verifies or pays out to the account on this server.
               {"instant_payout_ready", false}};
  if (auto stored = services.documents.find(session, sellerId, kPayouts, sellerId)) {
    for (const auto& [key, value] : stored->items()) {
      view[key] = value;
    }
  }
  view.erase("_id");
  view["split_payments_ready"] = splitPaymentsReady(services, session, sellerId);
  view.update(starterFigures(services, session, sellerId));
  return view;
}

// 403 unless `password` is the caller's own.
void requirePassword(AuthContext& auth, const RequestContext& context,
                     const std::optional<std::string>& password) {
  // Only the account is fetched inside the read; the slow password check runs after it has ended.
  const Account account =
      auth.services.db.read([&](Session& session) { return auth.callerAccount(session, context); });
  if (!password || password->empty()) {
    throw HttpError(403, "Enter your password to continue.", "password_required");
  }
  if (!verifyPassword(*password, account.passwordHash)) {
    throw HttpError(403, "Incorrect password. Try again.", "incorrect_password");
  }
}

// Null counts as absent, but an empty text is returned as it is and refused by requirePassword.
// The text is not trimmed, because blanks are part of a password.
std::optional<std::string> rawPassword(const Json& body) {
  auto found = body.find("password");
  if (found == body.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_string()) {
    throw badRequest("password must be text");
  }
  return found->get<std::string>();
}

// The fields of a save that are not the destination: fee and manual-payment switches.
Json payoutSwitches(const Json& body) {
  Json fields = Json::object();
  if (auto fees = body.find("pass_fees_to_buyer"); fees != body.end()) {
    if (!fees->is_boolean()) {
      throw badRequest("pass_fees_to_buyer must be true or false");
    }
    fields["pass_fees_to_buyer"] = *fees;
  }
  if (auto manual = body.find("manual_payments"); manual != body.end()) {
    if (!manual->is_object()) {
      throw badRequest("manual_payments must be an object");
    }
    // Both methods are always filled in, since the save replaces the stored object whole: sending
    // only whatsapp true also turns cash_on_delivery off.
    Json methods = Json::object();
    for (const char* method : {"cash_on_delivery", "whatsapp"}) {
      const Json value = manual->value(method, Json(false));
      if (!value.is_boolean()) {
        throw badRequest(std::string("manual_payments.") + method + " must be true or false");
      }
      methods[method] = value;
    }
    fields["manual_payments"] = methods;
  }
  return fields;
}

// The handlers hold auth by copy, because they run after this function and its reference parameter
// are gone.
void registerPayoutSettings(Api& api, const AuthContextPtr& auth) {
  const Access payouts = Access::needs("manage_payouts");

  api.post("/sellers/me/payout/verify-password", payouts,
           [auth](RequestContext& context) -> Answer {
             requirePassword(*auth, context, rawPassword(context.body()));
             return Json{{"success", true}, {"verified", true}};
           });

  api.get("/sellers/me/payout-settings", payouts, [auth](RequestContext& context) -> Answer {
    return auth->services.db.read(
        [&](Session& session) { return payoutView(auth->services, session, context.sellerId()); });
  });

  api.put("/sellers/me/payout-settings", payouts, [auth](RequestContext& context) -> Answer {
    const Json& body = context.body();
    Json fields = payoutSwitches(body);
    // One destination field anywhere in the body makes this a destination change; a body with
    // switches alone needs no password.
    bool destination = false;
    for (const auto& item : body.items()) {
      destination = destination || isDestinationField(item.key());
    }
    if (destination) {
      // The exception for the registration wizard needs all three: a session opened by
      // registering, no more than an hour old, and no destination saved yet. A session opened at
      // 10,000 qualifies up to 13,600, and the first saved destination ends it.
      const bool fresh = auth->services.db.read([&](Session& session) {
        const auto current = auth->sessionOf(session, context);
        return current && current->origin == SessionOrigin::Registration &&
               current->createdAt >= auth->now() - kRegistrationGrace &&
               !hasDestination(auth->services, session, context.sellerId());
      });
      const auto password = rawPassword(body);
      // A password that was sent is checked even when it could have been left out, so a wrong or
      // empty one still fails.
      if (!fresh || password) {
        requirePassword(*auth, context, password);
      }
      fields.update(payoutDestination(body));
    }
    return auth->services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      // A first save starts from the id alone; the merge then replaces just the top-level fields
      // gathered from the request.
      Json stored = auth->services.documents.find(session, seller, kPayouts, seller)
                        .value_or(Json{{"_id", seller}});
      stored.update(fields);
      auth->services.documents.upsert(session, seller, kPayouts, stored);
      // Has to follow the upsert, because it reads the record just saved; switches alone do not
      // affect whether a destination exists.
      if (destination) {
        noteSplitPayments(auth->services, session, seller);
      }
      // The till and the checkout read who pays the fees from the seller record, which
      // this route alone writes it to.
      if (fields.contains("pass_fees_to_buyer")) {
        auth->services.documents.patch(session, seller, "sellers", seller,
                                       Json{{"pass_fees_to_buyer", fields["pass_fees_to_buyer"]}});
      }
      return payoutView(auth->services, session, seller);
    });
  });

  api.del("/sellers/me/payout-settings", payouts, [auth](RequestContext& context) -> Answer {
    requirePassword(*auth, context, rawPassword(context.body()));
    return auth->services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      if (auto stored = auth->services.documents.find(session, seller, kPayouts, seller)) {
        // Only the destination goes; the fee and manual-payment switches stay. With payout_method
        // gone, hasDestination turns false and the view falls back to its defaults.
        for (const char* field : {"payout_method", "mpesa_type", "mpesa_phone",
                                  "paybill_account_ref", "bank_details"}) {
          stored->erase(field);
        }
        auth->services.documents.upsert(session, seller, kPayouts, *stored);
      }
      // Also runs when nothing was stored, which with simulated payments clears a flag left set.
      noteSplitPayments(auth->services, session, seller);
      Json answer = payoutView(auth->services, session, seller);
      answer["success"] = true;
      return answer;
    });
  });

  api.get("/sellers/payout/banks", Access::signedIn(), [](RequestContext& context) -> Answer {
    static const Json kBanks = Json::array({
        {{"name", "KCB Bank"}, {"code", "01"}, {"type", "bank"}},
        {{"name", "Standard Chartered"}, {"code", "02"}, {"type", "bank"}},
        {{"name", "Absa Bank Kenya"}, {"code", "03"}, {"type", "bank"}},
        {{"name", "NCBA Bank"}, {"code", "07"}, {"type", "bank"}},
        {{"name", "Prime Bank"}, {"code", "10"}, {"type", "bank"}},
        {{"name", "Co-operative Bank"}, {"code", "11"}, {"type", "bank"}},
        {{"name", "National Bank of Kenya"}, {"code", "12"}, {"type", "bank"}},
        {{"name", "Stanbic Bank"}, {"code", "31"}, {"type", "bank"}},
        {{"name", "I&M Bank"}, {"code", "57"}, {"type", "bank"}},
        {{"name", "Diamond Trust Bank"}, {"code", "63"}, {"type", "bank"}},
        {{"name", "Equity Bank"}, {"code", "68"}, {"type", "bank"}},
        {{"name", "Family Bank"}, {"code", "70"}, {"type", "bank"}},
        {{"name", "M-Pesa"}, {"code", "MPESA"}, {"type", "mobile_money"}},
    });
    // A missing type lists everything, bank leaves out M-Pesa, and an unknown type gives an empty
    // list, not an error.
    const std::string type = context.query("type").value_or("");
    Json banks = Json::array();
    for (const auto& bank : kBanks) {
      if (type.empty() || bank["type"] == type) {
        banks.push_back(bank);
      }
    }
    return Json{{"banks", banks}};
  });
}

Json verificationView(Services& services, Session& session, const std::string& sellerId) {
  Json view = {{"status", "unverified"},          {"payouts_enabled", false},
               {"grandfather_deadline", nullptr}, {"info_request", nullptr},
               {"reject_reason", nullptr},        {"id_number_masked", nullptr}};
  if (auto stored = services.documents.find(session, sellerId, kVerification, sellerId)) {
    // Every stored field but _id reaches the answer, so whatever is added to the record is shown
    // as well.
    for (const auto& [key, value] : stored->items()) {
      view[key] = value;
    }
  }
  view.erase("_id");
  const std::string status = view.value("status", "unverified");
  // Computed after the stored fields are laid over, so a stored value cannot decide it. Approval
  // is not needed: an unverified store with a destination has payouts enabled.
  view["payouts_enabled"] =
      hasDestination(services, session, sellerId) && status != "suspended" && status != "rejected";
  const Json starter = starterFigures(services, session, sellerId);
  for (const char* figure : {"starter_limit_cents", "starter_used_cents", "starter_unlimited"}) {
    view[figure] = starter[figure];
  }
  return view;
}

void registerVerification(Api& api, const AuthContextPtr& auth) {
  const Access payouts = Access::needs("manage_payouts");

  api.get("/sellers/me/kyc", payouts, [auth](RequestContext& context) -> Answer {
    return auth->services.db.read([&](Session& session) {
      return verificationView(auth->services, session, context.sellerId());
    });
  });

  api.post("/sellers/me/kyc/submit", payouts, [auth](RequestContext& context) -> Answer {
    Json submission = verificationSubmission(context.body());
    return auth->services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      const std::string status = verificationStatus(auth->services, session, seller);
      // Tested inside the write, so the status it judges is the one the save replaces. A rejected
      // store may submit again.
      if (status == "submitted" || status == "in_review" || status == "approved") {
        throw HttpError(409, "Your verification is already " + status, "kyc_already_submitted");
      }
      // Set after the request was read, so the server's id, status and time replace any of the
      // same name in it. The two nulls clear what an earlier round left.
      submission["_id"] = seller;
      submission["status"] = "submitted";
      submission["submitted_at"] = auth->nowIso();
      submission["info_request"] = nullptr;
      submission["reject_reason"] = nullptr;
      auth->services.documents.upsert(session, seller, kVerification, submission);
      Json answer = verificationView(auth->services, session, seller);
      answer["success"] = true;
      return answer;
    });
  });
}

}  // namespace

void registerPayoutRoutes(Api& api, const AuthContextPtr& auth) {
  registerPayoutSettings(api, auth);
  registerVerification(api, auth);
}

}  // namespace kovrin::backend::auth
