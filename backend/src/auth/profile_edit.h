#pragma once

#include <string>

#include "store/documents.h"

// The store profile as PUT /sellers/me may change it.
namespace kovrin::backend::auth {

// The fields of a profile edit, checked and tidied, ready to lay over the seller record.
// Only the profile's own fields are taken, each checked for its type and range; what the
// record carries as identity (`_id`, the sign-in `email`, stamps) is left out, and a field
// that another route sets (payout, fees, verification, plan, domains, staff roles) or that
// the profile does not have answers 400 naming it. Throws HttpError.
Json profileEdit(Session& session, const std::string& sellerId, const Json& body);

}  // namespace kovrin::backend::auth
