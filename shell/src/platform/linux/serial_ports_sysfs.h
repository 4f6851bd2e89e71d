#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace kovrin::platform {

// Serial ports listed from a sysfs tty class folder (normally /sys/class/tty), named
// as device paths under `deviceDir`, sorted by name. Consoles, pseudo-terminals and the
// placeholder 8250 ports that exist without hardware are left out.
std::vector<SerialPortInfo> listSerialPortsIn(const std::filesystem::path& ttyClassDir,
                                              const std::string& deviceDir = "/dev");

}  // namespace kovrin::platform
