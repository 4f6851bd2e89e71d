#include "core/printer_discovery.h"

#include <future>

namespace kovrin {

DiscoveryResult discoverPrinters(bool scanLan, const LanProbeOptions& probeOptions) {
  std::future<std::vector<LanPrinter>> lan;
  if (scanLan) {
    try {
      lan = std::async(std::launch::async, [probeOptions] { return probeLan(probeOptions); });
    } catch (const std::exception&) {
      // No thread to spare: the network list stays empty, the others are still read.
    }
  }

  DiscoveryResult result;
  result.system = platform::listInstalledPrinters();
  result.serial = platform::listSerialPorts();

  if (lan.valid()) {
    try {
      result.lan = lan.get();
    } catch (const std::exception&) {
      result.lan.clear();
    }
  }
  return result;
}

}  // namespace kovrin
