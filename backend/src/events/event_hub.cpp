/*
 * Passes the names of changed tables to the streams of one seller. publish puts a name into the
 * queue of each matching subscription and wakes its thread, which takes it out with next. The
 * hub's mutex guards the set, each subscription's mutex its queue and closed flag; where both are
 * needed, the hub's is locked first.
 */
#include "events/event_hub.h"

#include <algorithm>

namespace kovrin::backend {

std::optional<std::string> EventHub::Subscription::next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // The condition is checked before waiting, so an event queued earlier is returned at once.
  ready_.wait_for(lock, wait, [&] { return closed_ || !tables_.empty(); });
  // Tables still queued at closing are handed out first. After an empty result, closed() tells
  // shutdown from a timeout.
  if (tables_.empty()) {
    return std::nullopt;
  }
  std::string table = std::move(tables_.front());
  tables_.pop_front();
  return table;
}

bool EventHub::Subscription::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe(const std::string& sellerId) {
  auto subscription = std::make_shared<Subscription>();
  subscription->sellerId_ = sellerId;
  std::lock_guard lock(mutex_);
  subscriptions_.insert(subscription);
  return subscription;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
  std::lock_guard lock(mutex_);
  subscriptions_.erase(subscription);
}

void EventHub::publish(const std::string& sellerId, const std::string& table) {
  std::lock_guard lock(mutex_);
  for (const auto& subscription : subscriptions_) {
    if (subscription->sellerId_ != sellerId) {
      continue;
    }
    std::lock_guard inner(subscription->mutex_);
    // A slow reader gets one waiting event per table, not a backlog: an event only
    // says "pull now".
    auto& waiting = subscription->tables_;
    if (std::find(waiting.begin(), waiting.end(), table) == waiting.end()) {
      waiting.push_back(table);
    }
    subscription->ready_.notify_one();
  }
}

// Subscriptions stay in the set until unsubscribe removes them.
void EventHub::closeAll() {
  std::lock_guard lock(mutex_);
  for (const auto& subscription : subscriptions_) {
    std::lock_guard inner(subscription->mutex_);
    subscription->closed_ = true;
    subscription->ready_.notify_all();
  }
}

std::size_t EventHub::subscriberCount() const {
  std::lock_guard lock(mutex_);
  return subscriptions_.size();
}

}  // namespace kovrin::backend
