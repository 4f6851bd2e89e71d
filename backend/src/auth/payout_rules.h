#pragma once

#include <string>

#include "store/documents.h"

// The rules of payout destinations and identity verification, apart from any request.
namespace kovrin::backend::auth {

// Blanks and hyphens removed, "+254" and a leading "0" turned into "254":
// "+254 712-345 678", "0712 345 678" and "254712345678" all give "254712345678".
std::string normalizeKenyanPhone(const std::string& phone);

// Whether a field of a payout-settings body says where the money goes.
bool isDestinationField(const std::string& field);

// The destination fields to store from a body, checked and tidied; 400 with the payout
// screen's message for the first rule broken.
Json payoutDestination(const Json& body);

// The fields of an identity verification submission to store (the ID number only
// masked); 400 with the wizard's message for the first rule broken.
Json verificationSubmission(const Json& body);

// "12345678" -> "••••5678"; four characters or fewer stay as they are.
std::string maskTail(const std::string& text);

}  // namespace kovrin::backend::auth
