#pragma once

#include <string>
#include <string_view>

#include "platform/net.h"
#include "platform/result.h"

namespace kovrin {

// Text of every address that is not a socket address literal.
inline constexpr const char* kInvalidSocketAddressSyntax = "invalid socket address syntax";

// Parses "a.b.c.d:port" or "[v6]:port". Host names are not literals and never resolve.
Result<platform::SocketAddress> parseSocketAddress(std::string_view text);

// Dotted text of an IPv4 address ("192.168.1.20").
std::string ipv4Text(const std::array<std::uint8_t, 4>& address);

}  // namespace kovrin
