#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovrin::backend::auth {

// What a session token says: whose session it is and until when (seconds since 1970).
struct TokenClaims {
  std::string accountId;               // sub
  std::string sellerId;                // seller
  std::optional<std::string> staffId;  // staff, for staff members only
  std::string sessionId;               // sid
  std::int64_t issuedAt = 0;           // iat
  std::int64_t expiresAt = 0;          // exp
};

// An HS256 JSON web token over the claims.
std::string signToken(const TokenClaims& claims, std::string_view secret);

// The claims of a token signed with `secret` whose header names HS256 and whose `exp` lies
// after `now`; nothing otherwise. The session behind it is checked by the caller.
std::optional<TokenClaims> verifyToken(std::string_view token, std::string_view secret,
                                       std::int64_t now);

}  // namespace kovrin::backend::auth
