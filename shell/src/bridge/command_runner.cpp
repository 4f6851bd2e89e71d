/*
 * Carries out a checked command and writes its result as JSON text. runCommand() picks the
 * transport or discovery function by the type held in the CommandCall; print outcomes become
 * "null" or an error, and a discovery result is written out by small string helpers. Nothing here
 * catches exceptions, so they pass on to the caller.
 */
#include "bridge/command_runner.h"

#include <cstdio>

#include "core/printer_transports.h"

namespace kovrin {
namespace {

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + '"';
}

// The comma goes before each item but the first, so an empty list gives [] and there is no
// trailing comma.
template <typename Item, typename Write>
std::string jsonArray(const std::vector<Item>& items, Write write) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += (i == 0 ? "" : ",") + write(items[i]);
  }
  return out + ']';
}

Result<std::string> asNullResult(const Status& status) {
  if (!status) {
    return Result<std::string>::failure(status.error());
  }
  return std::string("null");
}

}  // namespace

std::string discoveryResultJson(const DiscoveryResult& result) {
  return "{\"lan\":" +
         jsonArray(result.lan,
                   [](const LanPrinter& p) {
                     return "{\"host\":" + jsonString(p.host) +
                            ",\"port\":" + std::to_string(p.port) + '}';
                   }) +
         ",\"system\":" +
         jsonArray(result.system,
                   [](const platform::InstalledPrinter& p) {
                     return "{\"name\":" + jsonString(p.name) + ",\"port\":" + jsonString(p.port) +
                            ",\"driver\":" + jsonString(p.driver) + '}';
                   }) +
         ",\"serial\":" +
         jsonArray(result.serial,
                   [](const platform::SerialPortInfo& p) {
                     return "{\"port\":" + jsonString(p.port) + ",\"kind\":" + jsonString(p.kind) +
                            '}';
                   }) +
         '}';
}

// The visitor has one overload for each type in CommandCall, so a type added to the variant does
// not compile until it is handled here.
Result<std::string> runCommand(const CommandCall& call) {
  struct Visitor {
    Result<std::string> operator()(const DiscoverPrintersCall& c) const {
      return discoveryResultJson(discoverPrinters(c.scanLan));
    }
    Result<std::string> operator()(const PrintSpoolerCall& c) const {
      return asNullResult(printSpooler(c.printerName, c.bytes));
    }
    Result<std::string> operator()(const PrintTcpCall& c) const {
      return asNullResult(printRawTcp(c.host, c.port, c.bytes));
    }
    Result<std::string> operator()(const PrintSerialCall& c) const {
      return asNullResult(printSerial(c.portName, c.baud, c.bytes));
    }
  };
  return std::visit(Visitor{}, call);
}

}  // namespace kovrin
