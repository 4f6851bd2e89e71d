#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.h"

namespace kovrin::platform {

// A parsed socket address literal. Only numeric addresses exist here: printer
// addresses are never resolved through DNS.
struct SocketAddress {
  enum class Family { V4, V6 };
  Family family = Family::V4;
  // V4 uses the first four bytes, network order.
  std::array<std::uint8_t, 16> bytes{};
  std::uint16_t port = 0;
};

// Text for connect failures caused by the time-out; fixed, not a system text.
inline constexpr const char* kConnectionTimedOut = "connection timed out";

// One TCP connection, closed when the object goes away (no shutdown exchange).
class TcpConnection {
 public:
  // Connects within `timeout`. On failure the text is "connection timed out" or the
  // system error text of the refusal.
  static Result<TcpConnection> connect(const SocketAddress& address,
                                       std::chrono::milliseconds timeout);

  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&& other) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;
  ~TcpConnection();

  // A send that can make no progress for this long fails with the system's time-out
  // error ("Resource temporarily unavailable" on Linux).
  Status setSendTimeout(std::chrono::milliseconds timeout);

  // One send call of at most INT32_MAX bytes. Interrupted calls are repeated inside;
  // the count may be short, and zero means the peer took nothing.
  Result<std::size_t> send(std::span<const std::uint8_t> bytes);

  // Ends this side's sending (the peer reads end-of-stream after the last byte) and
  // waits up to `timeout` for the peer to close its side in turn; bytes it sends
  // meanwhile are read and dropped. True when the peer closed, false when the time ran
  // out; an error is the system's text.
  Result<bool> finishAndAwaitPeerClose(std::chrono::milliseconds timeout);

 private:
  explicit TcpConnection(std::intptr_t handle) : handle_(handle) {}
  void close() noexcept;

  std::intptr_t handle_ = -1;
  // Zero: sends wait as long as the system lets them.
  std::chrono::milliseconds sendTimeout_{0};
};

// The machine's IPv4 address on the interface that leads to the wider network (learnt
// by connecting a UDP socket, which sends nothing), or nothing when there is no route,
// no network, or the route is IPv6.
std::optional<std::array<std::uint8_t, 4>> outboundIpv4Address();

}  // namespace kovrin::platform
