#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kovrin::platform {

struct SerialLineSettings {
  std::uint32_t baud = 9600;
  // Applies to every blocking read or write on the port.
  std::chrono::milliseconds timeout{5000};
};

// A serial port opened exclusively: 8 data bits, no parity, one stop bit, no flow
// control, raw bytes. Closed when the object goes away.
class SerialPort {
 public:
  // Error text is the system's (or the serial layer's) text only; the caller adds the
  // port name.
  static Result<SerialPort> open(const std::string& portName, const SerialLineSettings& settings);

  SerialPort(SerialPort&& other) noexcept;
  SerialPort& operator=(SerialPort&& other) noexcept;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();

  // One write call; may be short. Zero means the device took nothing.
  Result<std::size_t> write(std::span<const std::uint8_t> bytes);
  // Waits until the driver has handed the written bytes on; failures are not reported.
  void flush() noexcept;

 private:
  explicit SerialPort(std::intptr_t handle) : handle_(handle) {}
  void close() noexcept;

  std::intptr_t handle_ = -1;
  std::chrono::milliseconds timeout_{5000};
};

struct SerialPortInfo {
  std::string port;
  // "usb", "bluetooth" or "other".
  std::string kind;
};

// The serial ports the system knows, with the bus each sits on. Empty when listing fails.
std::vector<SerialPortInfo> listSerialPorts();

}  // namespace kovrin::platform
