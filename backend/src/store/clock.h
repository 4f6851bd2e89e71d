#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kovrin::backend {

// ISO 8601 UTC text with milliseconds ("2026-12-15T04:11:45.123Z"), the form the
// console writes and compares as text.
std::string isoTime(std::chrono::system_clock::time_point time);
// Parses isoTime's form (and the same without milliseconds); nothing on bad text.
std::optional<std::chrono::system_clock::time_point> parseIsoTime(const std::string& text);

// The server's time and the stamps for changes. Each stamp is later than the one before,
// even within one millisecond, so stamps order the change feed exactly as the writes
// committed. Every rule that depends on "now" (abandoned checkouts, overdue invoices,
// expiring codes and sessions) reads now() here, so that a development server can move
// its time forward (advance) to try those rules without waiting.
class ChangeClock {
 public:
  using Source = std::function<std::chrono::system_clock::time_point()>;
  explicit ChangeClock(Source source = [] { return std::chrono::system_clock::now(); })
      : source_(std::move(source)) {}

  // Carries on after the latest stamp already stored (at start-up).
  void advancePast(const std::string& stamp);
  std::string next();
  std::chrono::system_clock::time_point now() const {
    return source_() + std::chrono::milliseconds(offsetMillis_.load());
  }
  // Moves the clock forward only: stamps already written stay in the past, so the
  // change feed keeps its order.
  void advance(std::chrono::milliseconds by);
  std::chrono::milliseconds offset() const { return std::chrono::milliseconds(offsetMillis_); }

 private:
  Source source_;
  std::atomic<std::int64_t> offsetMillis_ = 0;
  std::mutex mutex_;
  std::int64_t lastMillis_ = 0;
};

// A 24-digit lower-case hexadecimal object id: creation second, random bytes, counter.
std::string newObjectId();

// A random text of `bytes` random bytes in URL-safe base64, for tokens and links.
std::string randomToken(std::size_t bytes = 24);

}  // namespace kovrin::backend
