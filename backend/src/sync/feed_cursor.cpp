/*
 * Turns a feed position into opaque text for the client and back. encodeCursor() packs the fields
 * as JSON and wraps that in base64url; decodeCursor() undoes both steps, then checks the fields,
 * because readFeedPage() binds them into its query as they are. Nothing is kept between calls, so
 * the text carries the whole paging state. Whether the seller in it is the caller is compared in
 * the pull route.
 */
#include "sync/feed_cursor.h"

#include <nlohmann/json.hpp>

#include <array>

#include "store/clock.h"

namespace kovrin::backend {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Raise this when the fields change shape: decodeCursor() then refuses older cursors, and the pull
// route tells the client to start again.
constexpr int kCursorVersion = 1;

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  if (c == '-') {
    return 62;
  }
  if (c == '_') {
    return 63;
  }
  return -1;
}

// True only for the exact text isoTime() would write. The feed compares stamps as text, so another
// spelling of the same time could sort wrongly.
bool isStamp(const std::string& text) {
  auto time = parseIsoTime(text);
  return time && isoTime(*time) == text;
}

}  // namespace

std::string base64UrlEncode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Through unsigned char because plain char may be signed: 0xff would widen to -1 and overwrite
    // the other bytes' bits.
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[value >> 18 & 63];
    out += kAlphabet[value >> 12 & 63];
    out += kAlphabet[value >> 6 & 63];
    out += kAlphabet[value & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left over gives two characters: 'M' (77) splits into 19 and 16, "TQ".
  if (rest == 1) {
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[value >> 18 & 63];
    out += kAlphabet[value >> 12 & 63];
  } else if (rest == 2) {
    const unsigned value =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[value >> 18 & 63];
    out += kAlphabet[value >> 12 & 63];
    out += kAlphabet[value >> 6 & 63];
  }
  return out;
}

std::optional<std::string> base64UrlDecode(const std::string& text) {
  if (text.size() % 4 == 1) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int value = sextet(c);
    if (value < 0) {
      return std::nullopt;
    }
    // Old bits are not cleared; they shift out at the top, and the mask below picks the eight
    // wanted. "TQ" gives 19 * 64 + 16 = 1232 in 12 bits, 1232 >> 4 is 77 again, and the four spare
    // bits are dropped.
    buffer = buffer << 6 | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(buffer >> bits & 0xff);
    }
  }
  return out;
}

std::string encodeCursor(const FeedCursor& cursor) {
  const nlohmann::json fields = {{"v", kCursorVersion},   {"s", cursor.sellerId},
                                 {"h", cursor.highWater}, {"a", cursor.lastStamp},
                                 {"t", cursor.lastTable}, {"i", cursor.lastId}};
  return base64UrlEncode(fields.dump());
}

std::optional<FeedCursor> decodeCursor(const std::string& text) {
  // Cursors are small; anything long is not one of ours.
  if (text.empty() || text.size() > 2048) {
    return std::nullopt;
  }
  auto raw = base64UrlDecode(text);
  if (!raw) {
    return std::nullopt;
  }
  // With exceptions off, bad JSON comes back as a discarded value, which the is_object() test
  // turns down too.
  const auto fields = nlohmann::json::parse(*raw, nullptr, false);
  if (!fields.is_object()) {
    return std::nullopt;
  }
  auto version = fields.find("v");
  if (version == fields.end() || !version->is_number_integer() || *version != kCursorVersion) {
    return std::nullopt;
  }
  FeedCursor cursor;
  const std::array<std::pair<const char*, std::string*>, 5> parts = {{{"s", &cursor.sellerId},
                                                                      {"h", &cursor.highWater},
                                                                      {"a", &cursor.lastStamp},
                                                                      {"t", &cursor.lastTable},
                                                                      {"i", &cursor.lastId}}};
  for (const auto& [key, target] : parts) {
    auto found = fields.find(key);
    if (found == fields.end() || !found->is_string()) {
      return std::nullopt;
    }
    *target = found->get<std::string>();
  }
  // Both stamps have one form once isStamp() holds, so comparing them as text compares the times.
  if (cursor.sellerId.empty() || !isStamp(cursor.highWater) || !isStamp(cursor.lastStamp) ||
      cursor.lastStamp > cursor.highWater) {
    return std::nullopt;
  }
  return cursor;
}

}  // namespace kovrin::backend
