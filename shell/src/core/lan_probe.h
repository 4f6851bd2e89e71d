#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovrin {

struct LanPrinter {
  std::string host;  // dotted IPv4 text
  std::uint16_t port = 9100;
};

struct LanProbeOptions {
  std::uint16_t port = 9100;
  std::chrono::milliseconds connectTimeout{250};
  // How many probes run at once; the next batch starts when the last one is done.
  int batchSize = 64;
};

// Probes every other host of the own /24 network (x.y.z.1 to x.y.z.254) on the raw
// printing port and lists those that accept a connection, sorted by host text. Nothing
// is sent to a printer that answers. Without an own IPv4 address the list is empty.
std::vector<LanPrinter> probeLan(const LanProbeOptions& options = {});

// probeLan for a known own address (the probe's own address step left out).
std::vector<LanPrinter> probeLanFrom(const std::array<std::uint8_t, 4>& ownAddress,
                                     const LanProbeOptions& options = {});

}  // namespace kovrin
