#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/serial_ports_sysfs.h"

namespace kovrin::platform {
namespace {

namespace fs = std::filesystem;

// A small copy of /sys/class/tty as the kernel lays it out: each tty is a folder whose
// "device" link leads to the hardware, and the hardware's "subsystem" link names the bus.
class SysfsTree {
 public:
  SysfsTree() : root_(fs::temp_directory_path() / ("kovrin-sysfs-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "class/tty");
    for (const char* bus : {"usb", "usb-serial", "pnp", "platform", "pci", "bluetooth"}) {
      fs::create_directories(root_ / "bus" / bus);
    }
  }
  ~SysfsTree() { fs::remove_all(root_); }

  fs::path ttyDir() const { return root_ / "class/tty"; }

  void tty(const std::string& name, const std::string& deviceName = {},
           const std::string& bus = {}) {
    const fs::path dir = ttyDir() / name;
    fs::create_directories(dir);
    if (deviceName.empty()) {
      return;
    }
    const fs::path device = root_ / "devices" / name / deviceName;
    fs::create_directories(device);
    fs::create_directory_symlink(root_ / "bus" / bus, device / "subsystem");
    fs::create_directory_symlink(device, dir / "device");
  }

 private:
  fs::path root_;
};

TEST(SerialPortsSysfs, ListsRealPortsWithTheirBusAndSkipsTheRest) {
  SysfsTree sys;
  sys.tty("ttyUSB0", "ttyUSB0", "usb-serial");        // USB adapter (FTDI, CH340)
  sys.tty("ttyACM0", "1-1:1.0", "usb");               // USB CDC printer
  sys.tty("ttyS0", "00:01", "pnp");                   // a real COM1
  sys.tty("ttyS5", "serial8250", "platform");         // placeholder without hardware
  sys.tty("ttyAMA0", "fe201000.serial", "platform");  // a board's own UART
  sys.tty("rfcomm0");                                 // bound Bluetooth printer, virtual
  sys.tty("tty1");                                    // virtual console
  sys.tty("ptmx");
  sys.tty("ttyBT0", "hci0:1", "bluetooth");

  auto ports = listSerialPortsIn(sys.ttyDir(), "/dev");
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& p : ports) {
    got.emplace_back(p.port, p.kind);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"/dev/rfcomm0", "bluetooth"},
                     {"/dev/ttyACM0", "usb"},
                     {"/dev/ttyAMA0", "other"},
                     {"/dev/ttyBT0", "bluetooth"},
                     {"/dev/ttyS0", "other"},
                     {"/dev/ttyUSB0", "usb"},
                 }));
}

TEST(SerialPortsSysfs, MissingFolderGivesAnEmptyList) {
  EXPECT_TRUE(listSerialPortsIn("/nonexistent/kovrin/tty").empty());
}

}  // namespace
}  // namespace kovrin::platform
