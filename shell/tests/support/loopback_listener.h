/*
 * Binds a listening IPv4 socket to a port the kernel picks and collects what one client sends.
 * Listening starts in the constructor, so a client can connect before receiveOne() has reached
 * accept. The listener must outlive the returned future, whose thread uses the same descriptor.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace kovrin::testing_support {

// A TCP listener on 127.0.0.1 with an ephemeral port: the stand-in network printer.
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = 16) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero here, which asks the kernel for a free one; getsockname below reads back
    // its choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, backlog);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }

  std::uint16_t port() const { return port_; }
  int fd() const { return fd_; }

  // Accepts one connection and reads it to its end on a thread of its own.
  std::future<std::vector<std::uint8_t>> receiveOne() {
    // A future from std::async waits in its destructor, so dropping it blocks until a client has
    // connected and finished.
    return std::async(std::launch::async, [fd = fd_] {
      std::vector<std::uint8_t> received;
      int peer = ::accept(fd, nullptr, nullptr);
      if (peer < 0) {
        return received;
      }
      std::uint8_t buffer[65536];
      for (;;) {
        ssize_t n = ::read(peer, buffer, sizeof buffer);
        // Zero means the peer closed its side; a read error also ends the loop and keeps the bytes
        // received so far.
        if (n <= 0) {
          break;
        }
        received.insert(received.end(), buffer, buffer + n);
      }
      ::close(peer);
      return received;
    });
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace kovrin::testing_support
