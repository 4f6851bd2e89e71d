/*
 * Reads single fields from a JSON request body and turns a bad one into a 400. The text readers
 * build on optionalText, which trims; passwords are read separately because their blanks count.
 */
#include "auth/fields.h"

#include "auth/account_store.h"
#include "http/http_error.h"

namespace kovrin::backend::auth {

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  // Blank text has no first character to keep and gives an empty string; "  ab " has first 2 and
  // last 3, so two characters are kept.
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::optional<std::string> optionalText(const Json& body, const std::string& field) {
  auto found = body.find(field);
  if (found == body.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_string()) {
    throw badRequest(field + " must be text (got " + found->dump() + ")");
  }
  return trim(found->get<std::string>());
}

std::string requiredText(const Json& body, const std::string& field, const std::string& missing) {
  auto value = optionalText(body, field);
  if (!value || value->empty()) {
    throw HttpError(400, missing, "bad_request", field + " is required");
  }
  return *value;
}

std::string passwordField(const Json& body, const std::string& field, const std::string& missing) {
  auto found = body.find(field);
  if (found == body.end() || found->is_null()) {
    throw HttpError(400, missing, "bad_request", field + " is required");
  }
  // Unlike optionalText, this error leaves out the value received, so a password is not echoed in
  // the answer.
  if (!found->is_string()) {
    throw badRequest(field + " must be text");
  }
  std::string value = found->get<std::string>();
  if (value.empty()) {
    throw HttpError(400, missing, "bad_request", field + " is required");
  }
  return value;
}

std::string emailField(const Json& body, const std::string& field) {
  // An absent field is checked as empty text, which lets the detail below tell a missing address
  // from a malformed one.
  const std::string email = normalizeEmail(optionalText(body, field).value_or(""));
  if (!looksLikeEmail(email)) {
    throw HttpError(400, "Enter a valid email address", "invalid_email",
                    email.empty() ? field + " is required"
                                  : field + ": \"" + email + "\" is not an email address");
  }
  return email;
}

}  // namespace kovrin::backend::auth
