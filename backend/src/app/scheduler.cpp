/*
 * Runs delayed work in order of due time on a single thread, which sleeps until the earliest entry
 * is due or a change to the queue wakes it. The mutex guards the queue and the stop flag.
 */
#include "app/scheduler.h"

#include <cstdio>
#include <exception>

namespace kovrin::backend {

Scheduler::Scheduler() : thread_([this] { run(); }) {}

Scheduler::~Scheduler() {
  stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void Scheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (stopping_) {
    return;
  }
  queue_.emplace(std::chrono::steady_clock::now() + delay, std::move(work));
  wake_.notify_one();
}

void Scheduler::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  queue_.clear();
  wake_.notify_one();
}

void Scheduler::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    // Copied, because the entry may be erased by stop while the wait has released the lock.
    auto due = queue_.begin()->first;
    if (wake_.wait_until(lock, due) == std::cv_status::no_timeout && !stopping_) {
      continue;  // new work may be due sooner
    }
    if (stopping_ || queue_.empty() || queue_.begin()->first > std::chrono::steady_clock::now()) {
      continue;
    }
    auto work = std::move(queue_.begin()->second);
    queue_.erase(queue_.begin());
    // Work runs unlocked, so it can itself call after without a deadlock.
    lock.unlock();
    try {
      work();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[scheduler] background work failed: %s\n", error.what());
    }
    lock.lock();
  }
}

}  // namespace kovrin::backend
