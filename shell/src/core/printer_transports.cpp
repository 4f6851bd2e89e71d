/*
 * Sends a finished byte stream to a printer over TCP, a serial port or the system's print spooler,
 * and turns the first failure of a step into one display string. TCP and serial share a loop that
 * repeats partial writes, while the spooler gets a single write. The steps run strictly in order,
 * and each path has its own last step: TCP waits for the printer to close, serial waits for the
 * device to settle, and the spooler closes what it opened.
 */
#include "core/printer_transports.h"

#include <thread>
#include "platform/fill_message.h"

#include "core/socket_address.h"
#include "core/write_all.h"
#include "platform/net.h"
#include "platform/serial_port.h"

namespace kovrin {

Status printRawTcp(const std::string& host, std::uint16_t port, std::span<const std::uint8_t> bytes,
                   const TcpPrintTimeouts& timeouts) {
  auto address = parseSocketAddress(host + ':' + std::to_string(port));
  if (!address) {
    return failure(fillMessage("invalid printer address: {}", address.error()));
  }
  auto connection = platform::TcpConnection::connect(address.value(), timeouts.connect);
  if (!connection) {
    return failure(
        fillMessage("could not reach printer at {}:{} - {}", host, port, connection.error()));
  }
  // Must come before the first send, which reads this time-out to decide how long it may wait.
  if (auto configured = connection.value().setSendTimeout(timeouts.send); !configured) {
    return failure(fillMessage("could not configure printer socket: {}", configured.error()));
  }
  auto written = writeAll(
      bytes, [&](std::span<const std::uint8_t> chunk) { return connection.value().send(chunk); });
  if (!written) {
    return failure(fillMessage("printer write failed: {}", written.error()));
  }
  auto confirmed = connection.value().finishAndAwaitPeerClose(timeouts.confirm);
  if (!confirmed) {
    return failure(
        fillMessage("printer not responding at {}:{} - {}", host, port, confirmed.error()));
  }
  // The wait has two bad ends: an error above when the socket fails, and false here when time runs
  // out with the connection still open. By now every byte has been handed over, so this failure
  // does not prove that nothing was printed.
  if (!confirmed.value()) {
    return failure(fillMessage("printer not responding at {}:{} - job not taken within {} ms", host,
                               port, timeouts.confirm.count()));
  }
  return success();
}

Status printSerial(const std::string& portName, std::optional<std::uint32_t> baud,
                   std::span<const std::uint8_t> bytes, const SerialPrintOptions& options) {
  platform::SerialLineSettings settings;
  settings.baud = baud.value_or(kDefaultSerialBaud);
  settings.timeout = options.timeout;
  auto port = platform::SerialPort::open(portName, settings);
  if (!port) {
    return failure(fillMessage("could not open {} - {}", portName, port.error()));
  }
  auto written = writeAll(
      bytes, [&](std::span<const std::uint8_t> chunk) { return port.value().write(chunk); });
  if (!written) {
    return failure(fillMessage("serial write failed on {} - {}", portName, written.error()));
  }
  port.value().flush();
  // Keeps the port open a little longer, as it closes when this function returns.
  std::this_thread::sleep_for(options.settle);
  return success();
}

Status printSpoolerJob(platform::SpoolerSession& spooler, const std::string& printerName,
                       std::span<const std::uint8_t> bytes) {
  if (auto opened = spooler.openPrinter(printerName); !opened) {
    return failure(
        fillMessage("printer '{}' not found or not accessible ({})", printerName, opened.error()));
  }
  if (auto started = spooler.startDocument(kSpoolerDocumentName, kSpoolerDataType); !started) {
    // Each failed step undoes just the steps that succeeded before it, newest first; here only the
    // printer is open.
    spooler.closePrinter();
    return failure(fillMessage("could not start print job: {}", started.error()));
  }
  if (auto page = spooler.startPage(); !page) {
    spooler.endDocument();
    spooler.closePrinter();
    return failure(fillMessage("could not start print page: {}", page.error()));
  }
  // One write for the whole buffer; a short count is a failure and is not retried, so a
  // receipt is never printed in two halves.
  platform::SpoolerWriteOutcome outcome = spooler.write(bytes);
  spooler.endPage();
  spooler.endDocument();
  spooler.closePrinter();
  // Checked only after the job is closed, so a failed write leaves nothing open. A write of 300 of
  // 500 bytes without a system error is reported with the whole-buffer text.
  if (outcome.error || outcome.written != bytes.size()) {
    return failure(fillMessage("spooler write failed after {} of {} bytes ({})", outcome.written,
                               bytes.size(), outcome.error.value_or(kFailedToWriteWholeBuffer)));
  }
  return success();
}

Status printSpooler(const std::string& printerName, std::span<const std::uint8_t> bytes) {
  auto spooler = platform::makeSystemSpoolerSession();
  return printSpoolerJob(*spooler, printerName, bytes);
}

}  // namespace kovrin
