/*
 * Implements the shell's TCP connection and its own-address lookup on Linux sockets. A connection
 * is made in non-blocking mode so that the wait can be bounded, then switched back to blocking; it
 * owns its descriptor until it is closed or moved from. A print job sets the send time-out, sends
 * until all bytes are taken, then finishes and waits for the peer to close. After finishing,
 * nothing more can be sent.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/linux/unique_fd.h"
#include "platform/net.h"
#include "platform/os_error.h"

namespace kovrin::platform {
namespace {

socklen_t toSockaddr(const SocketAddress& address, sockaddr_storage& storage) {
  // Fields not set below, such as the IPv6 scope, stay zero.
  std::memset(&storage, 0, sizeof storage);
  if (address.family == SocketAddress::Family::V4) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(address.port);
    std::memcpy(&v4->sin_addr, address.bytes.data(), 4);
    return sizeof(sockaddr_in);
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  v6->sin6_family = AF_INET6;
  v6->sin6_port = htons(address.port);
  std::memcpy(&v6->sin6_addr, address.bytes.data(), 16);
  return sizeof(sockaddr_in6);
}

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Never negative, because poll takes a negative time-out as "wait for ever". At zero it still
  // reports a socket that is ready already.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Result<TcpConnection> TcpConnection::connect(const SocketAddress& address,
                                             std::chrono::milliseconds timeout) {
  sockaddr_storage storage;
  socklen_t length = toSockaddr(address, storage);
  UniqueFd fd(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) {
    return Result<TcpConnection>::failure(lastOsErrorText());
  }
  // Fixed once, so a wait interrupted by a signal resumes with the time left, not the full
  // time-out.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    if (errno != EINPROGRESS) {
      return Result<TcpConnection>::failure(lastOsErrorText());
    }
    for (;;) {
      pollfd waiter{fd.get(), POLLOUT, 0};
      int ready = ::poll(&waiter, 1, remainingMs(deadline));
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready < 0) {
        return Result<TcpConnection>::failure(lastOsErrorText());
      }
      if (ready == 0) {
        return Result<TcpConnection>::failure(kConnectionTimedOut);
      }
      break;
    }
    // A socket turns writable when the attempt ends, whether it succeeded or failed; SO_ERROR
    // holds the actual outcome, such as a refused connection.
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0) {
      return Result<TcpConnection>::failure(lastOsErrorText());
    }
    if (error != 0) {
      return Result<TcpConnection>::failure(osErrorText(error));
    }
  }
  // Back to blocking: sends wait, bounded by the send time-out.
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Result<TcpConnection>::failure(lastOsErrorText());
  }
  // From here the connection object closes the descriptor.
  return TcpConnection(fd.release());
}

// The source is left with -1, which close() ignores, so the descriptor is closed once only.
TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), sendTimeout_(other.sendTimeout_) {}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were overwritten without this.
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
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
}

Status TcpConnection::setSendTimeout(std::chrono::milliseconds timeout) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  // The remainder becomes microseconds: 2500 ms is 2 s and 500000 µs.
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  if (::setsockopt(static_cast<int>(handle_), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0) {
    return failure(lastOsErrorText());
  }
  // Kept as well as set on the socket, since send() does its own waiting with it. Zero means no
  // limit, and send() then simply blocks.
  sendTimeout_ = timeout;
  return success();
}

// May take fewer bytes than given; the caller sends the rest, and each such call gets the full
// time-out again.
Result<std::size_t> TcpConnection::send(std::span<const std::uint8_t> bytes) {
  const int fd = static_cast<int>(handle_);
  // The time-out counts from the last progress: a blocking send with SO_SNDTIMEO would
  // return a short count after the full time-out and then wait the same again.
  for (;;) {
    if (sendTimeout_.count() > 0) {
      pollfd waiter{fd, POLLOUT, 0};
      int ready = ::poll(&waiter, 1, static_cast<int>(sendTimeout_.count()));
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready < 0) {
        return Result<std::size_t>::failure(lastOsErrorText());
      }
      if (ready == 0) {
        // The same error a blocking send would report when its time-out expires.
        return Result<std::size_t>::failure(osErrorText(EAGAIN));
      }
    }
    // MSG_NOSIGNAL: a printer that hangs up must give an error, not end the shell.
    const int flags = MSG_NOSIGNAL | (sendTimeout_.count() > 0 ? MSG_DONTWAIT : 0);
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), flags);
    if (sent >= 0) {
      return static_cast<std::size_t>(sent);
    }
    // EAGAIN means the buffer space was gone again after poll, so the loop waits once more.
    if (errno != EINTR && errno != EAGAIN) {
      return Result<std::size_t>::failure(lastOsErrorText());
    }
  }
}

Result<bool> TcpConnection::finishAndAwaitPeerClose(std::chrono::milliseconds timeout) {
  const int fd = static_cast<int>(handle_);
  // Closes only the sending side: the printer reads the end of the job after the last byte, while
  // its own close can still be received here.
  if (::shutdown(fd, SHUT_WR) != 0) {
    return Result<bool>::failure(lastOsErrorText());
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Whatever the printer sends back is read and thrown away; left unread, it would hide the end of
  // the stream behind it.
  std::array<std::uint8_t, 512> dropped{};
  for (;;) {
    pollfd waiter{fd, POLLIN, 0};
    const int ready = ::poll(&waiter, 1, remainingMs(deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0) {
      return Result<bool>::failure(lastOsErrorText());
    }
    if (ready == 0) {
      // Out of time is an answer, not an error: the peer has not closed yet.
      return false;
    }
    // The socket is blocking again, so without MSG_DONTWAIT a false wake-up could hold this call
    // past the deadline.
    const ssize_t received = ::recv(fd, dropped.data(), dropped.size(), MSG_DONTWAIT);
    // Zero bytes means the peer closed its side in order; a reset shows up as an error below.
    if (received == 0) {
      return true;
    }
    if (received < 0 && errno != EINTR && errno != EAGAIN) {
      return Result<bool>::failure(lastOsErrorText());
    }
  }
}

std::optional<std::array<std::uint8_t, 4>> outboundIpv4Address() {
  // Any routable address outside the local network picks the outgoing interface; a UDP
  // connect sends nothing. This one is reserved for documentation, so no host owns it.
  constexpr const char* kRouteProbeAddress = "198.51.100.1";
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    return std::nullopt;
  }
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    return std::nullopt;
  }
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(80);
  ::inet_pton(AF_INET, kRouteProbeAddress, &target.sin_addr);
  // Fails when the system has no route, as on a machine that is offline; the caller then gets no
  // address.
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    return std::nullopt;
  }
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  // Connecting replaced the wildcard address with that of the chosen interface, which is read back
  // here.
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.ss_family != AF_INET) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 4> out{};
  std::memcpy(out.data(), &reinterpret_cast<sockaddr_in*>(&local)->sin_addr, 4);
  return out;
}

}  // namespace kovrin::platform
