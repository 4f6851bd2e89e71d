/*
 * Keeps sent messages in memory in order of arrival, behind one mutex. `send` fills in a missing
 * id or time, logs a line and appends; `messages` walks the list backwards and copies out the
 * matches while holding the lock, so later sends don't alter what a caller got.
 */
#include "sim/mailbox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kovrin::backend {

namespace {
// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of non-ASCII text can be.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

void Mailbox::send(Message message) {
  if (message.id.empty()) {
    message.id = newObjectId();
  }
  if (message.sentAt.empty()) {
    message.sentAt = isoTime(std::chrono::system_clock::now());
  }
  if (development_) {
    std::printf("[mailbox] %s to %s: %s%s\n", message.channel.c_str(), message.to.c_str(),
                message.subject.c_str(),
                message.code.empty() ? "" : (" (code " + message.code + ")").c_str());
  } else {
    std::printf("[mailbox] %s to %s (not shown outside development mode)\n",
                message.channel.c_str(), message.to.c_str());
  }
  std::fflush(stdout);
  std::lock_guard lock(mutex_);
  // Last use of `message`: it is moved from here, so the logging has to come first.
  messages_.push_back(std::move(message));
  // A development mailbox, not an archive: keep the latest thousand.
  if (messages_.size() > 1000) {
    // Drops from the front, where the oldest are: at 1001 messages, one goes.
    messages_.erase(messages_.begin(),
                    messages_.begin() + static_cast<long>(messages_.size() - 1000));
  }
}

std::vector<Mailbox::Message> Mailbox::messages(const std::string& to) const {
  std::lock_guard lock(mutex_);
  std::vector<Message> out;
  const std::string wanted = lower(to);
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (wanted.empty() || lower(it->to) == wanted) {
      out.push_back(*it);
    }
  }
  return out;
}

Json Mailbox::toJson(const Message& message) {
  return {{"_id", message.id},          {"channel", message.channel}, {"to", message.to},
          {"subject", message.subject}, {"body", message.body},       {"code", message.code},
          {"sent_at", message.sentAt}};
}

}  // namespace kovrin::backend
