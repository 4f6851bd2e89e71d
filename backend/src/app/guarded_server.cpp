#include "app/guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "app/connection_pool.h"

namespace kovrin::backend {
namespace {

using Clock = std::chrono::steady_clock;

std::string addressOf(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  port = 0;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  return text;
}

// Waits until the socket can be read (or written); false when `wait` passed first.
bool ready(int sock, short events, std::chrono::milliseconds wait) {
  pollfd entry{sock, events, 0};
  for (;;) {
    const int result = ::poll(&entry, 1, static_cast<int>(std::max<long>(0, wait.count())));
    if (result < 0 && errno == EINTR) {
      continue;
    }
    return result > 0;
  }
}

// The socket as cpp-httplib reads and writes a connection, with a deadline for the head of
// each request on top of the per-read time-out (a byte every few seconds never trips that).
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int sock, std::chrono::milliseconds readTimeout,
                   std::chrono::milliseconds writeTimeout)
      : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  // A new request starts: its head must be complete within `limit`.
  void beginRequest(std::chrono::milliseconds limit) {
    headDeadline_ = Clock::now() + limit;
    headEnd_ = 0;
    headTimedOut_ = false;
    written_ = 0;
  }
  bool headTimedOut() const { return headTimedOut_; }
  std::size_t written() const { return written_; }
  bool buffered() const { return begin_ < end_; }

  bool is_readable() const override { return buffered() || ready(sock_, POLLIN, readTimeout_); }
  bool is_writable() const override { return ready(sock_, POLLOUT, writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (!buffered() && !fill()) {
      return -1;
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    noteHead(ptr, n);
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // cpp-httplib answers a head it could not read with a 400; a late one gets our 408.
    if (headTimedOut_) {
      return -1;
    }
    return writeRaw(ptr, size);
  }
  ssize_t writeRaw(const char* ptr, size_t size) {
    if (!is_writable()) {
      return -1;
    }
    const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    if (n > 0) {
      written_ += static_cast<std::size_t>(n);
    }
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length);
    ip = addressOf(address, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length);
    ip = addressOf(address, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  bool fill() {
    auto wait = readTimeout_;
    if (headDeadline_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*headDeadline_ - Clock::now());
      if (left <= wait) {
        // Past the deadline a byte already waiting does not count either.
        if (left.count() <= 0 || !ready(sock_, POLLIN, left)) {
          headTimedOut_ = true;
          return false;
        }
      }
    }
    if (!ready(sock_, POLLIN, wait)) {
      return false;
    }
    ssize_t n;
    do {
      n = ::recv(sock_, buffer_, sizeof buffer_, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      return false;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    return n > 0;
  }

  // Follows the bytes handed out until the blank line that ends the head.
  void noteHead(const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n && headDeadline_; ++i) {
      const char c = data[i];
      if (c == '\n') {
        headEnd_ = headEnd_ >= 1 ? 2 : 1;
        if (headEnd_ == 2) {
          headDeadline_.reset();
        }
      } else if (c != '\r') {
        headEnd_ = 0;
      }
    }
  }

  int sock_;
  std::chrono::milliseconds readTimeout_;
  std::chrono::milliseconds writeTimeout_;
  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::optional<Clock::time_point> headDeadline_;
  int headEnd_ = 0;  // line ends in a row seen (a bare CR does not count)
  bool headTimedOut_ = false;
  std::size_t written_ = 0;
};

// An answer written straight to the socket, for the cases where no request was read.
void answerRaw(ConnectionStream& stream, int status, const char* reason, const std::string& error) {
  const std::string body = nlohmann::json{{"error", error}}.dump();
  const std::string text =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = stream.writeRaw(text.data() + sent, text.size() - sent);
    if (n <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

// The connection the current thread serves, for detachCurrentConnection().
struct CurrentConnection {
  GuardedServer* server = nullptr;
  int sock = -1;
  bool counted = false;  // still counted against its address
};
thread_local CurrentConnection current;

}  // namespace

int GuardedServer::detachCurrentConnection() {
  if (current.server == nullptr) {
    return -1;
  }
  if (current.counted) {
    int port = 0;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getpeername(current.sock, reinterpret_cast<sockaddr*>(&address), &length);
    current.server->release(addressOf(address, port));
    current.counted = false;
  }
  ConnectionPool::detachCurrentThread();
  return current.sock;
}

bool GuardedServer::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto& open = openByAddress_[address];
  if (open >= limits_.perAddress) {
    return false;
  }
  ++open;
  return true;
}

void GuardedServer::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = openByAddress_.find(address);
  if (it != openByAddress_.end() && --it->second == 0) {
    openByAddress_.erase(it);
  }
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  ConnectionStream stream(
      sock,
      std::chrono::duration_cast<milliseconds>(seconds(read_timeout_sec_) +
                                               std::chrono::microseconds(read_timeout_usec_)),
      std::chrono::duration_cast<milliseconds>(seconds(write_timeout_sec_) +
                                               std::chrono::microseconds(write_timeout_usec_)));
  std::string address;
  int port = 0;
  stream.get_remote_ip_and_port(address, port);

  bool ok = false;
  if (!admit(address)) {
    answerRaw(stream, 503, "Service Unavailable",
              "Too many open connections from " + address + " (at most " +
                  std::to_string(limits_.perAddress) + ")");
  } else {
    current = {this, sock, true};
    // As cpp-httplib's own loop: requests one after another while the client keeps the
    // connection and the server runs.
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
      const auto idleUntil = Clock::now() + seconds(keep_alive_timeout_sec_);
      bool waiting = !stream.buffered();
      // In short steps, so a stopping server is not kept waiting for an idle client.
      while (waiting && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil) {
        waiting = !ready(sock, POLLIN, milliseconds(100));
      }
      if (waiting || svr_sock_ == INVALID_SOCKET) {
        break;
      }
      stream.beginRequest(limits_.headerTimeout);
      bool closed = false;
      ok = process_request(stream, left == 1, closed, [](httplib::Request&) {});
      if (stream.headTimedOut()) {
        if (stream.written() == 0) {
          answerRaw(stream, 408, "Request Timeout",
                    "The request's headers did not arrive within " +
                        std::to_string(limits_.headerTimeout.count()) + " ms");
        }
        break;
      }
      // A stream's connection ends with the stream: its thread is no request worker.
      if (!ok || closed || !current.counted) {
        break;
      }
    }
    if (current.counted) {
      release(address);
    }
    current = {};
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace kovrin::backend
