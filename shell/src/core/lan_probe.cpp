#include "core/lan_probe.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "core/socket_address.h"
#include "platform/net.h"

namespace kovrin {

std::vector<LanPrinter> probeLan(const LanProbeOptions& options) {
  auto own = platform::outboundIpv4Address();
  if (!own) {
    return {};
  }
  return probeLanFrom(*own, options);
}

std::vector<LanPrinter> probeLanFrom(const std::array<std::uint8_t, 4>& ownAddress,
                                     const LanProbeOptions& options) {
  std::mutex reportsMutex;
  std::vector<LanPrinter> reports;

  auto probe = [&](std::uint8_t hostNumber) {
    platform::SocketAddress address;
    address.family = platform::SocketAddress::Family::V4;
    std::copy(ownAddress.begin(), ownAddress.begin() + 3, address.bytes.begin());
    address.bytes[3] = hostNumber;
    address.port = options.port;
    // The connection closes as soon as it is made: a printer only has to answer.
    if (platform::TcpConnection::connect(address, options.connectTimeout)) {
      std::array<std::uint8_t, 4> host{address.bytes[0], address.bytes[1], address.bytes[2],
                                       hostNumber};
      std::lock_guard lock(reportsMutex);
      reports.push_back({ipv4Text(host), options.port});
    }
  };

  const int batchSize = std::max(1, options.batchSize);
  for (int first = 1; first <= 254; first += batchSize) {
    std::vector<std::jthread> batch;
    for (int n = first; n < first + batchSize && n <= 254; ++n) {
      if (n != ownAddress[3]) {
        batch.emplace_back(probe, static_cast<std::uint8_t>(n));
      }
    }
    // jthreads join when the batch goes out of scope.
  }

  // Text order, as the list is shown: "192.168.1.100" comes before "192.168.1.20".
  std::stable_sort(reports.begin(), reports.end(),
                   [](const LanPrinter& a, const LanPrinter& b) { return a.host < b.host; });
  return reports;
}

}  // namespace kovrin
