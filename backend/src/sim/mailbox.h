#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "store/documents.h"

namespace kovrin::backend {

// Where the e-mails and WhatsApp messages of this development server go instead of the
// outside world: each one is logged and kept for /dev/mailbox. Outside development mode
// there is no /dev/mailbox and the log names only the channel and the recipient: subjects
// and bodies carry sign-in and reset codes.
class Mailbox {
 public:
  explicit Mailbox(bool development) : development_(development) {}

  struct Message {
    std::string id;
    std::string channel;  // "email" or "whatsapp"
    std::string to;
    std::string subject;
    std::string body;
    std::string code;  // the one-time code in it, if any
    std::string sentAt;
  };

  void send(Message message);
  // Newest first; only those to `to` when it is not empty.
  std::vector<Message> messages(const std::string& to = {}) const;
  static Json toJson(const Message& message);

 private:
  const bool development_;
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
};

}  // namespace kovrin::backend
