#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kovrin::platform {

struct SpoolerWriteOutcome {
  std::size_t written = 0;
  // Set when the write call itself failed; taken before any further spooler call.
  std::optional<std::string> error;
};

// The spooler calls of one RAW job, in the order a job makes them. Each failure carries
// the system error text ("... (os error N)"). One session serves one job and is not
// shared between threads.
class SpoolerSession {
 public:
  virtual ~SpoolerSession() = default;
  virtual Status openPrinter(const std::string& printerName) = 0;
  virtual Status startDocument(const std::string& documentName, const std::string& dataType) = 0;
  virtual Status startPage() = 0;
  // The whole buffer in one call.
  virtual SpoolerWriteOutcome write(std::span<const std::uint8_t> bytes) = 0;
  virtual void endPage() noexcept = 0;
  virtual void endDocument() noexcept = 0;
  virtual void closePrinter() noexcept = 0;
};

// The session of this system's print spooler.
std::unique_ptr<SpoolerSession> makeSystemSpoolerSession();

struct InstalledPrinter {
  std::string name;
  std::string port;
  std::string driver;
};

// Printers installed on this machine and connected for this user, in the system's order.
// Empty when the list cannot be read.
std::vector<InstalledPrinter> listInstalledPrinters();

}  // namespace kovrin::platform
