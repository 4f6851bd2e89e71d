#pragma once

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace kovrin {

// The four native commands the console may call, with their arguments checked and
// converted. Anything that does not fit is turned away before a command runs.
struct DiscoverPrintersCall {
  bool scanLan = false;
};
struct PrintSpoolerCall {
  std::string printerName;
  std::vector<std::uint8_t> bytes;
};
struct PrintTcpCall {
  std::string host;
  std::uint16_t port = 0;
  std::vector<std::uint8_t> bytes;
};
struct PrintSerialCall {
  std::string portName;
  std::optional<std::uint32_t> baud;
  std::vector<std::uint8_t> bytes;
};

using CommandCall =
    std::variant<DiscoverPrintersCall, PrintSpoolerCall, PrintTcpCall, PrintSerialCall>;

// Checks a call from the page. The failure text names the command and the argument,
// e.g. "print_escpos: argument 'port' must be an integer from 0 to 65535 (got 70000)".
Result<CommandCall> parseCommandCall(const QString& command, const QJsonValue& args);

}  // namespace kovrin
