#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/http_error.h"
#include "sim/mailbox.h"
#include "store/documents.h"

namespace kovrin::backend::auth {

// What an e-mailed one-time code proves.
enum class CodePurpose { SignUp, Login, PasswordReset, ChangeEmail };
enum class CodeCheck { Accepted, Invalid, Expired, TooManyAttempts };

inline constexpr std::int64_t kCodeLifetimeSeconds = 10 * 60;
inline constexpr int kCodeAttempts = 5;
// How long an address proved by code lets its owner register or accept an invitation.
inline constexpr std::int64_t kVerifiedEmailWindow = 60 * 60;

void createCodeTables(Session& session);

// A fresh six-digit code for the address and purpose, replacing any earlier one; only its
// keyed hash is stored. `subject` binds the code to an account where the address alone
// does not (the new address of an e-mail change). Returns the code to send.
std::string issueCode(Session& session, std::string_view key, const std::string& email,
                      CodePurpose purpose, const std::string& subject, std::int64_t now);

// Checks a code and uses it up when it is right. A wrong one counts an attempt; at the
// fifth the code is void. The caller commits before answering, so that attempts count
// even though the request fails.
CodeCheck checkCode(Session& session, std::string_view key, const std::string& email,
                    CodePurpose purpose, const std::string& code, const std::string& subject,
                    std::int64_t now);

// The subject the address's current code of this purpose was issued for, if it has one:
// a sign-in code names the pending session that asked for it, and verifies only that one.
std::optional<std::string> codeSubject(Session& session, const std::string& email,
                                       CodePurpose purpose);

// The 400 answer for a code that was not accepted.
HttpError codeRefusal(CodeCheck check);

// The e-mail that carries a code.
Mailbox::Message codeMessage(const std::string& email, CodePurpose purpose,
                             const std::string& code);

// Addresses whose owner has just proved, by code, that they read them: registration and
// accepting an invitation need this.
void markEmailVerified(Session& session, const std::string& email, std::int64_t now);
bool emailVerifiedSince(Session& session, const std::string& email, std::int64_t since);
void forgetEmailVerification(Session& session, const std::string& email);

}  // namespace kovrin::backend::auth
