#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend::catalogue {

// Queues an e-mail to the development mailbox once the current write transaction has
// committed, so no mail reports a change that was rolled back. Only inside
// Database::write().
void emailAfterCommit(Services& services, const std::string& to, const std::string& subject,
                      const std::string& body);

}  // namespace kovrin::backend::catalogue
