#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/linux/serial_line_linux.h"
#include "platform/linux/serial_ports_sysfs.h"
#include "platform/linux/unique_fd.h"
#include "platform/os_error.h"
#include "platform/serial_port.h"

namespace kovrin::platform {
namespace {

std::string devicePath(const std::string& portName) {
  return portName.starts_with('/') ? portName : "/dev/" + portName;
}

}  // namespace

Result<SerialPort> SerialPort::open(const std::string& portName,
                                    const SerialLineSettings& settings) {
  // Non-blocking so that a port waiting for carrier cannot hang the open; writes wait
  // through poll with the port's time-out instead.
  UniqueFd fd(::open(devicePath(portName).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }
  // TIOCEXCL keeps other programs out but not root; the lock keeps a second print call
  // of this shell out whoever runs it.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }
  if (::ioctl(fd.get(), TIOCEXCL) != 0) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }
  if (int error = configureSerialLine(fd.get(), settings.baud); error != 0) {
    return Result<SerialPort>::failure(osErrorText(error));
  }
  SerialPort port(fd.release());
  port.timeout_ = settings.timeout;
  return port;
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), timeout_(other.timeout_) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
    timeout_ = other.timeout_;
  }
  return *this;
}

SerialPort::~SerialPort() {
  close();
}

void SerialPort::close() noexcept {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
}

Result<std::size_t> SerialPort::write(std::span<const std::uint8_t> bytes) {
  const int fd = static_cast<int>(handle_);
  for (;;) {
    pollfd waiter{fd, POLLOUT, 0};
    int ready = ::poll(&waiter, 1, static_cast<int>(timeout_.count()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0) {
      return Result<std::size_t>::failure(lastOsErrorText());
    }
    if (ready == 0) {
      return Result<std::size_t>::failure(osErrorText(ETIMEDOUT));
    }
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      return static_cast<std::size_t>(written);
    }
    if (errno != EINTR && errno != EAGAIN) {
      return Result<std::size_t>::failure(lastOsErrorText());
    }
  }
}

void SerialPort::flush() noexcept {
  // tcdrain could wait forever on a stalled device; watch the output queue instead,
  // bounded by the port's time-out.
  const int fd = static_cast<int>(handle_);
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  while (pendingSerialOutput(fd) > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<SerialPortInfo> listSerialPorts() {
  return listSerialPortsIn("/sys/class/tty");
}

std::vector<SerialPortInfo> listSerialPortsIn(const std::filesystem::path& ttyClassDir,
                                              const std::string& deviceDir) {
  namespace fs = std::filesystem;
  std::vector<SerialPortInfo> ports;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ttyClassDir, error)) {
    const std::string name = entry.path().filename().string();
    const fs::path device = entry.path() / "device";
    std::string kind;
    if (name.starts_with("rfcomm")) {
      // Bound Bluetooth serial links are virtual devices with no bus of their own.
      kind = "bluetooth";
    } else {
      std::error_code linkError;
      if (!fs::exists(device, linkError)) {
        continue;  // consoles, virtual terminals, pseudo-terminals
      }
      const fs::path target = fs::read_symlink(device, linkError);
      if (!linkError && target.filename() == "serial8250") {
        continue;  // the legacy COM placeholders present on every PC
      }
      const std::string bus = fs::read_symlink(device / "subsystem", linkError).filename().string();
      if (bus == "usb" || bus == "usb-serial") {
        kind = "usb";
      } else if (bus == "bluetooth") {
        kind = "bluetooth";
      } else {
        kind = "other";
      }
    }
    ports.push_back({deviceDir + "/" + name, kind});
  }
  std::sort(ports.begin(), ports.end(),
            [](const SerialPortInfo& a, const SerialPortInfo& b) { return a.port < b.port; });
  return ports;
}

}  // namespace kovrin::platform
