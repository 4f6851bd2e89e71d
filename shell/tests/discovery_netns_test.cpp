// The /24 printer probe against a small network of its own: two network namespaces made
// here (the till and its shop LAN) joined by a veth pair, with stand-in printers in the
// LAN one. Nothing here runs the probe in the machine's own namespace, and the subnet
// exists only inside the two namespaces.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/lan_probe.h"
#include "core/printer_discovery.h"
#include "platform/linux/unique_fd.h"
#include "platform/net.h"
#include "support/child_process.h"
#include "support/net_namespace.h"
#include "support/poll_until.h"
#include "support/temp_dir.h"

namespace kovrin {

namespace {

using namespace std::chrono_literals;
using platform::UniqueFd;
using testing_support::findProgram;
using testing_support::inNetNamespace;
using testing_support::NetNamespace;
using testing_support::TempDir;

constexpr const char* kTillAddress = "10.77.1.20";
constexpr std::array<std::uint8_t, 4> kTillBytes = {10, 77, 1, 20};
constexpr const char* kGatewayAddress = "10.77.1.1";
constexpr const char* kFastPrinterA = "10.77.1.100";
constexpr const char* kFastPrinterB = "10.77.1.3";
constexpr const char* kSlowPrinter = "10.77.1.50";
constexpr std::uint16_t kRawPort = 9100;
// Only printer A also answers here, to tell the configured port from the default one.
constexpr std::uint16_t kOtherPort = 9101;

sockaddr_in socketAddress(const char* host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, host, &address.sin_addr) != 1) {
    throw std::runtime_error(std::string("bad address ") + host);
  }
  return address;
}

std::string errnoText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// A listening socket, made in whichever namespace the calling thread is in.
UniqueFd listenOn(const char* host, std::uint16_t port, int backlog) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const int yes = 1;
  sockaddr_in address = socketAddress(host, port);
  if (!fd.valid() || ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), backlog) != 0) {
    throw std::runtime_error(errnoText(std::string("listen on ") + host));
  }
  return fd;
}

// Accepts and closes every connection that has reached `listener`, waiting up to `settle`
// for each next one; how many there were. The probe's connections are complete before
// it returns, so they are all queued by the time this runs.
int acceptAll(const UniqueFd& listener, std::chrono::milliseconds settle = 200ms) {
  int accepted = 0;
  for (;;) {
    pollfd waiter{listener.get(), POLLIN, 0};
    if (::poll(&waiter, 1, static_cast<int>(settle.count())) <= 0) {
      return accepted;
    }
    UniqueFd peer(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.valid()) {
      ++accepted;
    }
  }
}

// A connection made from inside the LAN to the slow printer and never accepted: with a
// listen backlog of 0 it fills the accept queue, and from then on the kernel drops every
// new SYN to that printer, so a connect there does not complete in the probe's time.
UniqueFd fillAcceptQueue(const char* host, std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_in address = socketAddress(host, port);
  if (!fd.valid() ||
      (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
       errno != EINPROGRESS)) {
    throw std::runtime_error(errnoText("filler connect"));
  }
  pollfd waiter{fd.get(), POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  if (::poll(&waiter, 1, 3000) != 1 ||
      ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    throw std::runtime_error("the filler connection to the slow printer did not complete");
  }
  return fd;
}

std::vector<std::string> hosts(const std::vector<LanPrinter>& printers) {
  std::vector<std::string> out;
  for (const LanPrinter& printer : printers) {
    out.push_back(printer.host);
  }
  return out;
}

// The two namespaces, their link and the stand-in printers; torn down in reverse order of
// the members below (sockets first, then the namespaces, whose deletion takes the veth
// pair with it).
struct ShopNetwork {
  std::optional<NetNamespace> till;
  std::optional<NetNamespace> lan;
  // Only lo, no route anywhere: a till with no network.
  std::optional<NetNamespace> isolated;

  UniqueFd printerA;
  UniqueFd printerB;
  UniqueFd printerAOtherPort;
  UniqueFd slowPrinter;
  UniqueFd slowPrinterFiller;
  // A printer port on the till itself, which the probe must leave alone.
  UniqueFd tillOwnPort;

  std::string skipReason;
  std::string error;

  void build() {
    const std::string ip = findProgram("ip");
    if (ip.empty()) {
      skipReason = "the ip program (iproute2) is not installed";
      return;
    }
    removeLeftovers(ip);
    // The pid keeps two runs at once apart.
    const std::string suffix = std::to_string(::getpid());
    auto made = NetNamespace::create(ip, kPrefixes[0] + suffix);
    if (!made) {
      skipReason = "cannot make network namespaces here (root needed): " + made.error();
      return;
    }
    till.emplace(std::move(made).value());
    for (auto [slot, prefix] :
         {std::pair(&lan, kPrefixes[1]), std::pair(&isolated, kPrefixes[2])}) {
      auto next = NetNamespace::create(ip, prefix + suffix);
      if (!next) {
        error = next.error();
        return;
      }
      slot->emplace(std::move(next).value());
    }
    if (link()) {
      startPrinters();
    }
  }

  static constexpr std::array<const char*, 3> kPrefixes = {"kovrin-till-", "kovrin-lan-",
                                                           "kovrin-none-"};

  // Namespaces of an earlier run that was killed before it could tear down: its pid is in
  // the name, and a run whose process is gone no longer needs them.
  static void removeLeftovers(const std::string& ip) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", ignored)) {
      const std::string name = entry.path().filename().string();
      for (const std::string_view prefix : kPrefixes) {
        if (!name.starts_with(prefix)) {
          continue;
        }
        const std::string pid = name.substr(prefix.size());
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
            !std::filesystem::exists("/proc/" + pid, ignored)) {
          (void)testing_support::runCommand({ip, "netns", "delete", name});
        }
      }
    }
  }

  bool step(const NetNamespace& where, std::vector<std::string> arguments) {
    Status done = where.ip(std::move(arguments));
    if (!done) {
      error = done.error();
    }
    return done.ok();
  }

  bool link() {
    // The veth pair is made inside the till namespace with its peer placed straight in
    // the LAN one, so no interface ever appears in the machine's own namespace.
    return step(*till, {"link", "add", "eth0", "type", "veth", "peer", "name", "eth0", "netns",
                        lan->name()}) &&
           step(*till, {"addr", "add", std::string(kTillAddress) + "/24", "dev", "eth0"}) &&
           step(*till, {"link", "set", "lo", "up"}) && step(*till, {"link", "set", "eth0", "up"}) &&
           // The probe finds its own address from the route to the wider network.
           step(*till, {"route", "add", "default", "via", kGatewayAddress}) &&
           step(*lan, {"addr", "add", std::string(kGatewayAddress) + "/24", "dev", "eth0"}) &&
           step(*lan, {"addr", "add", std::string(kFastPrinterA) + "/24", "dev", "eth0"}) &&
           step(*lan, {"addr", "add", std::string(kFastPrinterB) + "/24", "dev", "eth0"}) &&
           step(*lan, {"addr", "add", std::string(kSlowPrinter) + "/24", "dev", "eth0"}) &&
           step(*lan, {"link", "set", "lo", "up"}) && step(*lan, {"link", "set", "eth0", "up"}) &&
           step(*isolated, {"link", "set", "lo", "up"});
  }

  bool startPrinters() {
    try {
      inNetNamespace(lan->name(), [&] {
        printerA = listenOn(kFastPrinterA, kRawPort, 64);
        printerB = listenOn(kFastPrinterB, kRawPort, 64);
        printerAOtherPort = listenOn(kFastPrinterA, kOtherPort, 64);
        slowPrinter = listenOn(kSlowPrinter, kRawPort, 0);
        slowPrinterFiller = fillAcceptQueue(kSlowPrinter, kRawPort);
      });
      inNetNamespace(till->name(), [&] { tillOwnPort = listenOn(kTillAddress, kRawPort, 64); });
      // The link is up once a printer answers from the till's side.
      bool reachable = testing_support::pollUntil(5s, [&] {
        return inNetNamespace(till->name(), [] {
          platform::SocketAddress printer{
              platform::SocketAddress::Family::V4, {10, 77, 1, 100}, kRawPort};
          return platform::TcpConnection::connect(printer, 250ms).ok();
        });
      });
      if (!reachable) {
        error = "the LAN printers cannot be reached from the till namespace";
        return false;
      }
      // Without this the slow-printer case would silently test nothing.
      auto slow = inNetNamespace(till->name(), [] {
        platform::SocketAddress printer{
            platform::SocketAddress::Family::V4, {10, 77, 1, 50}, kRawPort};
        return platform::TcpConnection::connect(printer, 250ms);
      });
      if (slow.ok() || slow.error() != platform::kConnectionTimedOut) {
        error = "the slow printer answered within 250 ms; it should not: " +
                (slow.ok() ? std::string("connected") : slow.error());
        return false;
      }
      acceptAll(printerA);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
};

class discovery_netns : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The installed-printer list of discoverPrinters asks CUPS; pointed at a socket that
    // does not exist, that question fails at once and never leaves this machine.
    noScheduler_ = std::make_unique<TempDir>("kovrin-nocups-");
    ::setenv("CUPS_SERVER", (noScheduler_->path() / "no-scheduler.sock").c_str(), 1);
    network_ = std::make_unique<ShopNetwork>();
    network_->build();
  }

  static void TearDownTestSuite() {
    network_.reset();
    noScheduler_.reset();
  }

  void SetUp() override {
    if (!network_->skipReason.empty()) {
      GTEST_SKIP() << network_->skipReason;
    }
    ASSERT_TRUE(network_->error.empty()) << network_->error;
    // Connections from an earlier test would be counted as this one's.
    for (UniqueFd* listener : {&network_->printerA, &network_->printerB,
                               &network_->printerAOtherPort, &network_->tillOwnPort}) {
      acceptAll(*listener, 0ms);
    }
  }

  ShopNetwork& network() { return *network_; }

  template <typename Work>
  auto inTill(Work&& work) {
    return inNetNamespace(network_->till->name(), std::forward<Work>(work));
  }

  static inline std::unique_ptr<ShopNetwork> network_;
  static inline std::unique_ptr<TempDir> noScheduler_;
};

TEST_F(discovery_netns, FindsExactlyThePrintersThatAnswerInTextOrder) {
  std::vector<LanPrinter> found = inTill([] { return probeLan(); });

  EXPECT_THAT(hosts(found), testing::ElementsAre(kFastPrinterA, kFastPrinterB));
  for (const LanPrinter& printer : found) {
    EXPECT_EQ(printer.port, kRawPort) << printer.host;
  }
  // Each printer is asked once per scan, and the till's own address not at all, even
  // though it has a printer port open.
  EXPECT_EQ(acceptAll(network().printerA), 1);
  EXPECT_EQ(acceptAll(network().printerB), 1);
  EXPECT_EQ(acceptAll(network().tillOwnPort), 0);
}

TEST_F(discovery_netns, ScanOfTheWholeSubnetTakesAboutOneSecond) {
  // 253 addresses, 64 at a time, most never answering: four rounds of the 250 ms
  // time-out. Much faster means the time-out is not waited for; much slower means the
  // probes do not run side by side.
  const auto start = std::chrono::steady_clock::now();
  std::vector<LanPrinter> found = inTill([] { return probeLan(); });
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(found.size(), 2u);
  EXPECT_GE(took, 900ms);
  EXPECT_LE(took, 4s);
}

TEST_F(discovery_netns, GivenOwnAddressIsTheOneLeftOut) {
  // Told the till is .3, the probe leaves printer B out and finds the port on .20.
  std::vector<LanPrinter> found = inTill([] { return probeLanFrom({10, 77, 1, 3}); });

  EXPECT_THAT(hosts(found), testing::ElementsAre(kFastPrinterA, kTillAddress));
  EXPECT_EQ(acceptAll(network().printerB), 0);
  EXPECT_EQ(acceptAll(network().tillOwnPort), 1);
}

TEST_F(discovery_netns, ProbesTheConfiguredPort) {
  LanProbeOptions options;
  options.port = kOtherPort;
  std::vector<LanPrinter> found = inTill([&] { return probeLanFrom(kTillBytes, options); });

  ASSERT_THAT(hosts(found), testing::ElementsAre(kFastPrinterA));
  EXPECT_EQ(found[0].port, kOtherPort);
  EXPECT_EQ(acceptAll(network().printerA), 0);
}

TEST_F(discovery_netns, DiscoverPrintersScansOnlyWhenAsked) {
  DiscoveryResult scanned = inTill([] { return discoverPrinters(true); });
  EXPECT_THAT(hosts(scanned.lan), testing::ElementsAre(kFastPrinterA, kFastPrinterB));
  for (const LanPrinter& printer : scanned.lan) {
    EXPECT_EQ(printer.port, kRawPort) << printer.host;
  }
  // No scheduler to ask: that list is empty, and the scan is not lost with it.
  EXPECT_TRUE(scanned.system.empty());

  // Not asked to scan, there is no network probe to fence in, so this runs where the
  // test runs.
  DiscoveryResult unscanned = discoverPrinters(false);
  EXPECT_TRUE(unscanned.lan.empty());
}

TEST_F(discovery_netns, WithoutARouteTheListIsEmpty) {
  auto [own, found] = inNetNamespace(network().isolated->name(), [] {
    return std::pair{platform::outboundIpv4Address(), probeLan()};
  });

  EXPECT_FALSE(own.has_value());
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace kovrin
