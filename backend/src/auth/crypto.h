#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Small wrappers over OpenSSL for the account code: encodings, digests, randomness and
// comparisons that take the same time whatever the input.
namespace kovrin::backend::auth {

// Base64url without padding, as JSON web tokens use it.
std::string base64UrlEncode(std::string_view bytes);
// Nothing when the text holds a character outside the alphabet or has an impossible length.
std::optional<std::string> base64UrlDecode(std::string_view text);

std::string toHex(std::string_view bytes);

// Raw 32-byte digests.
std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256(std::string_view data);

// Equal texts compare in a time that depends only on their lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string randomBytes(std::size_t count);
// `count` decimal digits, each uniformly distributed.
std::string randomDigits(std::size_t count);

// A version 4 UUID in lower case from the secure generator: an id nobody can guess, such
// as the key of a sale's public receipt page.
std::string randomUuid();

}  // namespace kovrin::backend::auth
