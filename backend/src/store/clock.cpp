/*
 * Turns times into fixed-width UTC text and back, hands out strictly increasing change stamps, and
 * makes random ids and tokens. `next` builds on the last stamp issued, which `advancePast` can
 * raise beforehand; both hold the mutex, while the forward offset is atomic because `now` reads it
 * without locking. Ids and tokens draw on OpenSSL's generator and throw when it fails.
 */
#include "store/clock.h"

#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kovrin::backend {

std::string isoTime(std::chrono::system_clock::time_point time) {
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis % 1000));
  return text;
}

std::optional<std::chrono::system_clock::time_point> parseIsoTime(const std::string& text) {
  std::tm utc{};
  int millis = 0;
  int consumed = 0;
  // %n stores how many characters were read but doesn't count as a conversion, so a full match
  // returns 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &utc.tm_year, &utc.tm_mon,
                  &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &consumed) != 6) {
    return std::nullopt;
  }
  std::string rest = text.substr(static_cast<std::size_t>(consumed));
  // Five characters are the least that hold a dot, three digits and a suffix. In ".1234567Z" the
  // 123 becomes the milliseconds, the loop skips 4567, and "Z" is left for the check below.
  if (rest.size() >= 5 && rest[0] == '.') {
    millis = std::atoi(rest.substr(1, 3).c_str());
    rest = rest.substr(4);
    while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
      rest = rest.substr(1);
    }
  }
  if (rest != "Z" && rest != "+00:00") {
    return std::nullopt;
  }
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  const std::time_t seconds = timegm(&utc);
  return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

void ChangeClock::advancePast(const std::string& stamp) {
  if (auto time = parseIsoTime(stamp)) {
    std::lock_guard lock(mutex_);
    // An older stamp leaves the last one as it is, and so does text that doesn't parse.
    lastMillis_ = std::max(
        lastMillis_,
        std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch()).count());
  }
}

void ChangeClock::advance(std::chrono::milliseconds by) {
  if (by.count() < 0) {
    throw std::invalid_argument("the clock only moves forward");
  }
  offsetMillis_ += by.count();
}

std::string ChangeClock::next() {
  std::lock_guard lock(mutex_);
  const std::int64_t current =
      std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
  // With the last stamp at 5000 ms, a call at 5000 gives 5001, and one at 4990 would still give
  // 5001, so a source that steps back can't repeat or reorder stamps.
  lastMillis_ = std::max(current, lastMillis_ + 1);
  return isoTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(lastMillis_)));
}

namespace {

void randomBytes(unsigned char* out, std::size_t size) {
  if (RAND_bytes(out, static_cast<int>(size)) != 1) {
    throw std::runtime_error("no randomness available");
  }
}

}  // namespace

std::string newObjectId() {
  static std::atomic<std::uint32_t> counter = [] {
    unsigned char seed[3];
    randomBytes(seed, sizeof seed);
    return static_cast<std::uint32_t>(seed[0] << 16 | seed[1] << 8 | seed[2]);
  }();
  static const auto machine = [] {
    std::array<unsigned char, 5> bytes{};
    randomBytes(bytes.data(), bytes.size());
    return bytes;
  }();
  const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
  // Keeps 24 bits, so the counter prints as exactly six digits and wraps to zero. With 8 digits of
  // time and 10 of machine bytes that makes 24, plus the terminator in `text`.
  const std::uint32_t count = counter.fetch_add(1) & 0xffffff;
  char text[25];
  std::snprintf(text, sizeof text, "%08x%02x%02x%02x%02x%02x%06x", seconds, machine[0], machine[1],
                machine[2], machine[3], machine[4], count);
  return text;
}

std::string randomToken(std::size_t bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string raw(bytes, '\0');
  randomBytes(reinterpret_cast<unsigned char*>(raw.data()), raw.size());
  std::string out;
  for (unsigned char c : raw) {
    // The alphabet has 64 characters, so each one stands for 4 of the 256 byte values and none is
    // favoured. A byte gives one character with 6 random bits: 24 bytes make 24 characters.
    out += kAlphabet[c & 63];
  }
  return out;
}

}  // namespace kovrin::backend
