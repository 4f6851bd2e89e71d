#pragma once

#include <vector>

#include "core/lan_probe.h"
#include "platform/serial_port.h"
#include "platform/spooler.h"

namespace kovrin {

// Everything a till can print to: network printers answering on the raw printing port,
// printers installed on the system, and serial ports.
struct DiscoveryResult {
  std::vector<LanPrinter> lan;
  std::vector<platform::InstalledPrinter> system;
  std::vector<platform::SerialPortInfo> serial;
};

// Gathers the three lists; a source that fails gives an empty list, never an error.
// The network probe, when asked for, runs on a thread of its own while the installed
// printers and serial ports are read.
DiscoveryResult discoverPrinters(bool scanLan, const LanProbeOptions& probeOptions = {});

}  // namespace kovrin
