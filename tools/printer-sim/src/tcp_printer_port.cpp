/*
 * Listens on a TCP port and treats whatever one client sends before closing as one job. The
 * constructor binds the first address that works and records it. serve is a single-threaded poll
 * loop that accepts clients, collects their bytes side by side and passes a job to the writer when
 * its connection ends. A stop request ends the loop, and unfinished jobs are then written with a
 * note in their source.
 */
#include "tcp_printer_port.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "stop_signal.h"

namespace kovrin::printersim {
namespace {

// How long poll waits before looking at the stop flag again.
constexpr int kStopCheckMs = 200;

// Brackets around an IPv6 host keep its own colons apart from the one before the port. Any other
// family is read as IPv4.
std::string socketAddress(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
    return std::string("[") + host + "]:" + std::to_string(port);
  }
  const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
  inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
  port = ntohs(v4->sin_port);
  return std::string(host) + ":" + std::to_string(port);
}

// One client and all it has sent so far; the bytes stay in memory until the connection ends.
struct Connection {
  UniqueFd socket;
  std::string peer;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

TcpPrinterPort::TcpPrinterPort(const std::string& host, int port) {
  const std::string wanted = host + ":" + std::to_string(port);
  addrinfo hints{};
  // Allows both IPv4 and IPv6 results, which are tried below in the order the lookup returns them.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup != 0) {
    // getaddrinfo reports through its own return code, which needs gai_strerror rather than
    // strerror.
    throw std::runtime_error("cannot listen on " + wanted + ": " + gai_strerror(lookup));
  }
  // Frees the address list on every way out, including the throw at the end.
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
  // Holds the reason of the latest failed candidate, so the final message names only that one.
  std::string failure = "no address";
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    UniqueFd socket(::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                             candidate->ai_protocol));
    if (!socket.valid()) {
      failure = std::strerror(errno);
      continue;
    }
    const int yes = 1;
    // Lets a restarted simulator bind the port while old connections on it are still in TIME_WAIT.
    setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(socket.get(), candidate->ai_addr, candidate->ai_addrlen) != 0 ||
        ::listen(socket.get(), 16) != 0) {
      failure = std::strerror(errno);
      continue;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the socket for its real address: with port 0 the system picks a free port, and this is
    // how the chosen number is learnt.
    getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length);
    address_ = socketAddress(bound);
    listener_ = std::move(socket);
    return;
  }
  throw std::runtime_error("cannot listen on " + wanted + ": " + failure);
}

void TcpPrinterPort::serve(JobWriter& writer) {
  // A list allows one connection to be erased while the others stay in place and in order.
  std::list<Connection> connections;
  std::vector<std::uint8_t> chunk(65536);
  while (!stopRequested()) {
    // Rebuilt on each pass. Slot 0 is the listener and the connections follow in list order, a
    // match that the index below depends on.
    std::vector<pollfd> watched{{listener_.get(), POLLIN, 0}};
    for (const Connection& connection : connections) {
      watched.push_back({connection.socket.get(), POLLIN, 0});
    }
    const int ready = ::poll(watched.data(), watched.size(), kStopCheckMs);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error(std::string("waiting for printer connections failed: ") +
                               std::strerror(errno));
    }
    // Takes one client per pass. Others that are waiting keep the listener readable, so the next
    // poll returns at once.
    if (watched[0].revents & POLLIN) {
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      UniqueFd accepted(
          ::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
      if (accepted.valid()) {
        connections.push_back({std::move(accepted), "tcp " + socketAddress(peer), {}});
      }
    }
    std::size_t index = 1;
    for (auto connection = connections.begin(); connection != connections.end(); ++index) {
      // A client accepted in this pass has no slot yet. With two older connections watched has 3
      // entries, so the new one gets index 3 and waits for the next poll. Hang-ups and errors also
      // set revents, and recv then tells which it was.
      if (index >= watched.size() || watched[index].revents == 0) {
        ++connection;
        continue;
      }
      const ssize_t received = ::recv(connection->socket.get(), chunk.data(), chunk.size(), 0);
      if (received > 0) {
        // One read takes at most 65536 bytes; a longer job continues on later passes, so one busy
        // sender does not hold up the others.
        connection->bytes.insert(connection->bytes.end(), chunk.begin(), chunk.begin() + received);
        ++connection;
        continue;
      }
      if (received < 0 && (errno == EINTR || errno == EAGAIN)) {
        ++connection;
        continue;
      }
      // The sender closed (or the connection broke): the job is complete. A connection
      // that sent nothing is a printer search knocking on the port, not a job.
      if (!connection->bytes.empty()) {
        // A broken connection is handled like a closed one: what arrived before the break is
        // written.
        writer.write(connection->bytes, connection->peer);
      }
      // erase returns the next connection while the loop header still advances index, so the two
      // stay in step.
      connection = connections.erase(connection);
    }
  }
  // Reached only after a stop request. The added note marks jobs whose sender had not finished, so
  // their data may be incomplete.
  for (const Connection& connection : connections) {
    if (!connection.bytes.empty()) {
      writer.write(connection.bytes, connection.peer + " (still open when the printer stopped)");
    }
  }
}

}  // namespace kovrin::printersim
