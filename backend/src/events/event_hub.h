#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace kovrin::backend {

// Fans committed changes out to the open change streams of the same seller.
class EventHub {
 public:
  // One open stream. Events queue here until the stream's thread takes them.
  class Subscription {
   public:
    // The next changed table, or nothing when `wait` passed without one (time for a
    // heartbeat) or the hub is shutting down.
    std::optional<std::string> next(std::chrono::milliseconds wait);
    bool closed() const;

   private:
    friend class EventHub;
    std::string sellerId_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> tables_;
    bool closed_ = false;
  };

  std::shared_ptr<Subscription> subscribe(const std::string& sellerId);
  void unsubscribe(const std::shared_ptr<Subscription>& subscription);

  // Announces that `table` of the seller changed (called after the commit).
  void publish(const std::string& sellerId, const std::string& table);

  // Wakes every stream so the server can stop.
  void closeAll();
  std::size_t subscriberCount() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::shared_ptr<Subscription>> subscriptions_;
};

}  // namespace kovrin::backend
