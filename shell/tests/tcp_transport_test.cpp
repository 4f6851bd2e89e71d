/*
 * Runs printRawTcp against real sockets on the loopback interface and checks both the bytes that
 * arrive and the Status that comes back. Where data is expected, the receiving side is started
 * first on a future, printRawTcp then sends, and the future is compared with the job. The failure
 * tests compare the whole error text, so a change of wording in the transport breaks them. The two
 * time-out tests also measure elapsed time, with a lower bound just under the expected limit and a
 * generous upper one for slow machines.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <numeric>

#include "core/printer_transports.h"
#include "support/loopback_listener.h"

namespace kovrin {
namespace {

using testing_support::LoopbackListener;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The i / 251 term keeps 256-byte blocks from looking alike: byte 0 is 0, byte 256 is 7936 +
    // 1, which masks to 1, and byte 4096 masks to 16. A lost or swapped block therefore shows up
    // in the comparison. The sequence repeats only after 251 * 256 = 64256 bytes.
    bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 251) & 0xff);
  }
  return bytes;
}

class RawTcpDelivery : public testing::TestWithParam<std::size_t> {};

TEST_P(RawTcpDelivery, EveryByteArrivesAndTheConnectionCloses) {
  LoopbackListener printer;
  auto received = printer.receiveOne();
  const auto bytes = pattern(GetParam());
  Status status = printRawTcp("127.0.0.1", printer.port(), bytes);
  ASSERT_TRUE(status.ok()) << status.error();
  // The listener only returns once the shell has closed its side.
  ASSERT_EQ(received.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(received.get(), bytes);
}

// Size 0 expects success, a connection and an empty stream; 1 << 20 is 1 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, RawTcpDelivery, testing::Values(0, 1, 4096, 1 << 20));

TEST(RawTcp, Ipv6LoopbackInBrackets) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  ::listen(fd, 4);
  // The address was bound with port 0, so the kernel chose the port; this call writes it back into
  // address for printRawTcp to use.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  auto received = std::async(std::launch::async, [fd] {
    int peer = ::accept(fd, nullptr, nullptr);
    std::vector<std::uint8_t> got(16);
    ssize_t n = ::read(peer, got.data(), got.size());
    // A failed read gives -1, which must become size 0 and not a huge unsigned value.
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    ::close(peer);
    return got;
  });
  Status status =
      printRawTcp("[::1]", ntohs(address.sin6_port), std::vector<std::uint8_t>{0x1b, 0x40});
  EXPECT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(received.get(), (std::vector<std::uint8_t>{0x1b, 0x40}));
  ::close(fd);
}

struct BadAddress {
  const char* host;
};

class RawTcpAddress : public testing::TestWithParam<BadAddress> {};

TEST_P(RawTcpAddress, NonLiteralHostsFailWithoutTraffic) {
  // A listener on the port: any connection attempt would show up in its queue.
  LoopbackListener printer;
  Status status = printRawTcp(GetParam().host, printer.port(), std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "invalid printer address: invalid socket address syntax");
  // A listening socket turns readable when a connection waits in its queue, so poll returning 0
  // after 100 ms means none came.
  pollfd pending{printer.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&pending, 1, 100), 0) << "a connection was attempted";
}

// Host names are not resolved, an IPv6 literal needs its brackets (compare "[::1]" above), and a
// port inside the host is refused.
INSTANTIATE_TEST_SUITE_P(Hosts, RawTcpAddress,
                         testing::Values(BadAddress{"localhost"}, BadAddress{"printer.lan"},
                                         BadAddress{"::1"}, BadAddress{"127.0.0.1:9100"},
                                         BadAddress{""}));

TEST(RawTcp, RefusedConnectionNamesHostPortAndSystemError) {
  std::uint16_t closedPort;
  {
    // The listener's scope ends before the call, which leaves a port number that was just in use
    // but has no listener.
    LoopbackListener gone;
    closedPort = gone.port();
  }
  Status status = printRawTcp("127.0.0.1", closedPort, std::vector<std::uint8_t>{1});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "could not reach printer at 127.0.0.1:" + std::to_string(closedPort) +
                                " - Connection refused (os error 111)");
}

TEST(RawTcp, ConnectTimesOutAfterThreeSecondsOnAFullBacklog) {
  // A listener that never accepts and whose queue is full drops further SYNs, so the
  // connect hangs like a printer that is switched off.
  LoopbackListener printer(0);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    // Non-blocking, because connects that get no answer would otherwise hang this loop. The
    // sockets stay open until the call under test has returned, to keep the queue full.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(printer.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
  }
  const auto started = Clock::now();
  Status status = printRawTcp("127.0.0.1", printer.port(), std::vector<std::uint8_t>{1});
  const auto elapsed = Clock::now() - started;
  for (int fd : fillers) {
    ::close(fd);
  }
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "could not reach printer at 127.0.0.1:" +
                                std::to_string(printer.port()) + " - connection timed out");
  EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
  EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST(RawTcp, PeerThatStopsReadingFailsTheWriteAfterTheSendTimeOut) {
  LoopbackListener printer;
  // Accepts, then reads nothing until the test ends.
  auto peer =
      std::async(std::launch::async, [&] { return ::accept(printer.fd(), nullptr, nullptr); });
  // 64 MiB is far more than the socket buffers hold, so the sender must block once the peer stops
  // reading.
  const auto bytes = pattern(64u << 20);
  const auto started = Clock::now();
  Status status = printRawTcp("127.0.0.1", printer.port(), bytes);
  const auto elapsed = Clock::now() - started;
  int peerFd = peer.get();
  if (peerFd >= 0) {
    ::close(peerFd);
  }
  ASSERT_FALSE(status.ok());
  // Error 11 is EAGAIN, which a blocking send reports on Linux when its send time-out expires.
  EXPECT_EQ(status.error(), "printer write failed: Resource temporarily unavailable (os error 11)");
  EXPECT_GE(elapsed, std::chrono::milliseconds(4900));
  EXPECT_LT(elapsed, std::chrono::seconds(15));
}

TEST(RawTcp, TwoCallsSideBySideEachDeliverTheirOwnStream) {
  LoopbackListener first;
  LoopbackListener second;
  auto firstReceived = first.receiveOne();
  auto secondReceived = second.receiveOne();
  const auto a = pattern(100000);
  // Content and length both differ from a, so bytes crossing between the two calls would be
  // noticed.
  std::vector<std::uint8_t> b(70000, 0x42);
  auto callA =
      std::async(std::launch::async, [&] { return printRawTcp("127.0.0.1", first.port(), a); });
  auto callB =
      std::async(std::launch::async, [&] { return printRawTcp("127.0.0.1", second.port(), b); });
  EXPECT_TRUE(callA.get().ok());
  EXPECT_TRUE(callB.get().ok());
  EXPECT_EQ(firstReceived.get(), a);
  EXPECT_EQ(secondReceived.get(), b);
}

}  // namespace
}  // namespace kovrin
