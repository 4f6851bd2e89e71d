#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovrin::backend::auth {

// Stored form: "pbkdf2_sha256$<iterations>$<salt>$<hash>" (salt and hash in base64url), so
// a later change of the iteration count still verifies older passwords.
std::string hashPassword(std::string_view password, int iterations);
// False for a wrong password and for a stored text that cannot be read.
bool verifyPassword(std::string_view password, std::string_view stored);
// Spends about the time of a real check, so that an unknown e-mail answers as slowly as a
// wrong password.
void verifyAgainstNothing(std::string_view password, int iterations);

// The registration wizard and the invitation screen word the same rules differently; the
// server answers in the words of the screen that sent the password.
enum class PasswordWording { Registration, Invitation };

// The first rule the password breaks (at least 8 characters, an upper-case letter, a
// lower-case letter, a digit, another character), or nothing.
std::optional<std::string> passwordRuleFailure(std::string_view password, PasswordWording wording);

// Characters, not bytes: a password of eight accented letters is eight long.
std::size_t characterCount(std::string_view text);

}  // namespace kovrin::backend::auth
