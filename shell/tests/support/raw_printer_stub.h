#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace kovrin::testing_support {

// A raw network printer on 127.0.0.1 with an ephemeral port: takes one connection at a
// time, reads it to its end and keeps its bytes, connection by connection. A spooler's
// socket backend connects once per job, so one connection is one printed job. Sends
// nothing back.
class RawPrinterStub {
 public:
  RawPrinterStub() {
    platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int stopPipe[2];
    if (!listener.valid() ||
        ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 8) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe, O_CLOEXEC) != 0) {
      error_ = std::string("loopback listener: ") + std::strerror(errno);
      return;
    }
    port_ = ntohs(address.sin_port);
    listener_ = std::move(listener);
    stopRead_.reset(stopPipe[0]);
    stopWrite_.reset(stopPipe[1]);
    thread_ = std::thread([this] { serve(); });
  }
  RawPrinterStub(const RawPrinterStub&) = delete;
  RawPrinterStub& operator=(const RawPrinterStub&) = delete;
  ~RawPrinterStub() {
    if (thread_.joinable()) {
      const char stop = 's';
      while (::write(stopWrite_.get(), &stop, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
  }

  const std::string& error() const { return error_; }
  std::uint16_t port() const { return port_; }

  std::size_t finishedConnections() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
  }

  std::size_t totalBytes() const {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto& connection : connections_) {
      total += connection.size();
    }
    return total;
  }

  // The bytes of connection number `index` (from 0) once it has ended, or nothing when it
  // has not ended within `timeout`.
  std::optional<std::vector<std::uint8_t>> waitForConnection(std::size_t index,
                                                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return connections_.size() > index; })) {
      return std::nullopt;
    }
    return connections_[index];
  }

 private:
  // Waits until `fd` is readable; false when asked to stop.
  bool waitReadable(int fd) {
    for (;;) {
      pollfd waiters[2] = {{fd, POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
      int ready = ::poll(waiters, 2, -1);
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      return ready > 0 && waiters[1].revents == 0;
    }
  }

  void serve() {
    while (waitReadable(listener_.get())) {
      platform::UniqueFd peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!peer.valid()) {
        continue;
      }
      std::vector<std::uint8_t> received;
      for (;;) {
        if (!waitReadable(peer.get())) {
          return;
        }
        std::uint8_t buffer[65536];
        ssize_t n = ::recv(peer.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
          continue;
        }
        if (n <= 0) {
          break;
        }
        received.insert(received.end(), buffer, buffer + n);
      }
      {
        std::lock_guard lock(mutex_);
        connections_.push_back(std::move(received));
      }
      changed_.notify_all();
    }
  }

  std::string error_;
  std::uint16_t port_ = 0;
  platform::UniqueFd listener_;
  platform::UniqueFd stopRead_;
  platform::UniqueFd stopWrite_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::uint8_t>> connections_;
  std::thread thread_;
};

}  // namespace kovrin::testing_support
