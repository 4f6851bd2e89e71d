#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace kovrin::backend {

// What one connection may hold. A client that sends its request head slowly, or one
// address that opens connection after connection, would otherwise keep the request
// workers from everyone else.
struct ConnectionLimits {
  // From the first byte of a request to the blank line that ends its headers.
  std::chrono::milliseconds headerTimeout{5000};
  // Open connections per client address, change streams not counted (they have caps of
  // their own and do not hold request workers).
  std::size_t perAddress = 64;
};

// cpp-httplib's server with its connection loop replaced: the same requests and routing,
// plus the limits above.
class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits = {}) : limits_(limits) {}

  // For a route that keeps its connection for a long time (the change stream), called on
  // the thread serving it: the connection stops counting against its address and its
  // thread leaves the request workers. Returns the connection's socket (so a cap can close
  // it from another thread), or -1 when the caller is not serving a connection.
  static int detachCurrentConnection();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool admit(const std::string& address);
  void release(const std::string& address);

  ConnectionLimits limits_;
  std::mutex mutex_;
  std::map<std::string, std::size_t> openByAddress_;
};

}  // namespace kovrin::backend
