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

// Asks the local scheduler about one queue, so that a name it does not know fails at
// once. (Looking the name up as a destination would also browse the network for shared
// printers, which is slow and not what "installed" means.)
Status checkQueue(const std::string& printerName) {
  for (const char* kind : {"printers", "classes"}) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/%s/%s",
                     kind, printerName.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
      return success();
    }
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      return failure(cupsErrorText());
    }
  }
  return failure(cupsErrorText());
}

// A RAW job on the local CUPS scheduler: the queue's filters leave the bytes untouched.
// The scheduler only takes a document as a whole, so the write step sends, finishes and
// checks it; a job whose document did not arrive is cancelled rather than left waiting.
class CupsSpoolerSession final : public SpoolerSession {
 public:
  ~CupsSpoolerSession() override { cancelJob(); }

  Status openPrinter(const std::string& printerName) override {
    if (auto known = checkQueue(printerName); !known) {
      return known;
    }
    printerName_ = printerName;
    return success();
  }

  Status startDocument(const std::string& documentName, const std::string& /*dataType*/) override {
    jobId_ =
        cupsCreateJob(CUPS_HTTP_DEFAULT, printerName_.c_str(), documentName.c_str(), 0, nullptr);
    if (jobId_ == 0) {
      return failure(cupsErrorText());
    }
    documentName_ = documentName;
    return success();
  }

  // CUPS has no pages for raw data; the document is the page.
  Status startPage() override { return success(); }

  SpoolerWriteOutcome write(std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) {
      // The scheduler refuses an empty document; with nothing to print the job goes.
      cancelJob();
      return {};
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printerName_.c_str(), jobId_, documentName_.c_str(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      return {0, cupsErrorText()};
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()),
                             bytes.size()) != HTTP_STATUS_CONTINUE) {
      std::string error = cupsErrorText();
      cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName_.c_str());
      return {0, error};
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName_.c_str()) >
        IPP_STATUS_OK_EVENTS_COMPLETE) {
      return {0, cupsErrorText()};
    }
    jobId_ = 0;  // accepted: the scheduler owns it now
    return {bytes.size(), std::nullopt};
  }

  void endPage() noexcept override {}
  // Half a receipt is worse than none: a job whose document was not accepted is dropped.
  void endDocument() noexcept override { cancelJob(); }
  void closePrinter() noexcept override {}

 private:
  void cancelJob() noexcept {
    if (jobId_ != 0) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName_.c_str(), jobId_, 0);
      jobId_ = 0;
    }
  }

  std::string printerName_;
  std::string documentName_;
  int jobId_ = 0;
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
