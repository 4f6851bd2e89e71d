#include <cups/cups.h>

#include <memory>

#include "platform/os_error.h"
#include "platform/spooler.h"

namespace kovrin::platform {
namespace {

// CUPS reports its failures as IPP status codes with a readable text; they play the
// part of the system error here.
std::string cupsErrorText() {
  const char* text = cupsLastErrorString();
  return formatOsError(text != nullptr && *text != '\0' ? text : "Unknown error",
                       static_cast<long>(cupsLastError()));
}

// A RAW job on the local CUPS scheduler: the queue's filters leave the bytes untouched.
class CupsSpoolerSession final : public SpoolerSession {
 public:
  ~CupsSpoolerSession() override {
    endDocument();
    closePrinter();
  }

  Status openPrinter(const std::string& printerName) override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.c_str(), nullptr);
    if (dest == nullptr) {
      if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        return failure(formatOsError("The printer or class does not exist.",
                                     static_cast<long>(IPP_STATUS_ERROR_NOT_FOUND)));
      }
      return failure(cupsErrorText());
    }
    dest_.reset(dest);
    return success();
  }

  Status startDocument(const std::string& documentName, const std::string& /*dataType*/) override {
    jobId_ = cupsCreateJob(CUPS_HTTP_DEFAULT, dest_->name, documentName.c_str(), 0, nullptr);
    if (jobId_ == 0) {
      return failure(cupsErrorText());
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest_->name, jobId_, documentName.c_str(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      std::string error = cupsErrorText();
      cupsCancelJob2(CUPS_HTTP_DEFAULT, dest_->name, jobId_, 0);
      jobId_ = 0;
      return failure(error);
    }
    documentOpen_ = true;
    return success();
  }

  // CUPS has no pages for raw data; the document is the page.
  Status startPage() override { return success(); }

  SpoolerWriteOutcome write(std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) {
      return {};
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()),
                             bytes.size()) != HTTP_STATUS_CONTINUE) {
      writeFailed_ = true;
      return {0, cupsErrorText()};
    }
    return {bytes.size(), std::nullopt};
  }

  void endPage() noexcept override {}

  void endDocument() noexcept override {
    if (!documentOpen_) {
      return;
    }
    documentOpen_ = false;
    cupsFinishDocument(CUPS_HTTP_DEFAULT, dest_->name);
    // Half a receipt is worse than none: a job whose data did not all arrive is dropped.
    if (writeFailed_ && jobId_ != 0) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, dest_->name, jobId_, 0);
    }
  }

  void closePrinter() noexcept override { dest_.reset(); }

 private:
  struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
  };
  std::unique_ptr<cups_dest_t, DestFree> dest_;
  int jobId_ = 0;
  bool documentOpen_ = false;
  bool writeFailed_ = false;
};

std::string attributeText(ipp_attribute_t* attribute) {
  const char* text = ippGetString(attribute, 0, nullptr);
  return text != nullptr ? text : "";
}

}  // namespace

std::unique_ptr<SpoolerSession> makeSystemSpoolerSession() {
  return std::make_unique<CupsSpoolerSession>();
}

std::vector<InstalledPrinter> listInstalledPrinters() {
  // Ask the scheduler for its own queues only: the destination list of libcups would
  // also browse the network for shared printers, which is neither installed nor quick.
  static const char* const kAttributes[] = {"printer-name", "device-uri", "printer-make-and-model"};
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
  std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
      cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
  std::vector<InstalledPrinter> printers;
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return printers;
  }
  InstalledPrinter current;
  bool inPrinter = false;
  for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute != nullptr;
       attribute = ippNextAttribute(response.get())) {
    const char* name = ippGetName(attribute);
    if (name == nullptr) {
      // A separator between two printers' groups.
      if (inPrinter && !current.name.empty()) {
        printers.push_back(current);
      }
      current = {};
      inPrinter = false;
      continue;
    }
    if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
      continue;
    }
    inPrinter = true;
    const std::string key = name;
    if (key == "printer-name") {
      current.name = attributeText(attribute);
    } else if (key == "device-uri") {
      current.port = attributeText(attribute);
    } else if (key == "printer-make-and-model") {
      current.driver = attributeText(attribute);
    }
  }
  if (inPrinter && !current.name.empty()) {
    printers.push_back(current);
  }
  return printers;
}

}  // namespace kovrin::platform
