/*
 * Opens TCP connections with a bounded wait, sends on them, closes them in an orderly way, and
 * finds the machine's outgoing IPv4 address, all through Winsock. The two entry points that create
 * sockets, connect and outboundIpv4Address, start Winsock first; the other methods work on a
 * handle that connect produced and so rely on that start. A connection is non-blocking only while
 * it is being established and is blocking afterwards, which the send time-out needs. Failures
 * become text through osErrorText, except the fixed time-out text.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/net.h"
#include "platform/os_error.h"

namespace kovrin::platform {

namespace {

// Winsock must be started once per process before any socket call; a function-local
// static makes that thread-safe. The result code is kept so later calls can report it.
int winsockStartupError() {
  struct Winsock {
    int error = 0;
    Winsock() {
      WSADATA data{};
      error = WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() {
      // WSACleanup may only balance a successful WSAStartup, so a failed start is left alone.
      if (error == 0) {
        WSACleanup();
      }
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
  };
  static Winsock winsock;
  return winsock.error;
}

// SOCKET is an unsigned pointer-sized integer; INVALID_SOCKET (all bits set) becomes -1.
std::intptr_t toHandle(SOCKET socket) {
  return static_cast<std::intptr_t>(socket);
}
SOCKET toSocket(std::intptr_t handle) {
  return static_cast<SOCKET>(handle);
}

// Must run before another socket call, closesocket included, can replace the thread's last error.
std::string lastSocketErrorText() {
  return osErrorText(WSAGetLastError());
}

// Closes a socket that no TcpConnection owns.
class SocketGuard {
 public:
  explicit SocketGuard(SOCKET socket) : socket_(socket) {}
  SocketGuard(const SocketGuard&) = delete;
  SocketGuard& operator=(const SocketGuard&) = delete;
  ~SocketGuard() {
    if (socket_ != INVALID_SOCKET) {
      closesocket(socket_);
    }
  }
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

Status setBlocking(SOCKET socket, bool blocking) {
  // FIONBIO takes the opposite sense: nonzero turns non-blocking mode on.
  u_long nonBlocking = blocking ? 0 : 1;
  if (ioctlsocket(socket, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
    return failure(lastSocketErrorText());
  }
  return success();
}

// Splits milliseconds into seconds and microseconds: 1500 ms gives 1 s and 500000 us. A negative
// time becomes zero, which makes select poll and return at once. The seconds are capped because
// long has 32 bits on Windows.
timeval toTimeval(std::chrono::milliseconds timeout) {
  const long long ms = std::max<long long>(timeout.count(), 0);
  timeval value{};
  value.tv_sec = static_cast<long>(std::min<long long>(ms / 1000, LONG_MAX));
  value.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return value;
}

}  // namespace

Result<TcpConnection> TcpConnection::connect(const SocketAddress& address,
                                             std::chrono::milliseconds timeout) {
  if (int error = winsockStartupError(); error != 0) {
    return Result<TcpConnection>::failure(osErrorText(error));
  }
  sockaddr_storage storage{};
  int storageLength = 0;
  if (address.family == SocketAddress::Family::V4) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    // The port is held in host order and needs swapping; the address bytes are already in network
    // order and are copied as they stand.
    v4->sin_port = htons(address.port);
    std::memcpy(&v4->sin_addr, address.bytes.data(), 4);
    storageLength = sizeof(sockaddr_in);
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(address.port);
    std::memcpy(&v6->sin6_addr, address.bytes.data(), 16);
    storageLength = sizeof(sockaddr_in6);
  }

  SOCKET socket = ::socket(storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    return Result<TcpConnection>::failure(lastSocketErrorText());
  }
  // Owned from here on, so every early return closes it.
  TcpConnection connection(toHandle(socket));

  // A blocking connect would wait for the system's own time-out. Non-blocking, it returns
  // WSAEWOULDBLOCK while the handshake runs, and select below applies the caller's limit.
  if (auto nonBlocking = setBlocking(socket, false); !nonBlocking) {
    return Result<TcpConnection>::failure(nonBlocking.error());
  }
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&storage), storageLength) ==
      SOCKET_ERROR) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      return Result<TcpConnection>::failure(osErrorText(error));
    }
    // Winsock signals a failed connect through the exception set, not the write set.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval wait = toTimeval(timeout);
    // Winsock ignores the first argument. Afterwards the sets hold only the sockets that are
    // ready, which the check of the failed set relies on.
    const int ready = select(0, nullptr, &writable, &failed, &wait);
    if (ready == SOCKET_ERROR) {
      return Result<TcpConnection>::failure(lastSocketErrorText());
    }
    if (ready == 0) {
      return Result<TcpConnection>::failure(kConnectionTimedOut);
    }
    int socketError = 0;
    int length = sizeof(socketError);
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&socketError), &length) ==
        SOCKET_ERROR) {
      return Result<TcpConnection>::failure(lastSocketErrorText());
    }
    // A socket in the exception set did not connect even if SO_ERROR reads zero; without a
    // substitute code it would be returned as a working connection.
    if (socketError == 0 && FD_ISSET(socket, &failed)) {
      socketError = WSAECONNREFUSED;
    }
    if (socketError != 0) {
      return Result<TcpConnection>::failure(osErrorText(socketError));
    }
  }
  // SO_SNDTIMEO has no effect on a non-blocking socket, and send would fail with WSAEWOULDBLOCK
  // whenever the buffer is full.
  if (auto blocking = setBlocking(socket, true); !blocking) {
    return Result<TcpConnection>::failure(blocking.error());
  }
  return connection;
}

// The source is left with -1, so its destructor does not close the socket that now belongs to this
// object.
TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), sendTimeout_(other.sendTimeout_) {}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  // Without this test a self-move would close the socket it is meant to keep.
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
    sendTimeout_ = other.sendTimeout_;
  }
  return *this;
}

TcpConnection::~TcpConnection() {
  close();
}

void TcpConnection::close() noexcept {
  if (handle_ != -1) {
    closesocket(toSocket(handle_));
    handle_ = -1;
  }
}

Status TcpConnection::setSendTimeout(std::chrono::milliseconds timeout) {
  // Winsock takes this time-out as a DWORD of milliseconds, not a timeval. Zero means no limit,
  // and a negative value is clamped to that too.
  const DWORD ms = static_cast<DWORD>(std::clamp<long long>(timeout.count(), 0, MAXDWORD));
  if (setsockopt(toSocket(handle_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms),
                 sizeof(ms)) == SOCKET_ERROR) {
    return failure(lastSocketErrorText());
  }
  sendTimeout_ = timeout;
  return success();
}

Result<std::size_t> TcpConnection::send(std::span<const std::uint8_t> bytes) {
  // Winsock takes an int length, so a 3,000,000,000-byte buffer offers at most 2,147,483,647 bytes
  // here and the caller has to send the rest.
  const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
  for (;;) {
    const int sent =
        ::send(toSocket(handle_), reinterpret_cast<const char*>(bytes.data()), length, 0);
    if (sent != SOCKET_ERROR) {
      return static_cast<std::size_t>(sent);
    }
    const int error = WSAGetLastError();
    if (error != WSAEINTR) {
      return Result<std::size_t>::failure(osErrorText(error));
    }
  }
}

Result<bool> TcpConnection::finishAndAwaitPeerClose(std::chrono::milliseconds timeout) {
  const SOCKET socket = toSocket(handle_);
  if (shutdown(socket, SD_SEND) == SOCKET_ERROR) {
    return Result<bool>::failure(lastSocketErrorText());
  }
  // Fixed once, so each round waits only for what remains: with 2000 ms, data arriving after 1500
  // ms leaves 500 ms for the next select.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char dropped[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait = toTimeval(left);
    const int ready = select(0, &readable, nullptr, nullptr, &wait);
    if (ready == SOCKET_ERROR) {
      return Result<bool>::failure(lastSocketErrorText());
    }
    if (ready == 0) {
      return false;
    }
    // Zero is the peer's orderly close. Received bytes are overwritten by the next round.
    const int received = recv(socket, dropped, static_cast<int>(sizeof dropped), 0);
    if (received == 0) {
      return true;
    }
    if (received == SOCKET_ERROR && WSAGetLastError() != WSAEINTR) {
      return Result<bool>::failure(lastSocketErrorText());
    }
  }
}

std::optional<std::array<std::uint8_t, 4>> outboundIpv4Address() {
  if (winsockStartupError() != 0) {
    return std::nullopt;
  }
  SocketGuard socket(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (socket.get() == INVALID_SOCKET) {
    return std::nullopt;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = 0;
  // Any interface and port 0 leave the choice to the system; connect below then settles the local
  // address.
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) ==
      SOCKET_ERROR) {
    return std::nullopt;
  }
  // A documentation-range address (TEST-NET-2): connecting a UDP socket only asks the
  // routing table for the outgoing interface, so no packet leaves the machine.
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(80);
  remote.sin_addr.s_addr = htonl((198u << 24) | (51u << 16) | (100u << 8) | 1u);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) ==
      SOCKET_ERROR) {
    return std::nullopt;
  }
  sockaddr_storage bound{};
  int length = sizeof(bound);
  // Read after connect, since until then the socket is bound to 0.0.0.0.
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) == SOCKET_ERROR ||
      bound.ss_family != AF_INET) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 4> address{};
  std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(&bound)->sin_addr, 4);
  return address;
}

}  // namespace kovrin::platform
