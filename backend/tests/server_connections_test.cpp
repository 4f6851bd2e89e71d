// Connections that try to hold the server: held change streams, request heads sent a byte
// at a time, one address opening connection after connection. A plain request must still
// be answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {
namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A raw TCP connection to the server from a chosen loopback address, for clients no
// HTTP library would be: slow, silent, many.
class RawConnection {
 public:
  RawConnection(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      throw std::runtime_error(std::string("cannot bind to ") + from);
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
      throw std::runtime_error("cannot connect");
    }
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool send(const std::string& text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // Reads what has arrived; true once the server has closed the connection.
  bool readAvailable(std::chrono::milliseconds wait) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return true;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
    return false;
  }
  const std::string& received() const { return received_; }

 private:
  int fd_ = -1;
  std::string received_;
};

JsonAnswer timedPlainRequest(BackendProcess& server, const std::string& token, long& elapsedMs) {
  auto client = server.client();
  client.set_connection_timeout(10);
  client.set_read_timeout(10);
  const auto start = Clock::now();
  JsonAnswer answer = request(client, "GET", "/sellers/me", nullptr, token);
  elapsedMs = msSince(start);
  return answer;
}

TEST(ServerConnections, ThreeHundredHeldStreamsLeaveAPlainRequestAnswered) {
  BackendProcess server;
  auto client = server.client();
  // Streams are capped per account, so the 300 come from enough stores to hold them all.
  constexpr int kStreams = 300;
  constexpr int kPerAccount = 8;
  std::vector<SignedIn> stores;
  for (int i = 0; i * kPerAccount < kStreams; ++i) {
    stores.push_back(
        registerSeller(client, "held" + std::to_string(i) + "@example.co.ke", "Till-pass-2026!"));
  }

  std::vector<std::unique_ptr<EventStreamReader>> streams;
  for (int i = 0; i < kStreams; ++i) {
    streams.push_back(std::make_unique<EventStreamReader>(server, stores[i / kPerAccount].token));
    ASSERT_TRUE(streams.back()->waitFor(": connected")) << "stream " << i + 1 << " did not open";
  }

  long elapsedMs = 0;
  JsonAnswer answer = timedPlainRequest(server, stores.front().token, elapsedMs);
  std::printf("[ measure  ] plain request with %d streams held: %ld ms\n", kStreams, elapsedMs);
  EXPECT_EQ(answer.status, 200) << answer.raw;
  EXPECT_LT(elapsedMs, 10000);
  // The streams are still open: none was closed to make room.
  for (auto& stream : streams) {
    ASSERT_EQ(stream->status(), 200);
  }
}

TEST(ServerConnections, AnAccountsOldestStreamClosesBeyondItsCap) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "many.streams@example.co.ke");
  std::vector<std::unique_ptr<EventStreamReader>> streams;
  for (int i = 0; i < 9; ++i) {
    streams.push_back(std::make_unique<EventStreamReader>(server, owner.token));
    ASSERT_TRUE(streams.back()->waitFor(": connected")) << "stream " << i + 1;
  }
  EXPECT_TRUE(streams.front()->waitForEnd()) << "the first of 9 streams is still open";
  // The other eight still hear of changes.
  JsonAnswer created =
      request(client, "POST", "/suppliers", {{"company", "Mwangi Wholesalers"}}, owner.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  for (std::size_t i = 1; i < streams.size(); ++i) {
    EXPECT_TRUE(streams[i]->waitFor("event: change")) << "stream " << i + 1 << " heard nothing";
  }
}

TEST(ServerConnections, AHeadSentAByteAtATimeIsDroppedAfterTheHeaderTimeOut) {
  BackendProcess server;
  RawConnection slow(server.port());
  ASSERT_TRUE(slow.send("GET /api/v1/sellers/me HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  // Each piece comes well inside the per-read time-out; only a deadline for the whole head
  // ends this.
  const auto start = Clock::now();
  bool closed = false;
  while (!closed && msSince(start) < 25000) {
    slow.send("X");
    closed = slow.readAvailable(std::chrono::milliseconds(1000));
  }
  std::printf("[ measure  ] trickled head dropped after %ld ms\n", msSince(start));
  ASSERT_TRUE(closed) << "still open after 25 s";
  EXPECT_NE(slow.received().find("408"), std::string::npos) << slow.received();
  EXPECT_NE(slow.received().find("\"error\""), std::string::npos) << slow.received();
}

TEST(ServerConnections, OneAddressGetsNoMoreThanItsShareOfConnections) {
  BackendProcess server;
  auto client = server.client();
  const SignedIn owner = registerSeller(client, "fair.share@example.co.ke");

  // 65 unfinished requests from one address: 64 are let in (and held until their heads
  // time out), one is turned away at once.
  constexpr int kConnections = 65;
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < kConnections; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(held.back()->send("GET /api/v1/sellers/me HTTP/1.1\r\n"));
  }
  auto refused = [&] {
    int count = 0;
    for (auto& connection : held) {
      connection->readAvailable(std::chrono::milliseconds(0));
      count += connection->received().find(" 503 ") != std::string::npos ? 1 : 0;
    }
    return count;
  };
  const auto start = Clock::now();
  while (refused() == 0 && msSince(start) < 4000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Another address is served meanwhile.
  long elapsedMs = 0;
  JsonAnswer answer = timedPlainRequest(server, owner.token, elapsedMs);
  EXPECT_EQ(answer.status, 200) << answer.raw;
  EXPECT_EQ(refused(), 1);
  for (auto& connection : held) {
    if (connection->received().find(" 503 ") != std::string::npos) {
      EXPECT_NE(connection->received().find("127.0.0.2"), std::string::npos)
          << connection->received();
    }
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
