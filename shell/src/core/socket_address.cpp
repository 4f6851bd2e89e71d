/*
 * Turns address literals into the family, bytes and port that the network layer takes, without any
 * name lookup. The text is split at its last colon into host and port; a bracketed host is read as
 * IPv6, any other as IPv4. The helpers return nothing on bad input, and parseSocketAddress maps
 * each such case to the same error text. Address bytes are kept in the order they are written,
 * highest first.
 */
#include "core/socket_address.h"

#include <charconv>
#include <optional>
#include <vector>

namespace kovrin {
namespace {

using platform::SocketAddress;

// Accepts digits only, without sign or spaces. The limit of ten characters keeps the 64-bit sum
// from overflowing before it is compared with `max`. Leading zeros pass here; parseIpv4 refuses
// them itself.
std::optional<std::uint32_t> parseDecimal(std::string_view text, std::uint32_t max) {
  if (text.empty() || text.size() > 10) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > max) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Four decimal octets. A leading zero is refused ("010" could be read as octal by other
// tools, so it is ambiguous).
std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text) {
  std::array<std::uint8_t, 4> out{};
  std::size_t part = 0;
  std::size_t start = 0;
  // Runs one step past the end so that the end of the text closes the last octet just as a dot
  // would.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i != text.size() && text[i] != '.') {
      continue;
    }
    // A fifth octet must be refused before the store below, which would otherwise write past the
    // array.
    if (part == 4) {
      return std::nullopt;
    }
    std::string_view octet = text.substr(start, i - start);
    if (octet.size() > 3 || (octet.size() > 1 && octet[0] == '0')) {
      return std::nullopt;
    }
    // An empty octet, as in "1..2.3", is refused by parseDecimal.
    auto value = parseDecimal(octet, 255);
    if (!value) {
      return std::nullopt;
    }
    out[part++] = static_cast<std::uint8_t>(*value);
    start = i + 1;
  }
  if (part != 4) {
    return std::nullopt;
  }
  return out;
}

// Four hex digits always fit in 16 bits. The check on `ptr` refuses text that is only partly hex:
// "12g" stops at the "g", and "0x1" at the "x".
std::optional<std::uint16_t> parseHexGroup(std::string_view text) {
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  std::uint16_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Empty text gives no parts rather than one empty part, so the bare side of "::1" counts as zero
// groups. A stray colon, as in "1:", does give an empty part, which parseHexGroup then refuses.
std::vector<std::string_view> splitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  if (text.empty()) {
    return parts;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ':') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Groups of one side of "::": hex groups, the last of which may be an embedded IPv4.
std::optional<std::vector<std::uint8_t>> parseIpv6Side(std::string_view text, bool allowIpv4Tail) {
  std::vector<std::uint8_t> bytes;
  auto parts = splitColons(text);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    if (last && allowIpv4Tail && parts[i].find('.') != std::string_view::npos) {
      auto v4 = parseIpv4(parts[i]);
      if (!v4) {
        return std::nullopt;
      }
      bytes.insert(bytes.end(), v4->begin(), v4->end());
      continue;
    }
    auto group = parseHexGroup(parts[i]);
    if (!group) {
      return std::nullopt;
    }
    // High byte first: the group "fe80" becomes 0xfe, 0x80.
    bytes.push_back(static_cast<std::uint8_t>(*group >> 8));
    bytes.push_back(static_cast<std::uint8_t>(*group & 0xff));
  }
  return bytes;
}

std::optional<std::array<std::uint8_t, 16>> parseIpv6(std::string_view text) {
  std::array<std::uint8_t, 16> out{};
  std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    auto bytes = parseIpv6Side(text, true);
    // Without "::" the text must fill all 16 bytes: eight groups, or six groups and an embedded
    // IPv4 address.
    if (!bytes || bytes->size() != 16) {
      return std::nullopt;
    }
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
  }
  std::string_view head = text.substr(0, gap);
  std::string_view tail = text.substr(gap + 2);
  if (tail.find("::") != std::string_view::npos) {
    return std::nullopt;
  }
  // An embedded IPv4 address may only end the whole address, so the side before the "::" does not
  // allow one.
  auto headBytes = parseIpv6Side(head, false);
  auto tailBytes = parseIpv6Side(tail, true);
  // "::" stands for at least one zero group.
  if (!headBytes || !tailBytes || headBytes->size() + tailBytes->size() > 14) {
    return std::nullopt;
  }
  // The head fills from the front and the tail is aligned to the end; the zeros set at the start
  // remain between them. "fe80::1" sets bytes 0 and 1 to fe 80 and bytes 14 and 15 to 00 01.
  std::copy(headBytes->begin(), headBytes->end(), out.begin());
  std::copy(tailBytes->begin(), tailBytes->end(), out.end() - static_cast<long>(tailBytes->size()));
  return out;
}

}  // namespace

Result<SocketAddress> parseSocketAddress(std::string_view text) {
  auto fail = [] { return Result<SocketAddress>::failure(kInvalidSocketAddressSyntax); };
  // The last colon is the one before the port, since an IPv6 host has colons of its own:
  // "[::1]:9100" splits into "[::1]" and "9100".
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return fail();
  }
  auto port = parseDecimal(text.substr(colon + 1), 65535);
  if (!port) {
    return fail();
  }
  std::string_view host = text.substr(0, colon);
  SocketAddress address;
  address.port = static_cast<std::uint16_t>(*port);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    auto v6 = parseIpv6(host.substr(1, host.size() - 2));
    if (!v6) {
      return fail();
    }
    address.family = SocketAddress::Family::V6;
    address.bytes = *v6;
    return address;
  }
  // An IPv6 address without brackets ends up here and fails, because a colon is not a digit.
  auto v4 = parseIpv4(host);
  if (!v4) {
    return fail();
  }
  address.family = SocketAddress::Family::V4;
  std::copy(v4->begin(), v4->end(), address.bytes.begin());
  return address;
}

std::string ipv4Text(const std::array<std::uint8_t, 4>& address) {
  return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' +
         std::to_string(address[2]) + '.' + std::to_string(address[3]);
}

}  // namespace kovrin
