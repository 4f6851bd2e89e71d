/*
 * Writes and checks the signed session tokens of the server, in the form header.payload.signature
 * with each part in base64url. signToken builds the payload from the claims and signs the encoded
 * text; verifyToken goes the other way and checks shape, algorithm, signature, claim types and
 * expiry in that order, giving nothing at the first failure.
 */
#include "auth/tokens.h"

#include <nlohmann/json.hpp>

#include "auth/crypto.h"

namespace kovrin::backend::auth {
namespace {

using Json = nlohmann::json;

std::optional<Json> decodeObject(std::string_view segment) {
  const auto text = base64UrlDecode(segment);
  if (!text) {
    return std::nullopt;
  }
  // With exceptions switched off by the last argument, malformed text gives a discarded value
  // instead of throwing.
  Json parsed = Json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return std::nullopt;
  }
  return parsed;
}

bool isText(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() && !found->get<std::string>().empty();
}

// 1700000000 passes, but 1700000000.0 is stored as a floating-point number and fails.
bool isWholeNumber(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_number_integer();
}

}  // namespace

std::string signToken(const TokenClaims& claims, std::string_view secret) {
  static const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  Json payload = {{"sub", claims.accountId},
                  {"seller", claims.sellerId},
                  {"sid", claims.sessionId},
                  {"iat", claims.issuedAt},
                  {"exp", claims.expiresAt}};
  if (claims.staffId) {
    payload["staff"] = *claims.staffId;
  }
  // The signature covers the encoded text, so the order of keys in the dump does not matter to
  // verifyToken.
  const std::string signingInput = header + "." + base64UrlEncode(payload.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

std::optional<TokenClaims> verifyToken(std::string_view token, std::string_view secret,
                                       std::int64_t now) {
  const std::size_t first = token.find('.');
  // Exactly two dots are required: "a.b.c" gives 1 and 3, while "a.b" and "a.b.c.d" are refused.
  const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto header = decodeObject(token.substr(0, first));
  // Only the one algorithm this server signs with: "none" or another key type never passes.
  if (!header || !header->contains("alg") || (*header)["alg"] != "HS256") {
    return std::nullopt;
  }
  const auto signature = base64UrlDecode(token.substr(second + 1));
  // The HMAC is taken over the text as received, before the payload is decoded, so no claim is
  // read from a token with a wrong signature.
  if (!signature || !constantTimeEquals(*signature, hmacSha256(secret, token.substr(0, second)))) {
    return std::nullopt;
  }
  const auto payload = decodeObject(token.substr(first + 1, second - first - 1));
  if (!payload || !isText(*payload, "sub") || !isText(*payload, "seller") ||
      !isText(*payload, "sid") || !isWholeNumber(*payload, "exp") ||
      !isWholeNumber(*payload, "iat")) {
    return std::nullopt;
  }
  TokenClaims claims;
  claims.accountId = (*payload)["sub"];
  claims.sellerId = (*payload)["seller"];
  claims.sessionId = (*payload)["sid"];
  claims.issuedAt = (*payload)["iat"];
  claims.expiresAt = (*payload)["exp"];
  // signToken writes this key only for staff, so its absence is normal and leaves staffId unset.
  if (isText(*payload, "staff")) {
    claims.staffId = (*payload)["staff"].get<std::string>();
  }
  // A token ends at the very second of exp: with exp 100 it passes at 99 and fails at 100.
  if (claims.expiresAt <= now) {
    return std::nullopt;
  }
  return claims;
}

}  // namespace kovrin::backend::auth
