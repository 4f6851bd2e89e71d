/*
 * Checks what a seller typed for a payout destination or an identity verification and builds the
 * document to store from it. payoutDestination picks the M-Pesa or the bank branch;
 * verificationSubmission works through the form from top to bottom. The first broken rule throws a
 * 400 with a message for the screen and the field with its value as detail. Nothing here touches
 * the database: the routes store the returned Json.
 */
#include "auth/payout_rules.h"

#include <algorithm>
#include <array>
#include <regex>

#include "auth/fields.h"
#include "auth/passwords.h"
#include "http/http_error.h"

namespace kovrin::backend::auth {
namespace {

// The detail names the field and quotes the value, for example mpesa_phone: "123".
HttpError rule(const std::string& message, const std::string& field, const std::string& value) {
  return HttpError(400, message, "bad_request", field + ": \"" + value + "\"");
}

// Removes spaces and tabs only. A dash stays in and makes the digit checks fail.
std::string withoutBlanks(const std::string& text) {
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out),
               [](char c) { return c != ' ' && c != '\t'; });
  return out;
}

// Both bounds are inclusive, and only ASCII digits pass.
bool digitsBetween(const std::string& text, std::size_t least, std::size_t most) {
  return text.size() >= least && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// mpesa_phone carries the till, paybill or phone number, depending on the kind, and each kind has
// its own length rule.
Json mpesaDestination(const Json& body) {
  std::string kind = optionalText(body, "mpesa_type").value_or("personal_pochi");
  // The registration wizard names the personal kind "personal".
  if (kind.empty() || kind == "personal") {
    kind = "personal_pochi";
  }
  const std::string phone = withoutBlanks(optionalText(body, "mpesa_phone").value_or(""));
  std::string reference;
  // Errors quote the number as typed, while a personal number is stored in its normalized form,
  // hence two variables.
  std::string stored = phone;
  if (kind == "till") {
    if (phone.empty())
      throw rule("Till number is required.", "mpesa_phone", phone);
    if (!digitsBetween(phone, 5, 8))
      throw rule("Enter a valid till number (5–8 digits).", "mpesa_phone", phone);
  } else if (kind == "paybill") {
    if (phone.empty())
      throw rule("Paybill number is required.", "mpesa_phone", phone);
    if (!digitsBetween(phone, 5, 7))
      throw rule("Enter a valid paybill number (5–7 digits).", "mpesa_phone", phone);
    reference = optionalText(body, "paybill_account_ref").value_or("");
    if (reference.empty())
      throw rule("Account reference is required for Paybill.", "paybill_account_ref", reference);
    if (characterCount(reference) > 30)
      throw rule("The account reference can have at most 30 characters.", "paybill_account_ref",
                 reference);
  } else if (kind == "personal_pochi") {
    if (phone.empty())
      throw rule("Phone number is required.", "mpesa_phone", phone);
    // "0712345678" becomes "254712345678", which fits the pattern: 254, then 1 or 7, then eight
    // digits. "712345678" comes back unchanged and is refused.
    stored = normalizeKenyanPhone(phone);
    static const std::regex kenyan("254[17][0-9]{8}");
    if (!std::regex_match(stored, kenyan))
      throw rule("Enter a valid Kenyan phone number (e.g. 0712 345 678).", "mpesa_phone", phone);
  } else {
    throw rule("Choose an M-Pesa account type.", "mpesa_type", kind);
  }
  // Both branches return all five destination fields, including the ones they do not use. The
  // route merges this into the stored document, so a field left out here would keep the value of
  // the previous destination.
  return {{"payout_method", "mpesa"},
          {"mpesa_type", kind},
          {"mpesa_phone", stored},
          {"paybill_account_ref", reference},
          {"bank_details", nullptr}};
}

// Bank name, holder and account number are required; the bank code is stored as "" when it is
// missing. The name is not compared with the list of banks.
Json bankDestination(const Json& body) {
  auto details = body.find("bank_details");
  if (details == body.end() || !details->is_object()) {
    throw rule("Select a bank.", "bank_details", details == body.end() ? "" : details->dump());
  }
  const std::string name = optionalText(*details, "bank_name").value_or("");
  if (name.empty())
    throw rule("Select a bank.", "bank_details.bank_name", name);
  const std::string holder = optionalText(*details, "account_name").value_or("");
  if (characterCount(holder) < 3)
    throw rule("Enter the full account holder name.", "bank_details.account_name", holder);
  const std::string number = withoutBlanks(optionalText(*details, "account_number").value_or(""));
  if (!digitsBetween(number, 6, 16))
    throw rule("Enter a valid account number (6–16 digits).", "bank_details.account_number",
               number);
  return {{"payout_method", "bank_transfer"},
          {"mpesa_type", "personal_pochi"},
          {"mpesa_phone", ""},
          {"paybill_account_ref", ""},
          {"bank_details",
           {{"bank_name", name},
            {"bank_code", optionalText(*details, "bank_code").value_or("")},
            {"account_name", holder},
            {"account_number", number},
            {"currency", "KES"}}}};
}

}  // namespace

// Removes blanks and dashes, then handles two forms: "+254 712-345-678" loses its plus, and "0712
// 345 678" has its 0 replaced by 254. Anything else comes back otherwise unchanged, so the caller
// still has to check the result.
std::string normalizeKenyanPhone(const std::string& phone) {
  std::string text;
  std::copy_if(phone.begin(), phone.end(), std::back_inserter(text),
               [](char c) { return c != ' ' && c != '\t' && c != '-'; });
  if (text.rfind("+254", 0) == 0) {
    return text.substr(1);
  }
  if (text.rfind('0', 0) == 0 && text.size() >= 10) {
    return "254" + text.substr(1);
  }
  return text;
}

// Decides whether a save needs the password. A field added to the results of payoutDestination has
// to be listed here too.
bool isDestinationField(const std::string& field) {
  return field == "payout_method" || field == "mpesa_type" || field == "mpesa_phone" ||
         field == "paybill_account_ref" || field == "bank_details";
}

Json payoutDestination(const Json& body) {
  const std::string method = optionalText(body, "payout_method").value_or("");
  if (method == "mpesa") {
    return mpesaDestination(body);
  }
  if (method == "bank_transfer") {
    return bankDestination(body);
  }
  throw rule("Select a payout method to continue.", "payout_method", method);
}

// Four dots stand in front whatever the length, so the result does not tell how long the text was:
// "12345678" becomes "••••5678".
std::string maskTail(const std::string& text) {
  if (text.size() <= 4) {
    return text;
  }
  return "••••" + text.substr(text.size() - 4);
}

// Missing types fall back to "national_id" and "individual". The order of the checks decides which
// message a form with several mistakes gets.
Json verificationSubmission(const Json& body) {
  static constexpr std::array kIdTypes = {"national_id", "passport", "alien_id", "refugee_id"};
  static constexpr std::array kAccountTypes = {"individual", "company", "partnership"};
  const std::string idType = optionalText(body, "id_type").value_or("national_id");
  if (!isOneOf(kIdTypes, idType)) {
    throw rule("Choose your ID document.", "id_type", idType);
  }
  const std::string accountType = optionalText(body, "account_type").value_or("individual");
  if (!isOneOf(kAccountTypes, accountType)) {
    throw rule("Choose how you sell.", "account_type", accountType);
  }
  const bool business = accountType != "individual";
  const std::string idNumber = optionalText(body, "id_number").value_or("");
  if (characterCount(idNumber) < 5 || characterCount(idNumber) > 20) {
    throw rule("Enter a valid ID number (5–20 characters).", "id_number", idNumber);
  }
  std::string pin = optionalText(body, "kra_pin").value_or("");
  // Upper-cased before the match, so "a012345678z" is accepted. An individual may leave the PIN
  // empty; a company or partnership is refused by the check after it.
  std::transform(pin.begin(), pin.end(), pin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static const std::regex pinPattern("[A-Z][0-9]{9}[A-Z]");
  if (!pin.empty() && !std::regex_match(pin, pinPattern)) {
    throw rule("Enter a valid KRA PIN (e.g. A012345678Z).", "kra_pin", pin);
  }
  if (business && pin.empty()) {
    throw rule("KRA PIN is required for registered businesses.", "kra_pin", pin);
  }
  const std::string businessName = optionalText(body, "business_name").value_or("");
  if (business && characterCount(businessName) < 2) {
    throw rule("Enter your registered business name exactly as it appears on the certificate.",
               "business_name", businessName);
  }
  auto docs = body.find("id_docs");
  const bool hasDocs = docs != body.end() && docs->is_array() && !docs->empty();
  if (!hasDocs) {
    throw rule("Add a photo of the front of your ID.", "id_docs",
               docs == body.end() ? "" : docs->dump());
  }
  // A passport needs one picture, the other documents two. docs can be dereferenced here because
  // hasDocs has ruled out a missing or empty list.
  if (idType != "passport" && docs->size() < 2) {
    throw rule("Add a photo of the back of your ID.", "id_docs", docs->dump());
  }
  // A missing key reads as null; null and empty text both count as no certificate.
  const Json registration = body.value("business_reg_doc", Json());
  if (business && (registration.is_null() ||
                   (registration.is_string() && registration.get<std::string>().empty()))) {
    throw rule("Add your certificate of registration or incorporation.", "business_reg_doc", "");
  }
  // The ID number and the PIN go into the result only in masked form. For an individual, a
  // business name or certificate that was sent anyway is dropped.
  return {{"id_type", idType},
          {"account_type", accountType},
          {"business_name", business ? businessName : ""},
          {"id_number_masked", maskTail(idNumber)},
          {"kra_pin_masked", maskTail(pin)},
          {"id_docs", *docs},
          {"business_reg_doc", business ? registration : Json()}};
}

}  // namespace kovrin::backend::auth
