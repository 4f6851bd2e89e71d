/*
 * Builds an e-mail and leaves its sending to the after-commit hook; the callback owns the message,
 * so the caller's strings may be gone by then.
 */
#include "catalogue/mail.h"

namespace kovrin::backend::catalogue {

void emailAfterCommit(Services& services, const std::string& to, const std::string& subject,
                      const std::string& body) {
  Mailbox::Message message;
  message.channel = "email";
  message.to = to;
  message.subject = subject;
  message.body = body;
  services.db.afterCommit(
      [&services, message = std::move(message)] { services.mailbox.send(message); });
}

}  // namespace kovrin::backend::catalogue
