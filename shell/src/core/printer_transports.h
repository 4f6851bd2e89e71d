#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/result.h"
#include "platform/spooler.h"

namespace kovrin {

// The three ways a finished ESC/POS stream reaches a receipt printer. Each call opens
// its device, writes every byte once, closes it, and reports success or one display
// string. Nothing is kept between calls.

struct TcpPrintTimeouts {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds send{5000};
  // After the last byte: how long the printer has to read the job to its end and close
  // the connection in turn.
  std::chrono::milliseconds confirm{5000};
};

// Raw TCP to a network printer (port 9100 as a rule). `host` must be an IPv4 literal or
// a bracketed IPv6 literal. A printer's network side takes a receipt's few kilobytes
// even while the printer itself is hung, so the job only counts as printed once the
// printer has read it to its end and closed the connection; one that does not within
// `confirm` fails with "printer not responding at {}:{} - {}".
Status printRawTcp(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes,
                   const TcpPrintTimeouts& timeouts = {});

struct SerialPrintOptions {
  std::chrono::milliseconds timeout{5000};
  // Time given to the device to take the last bytes before the port closes.
  std::chrono::milliseconds settle{300};
};

inline constexpr std::uint32_t kDefaultSerialBaud = 9600;

// A serial or Bluetooth serial printer; `baud` of nothing means 9600.
Status printSerial(const std::string& portName, std::optional<std::uint32_t> baud,
                   std::span<const std::uint8_t> bytes, const SerialPrintOptions& options = {});

inline constexpr const char* kSpoolerDocumentName = "Kovrin receipt";
inline constexpr const char* kSpoolerDataType = "RAW";

// One RAW job through the print spooler, on the given spooler session.
Status printSpoolerJob(platform::SpoolerSession& spooler, const std::string& printerName,
                       std::span<const std::uint8_t> bytes);

// printSpoolerJob on this system's spooler.
Status printSpooler(const std::string& printerName, std::span<const std::uint8_t> bytes);

}  // namespace kovrin
