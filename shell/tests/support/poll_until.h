#pragma once

#include <chrono>
#include <thread>

namespace kovrin::testing_support {

// Asks `done` until it says yes or `timeout` has passed; true when it said yes. Every wait
// on an outside service goes through here so that a broken service costs seconds, not a
// hung test run.
template <typename Predicate>
bool pollUntil(std::chrono::milliseconds timeout, Predicate done,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace kovrin::testing_support
