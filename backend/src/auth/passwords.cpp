/*
 * Hashes passwords with salted PBKDF2, checks them against the stored text and applies the rules
 * for new ones. hashPassword writes scheme, iteration count, salt and hash into one string;
 * verifyPassword splits it again, repeats the derivation with the stored salt and count, and
 * compares the results. The rule check is separate from hashing, so a caller setting a password
 * has to run passwordRuleFailure itself.
 */
#include "auth/passwords.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

#include "auth/crypto.h"

namespace kovrin::backend::auth {
namespace {

constexpr std::string_view kScheme = "pbkdf2_sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Throws when OpenSSL reports failure; otherwise the zero-filled buffer would pass for a real
// hash.
std::string derive(std::string_view password, std::string_view salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

// Empty parts are kept, so "a$$b" gives "a", "" and "b", and verifyPassword can rely on the count.
// The parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

}  // namespace

std::string hashPassword(std::string_view password, int iterations) {
  // A fresh salt for each call means that the same password hashed twice gives two different
  // texts. Base64url has no '$', so the separators stay unambiguous.
  const std::string salt = randomBytes(kSaltBytes);
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + base64UrlEncode(salt) +
         "$" + base64UrlEncode(derive(password, salt, iterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  const auto parts = split(stored, '$');
  if (parts.size() != 4 || parts[0] != kScheme) {
    return false;
  }
  int iterations = 0;
  try {
    iterations = std::stoi(std::string(parts[1]));
  } catch (const std::logic_error&) {
    return false;
  }
  const auto salt = base64UrlDecode(parts[2]);
  const auto expected = base64UrlDecode(parts[3]);
  // The count must be positive and the hash exactly 32 bytes before any derivation is spent on
  // them.
  if (iterations < 1 || !salt || !expected || expected->size() != kHashBytes) {
    return false;
  }
  return constantTimeEquals(derive(password, *salt, iterations), *expected);
}

// Runs the same derivation with a fixed salt of the usual length and drops the result. The time
// matches only if iterations equals the count in the stored passwords.
void verifyAgainstNothing(std::string_view password, int iterations) {
  static const std::string salt(kSaltBytes, 's');
  derive(password, salt, iterations);
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3 is
    // counted, A9 is not, which makes one character.
    if ((c & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

std::optional<std::string> passwordRuleFailure(std::string_view password, PasswordWording wording) {
  bool upper = false;
  bool lower = false;
  bool digit = false;
  bool other = false;
  for (char c : password) {
    if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= 'a' && c <= 'z') {
      lower = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      // Everything outside the ASCII letters and digits lands here, spaces and the bytes of
      // accented letters included. "É" therefore counts as a special character, not as an
      // upper-case letter.
      other = true;
    }
  }
  const std::string prefix =
      wording == PasswordWording::Registration ? "Must include " : "Password must include ";
  // Length comes first and reads the same in both wordings. "Passw0rd" passes it with 8 characters
  // and fails only at the last rule, for want of a special character.
  if (characterCount(password) < 8) {
    return "Password must be at least 8 characters";
  }
  if (!upper) {
    return prefix + "an uppercase letter";
  }
  if (!lower) {
    return prefix + "a lowercase letter";
  }
  if (!digit) {
    return prefix + "a number";
  }
  if (!other) {
    return prefix + "a special character";
  }
  return std::nullopt;
}

}  // namespace kovrin::backend::auth
