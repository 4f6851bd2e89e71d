/*
 * Sends documents to the Windows print spooler and lists the installed printers. A session wraps
 * one printer handle, and its calls follow the spooler's order: open the printer, start a
 * document, start a page, write, then end the page and the document and close. Failing steps that
 * return a result carry the system's error text, while the ending calls report nothing. The
 * listing stands apart from sessions and shares no state with them.
 */
#include <windows.h>
#include <winspool.h>

#include <algorithm>

#include "platform/os_error.h"
#include "platform/spooler.h"
#include "platform/windows/windows_support.h"

namespace kovrin::platform {

namespace {

class WindowsSpoolerSession final : public SpoolerSession {
 public:
  WindowsSpoolerSession() = default;
  WindowsSpoolerSession(const WindowsSpoolerSession&) = delete;
  WindowsSpoolerSession& operator=(const WindowsSpoolerSession&) = delete;
  ~WindowsSpoolerSession() override { closePrinter(); }

  Status openPrinter(const std::string& printerName) override {
    // Opening again drops the earlier printer first, so its handle does not leak. If the new open
    // fails, the session is left with no printer.
    closePrinter();
    std::u16string name = win::utf8ToUtf16(printerName);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(win::wide(name), &printer, nullptr)) {
      return failure(lastOsErrorText());
    }
    printer_ = printer;
    return success();
  }

  Status startDocument(const std::string& documentName, const std::string& dataType) override {
    // The record below holds bare pointers into these two strings, so they must live until
    // StartDocPrinterW returns.
    std::u16string document = win::utf8ToUtf16(documentName);
    std::u16string type = win::utf8ToUtf16(dataType);
    DOC_INFO_1W info{};
    info.pDocName = win::wide(document);
    info.pOutputFile = nullptr;
    info.pDatatype = win::wide(type);
    if (StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
      return failure(lastOsErrorText());
    }
    return success();
  }

  Status startPage() override {
    if (!StartPagePrinter(printer_)) {
      return failure(lastOsErrorText());
    }
    return success();
  }

  // Both fields are filled even on failure, so the caller sees the error and the count the spooler
  // reported. The const_cast is needed because WritePrinter takes a non-const pointer, though it
  // only reads the data.
  SpoolerWriteOutcome write(std::span<const std::uint8_t> bytes) override {
    // A buffer beyond DWORD range is written in part; the job reports the short count.
    const DWORD length = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    DWORD written = 0;
    SpoolerWriteOutcome outcome;
    const BOOL ok =
        WritePrinter(printer_, const_cast<std::uint8_t*>(bytes.data()), length, &written);
    if (!ok) {
      outcome.error = lastOsErrorText();
    }
    outcome.written = written;
    return outcome;
  }

  void endPage() noexcept override { EndPagePrinter(printer_); }
  void endDocument() noexcept override { EndDocPrinter(printer_); }

  void closePrinter() noexcept override {
    if (printer_ != nullptr) {
      ClosePrinter(printer_);
      printer_ = nullptr;
    }
  }

 private:
  HANDLE printer_ = nullptr;
};

}  // namespace

std::unique_ptr<SpoolerSession> makeSystemSpoolerSession() {
  return std::make_unique<WindowsSpoolerSession>();
}

std::vector<InstalledPrinter> listInstalledPrinters() {
  constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // This first call has no buffer and is expected to fail; it is made for the byte count it leaves
  // in needed. Zero means there is nothing to list.
  EnumPrintersW(kFlags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) {
    return {};
  }
  // The records and the strings they point at share this buffer; operator new's
  // alignment suits PRINTER_INFO_2W.
  std::vector<BYTE> buffer(needed);
  // If the list has outgrown the buffer since the first call, this one fails and the result is
  // empty rather than partial.
  if (!EnumPrintersW(kFlags, nullptr, 2, buffer.data(), needed, &needed, &count)) {
    return {};
  }
  // Level 2 in the calls above must match this record type. The texts are converted to separate
  // strings before the buffer goes away, and a null field becomes an empty string.
  const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  std::vector<InstalledPrinter> printers;
  printers.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    printers.push_back({win::fromWide(records[i].pPrinterName), win::fromWide(records[i].pPortName),
                        win::fromWide(records[i].pDriverName)});
  }
  return printers;
}

}  // namespace kovrin::platform
