/*
 * Runs printSpoolerJob against a scripted spooler and checks both the returned status and the
 * exact sequence of calls. Each test sets the failures it wants on the spooler, runs the job, then
 * reads back the recorded calls. The sequence matters because every step that succeeded must be
 * undone in reverse order, while a step that failed must not be.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/printer_transports.h"

namespace kovrin {
namespace {

using testing::ElementsAre;

// A spooler whose every step can be made to fail, recording the calls made on it. Real
// spoolers cannot be told to take 100 of 300 bytes, so this one stands in for them.
class ScriptedSpooler final : public platform::SpoolerSession {
 public:
  // An unset error means the step succeeds, so a fresh object accepts a whole job.
  std::optional<std::string> openError, documentError, pageError, writeError;
  // Upper limit on the bytes a write reports as taken; unset means all of them.
  std::optional<std::size_t> acceptOnly;
  std::vector<std::string> calls;
  std::string documentName, dataType;

  Status openPrinter(const std::string& name) override {
    // Recorded before the result is decided, so a failed step still shows up in the list.
    calls.push_back("open " + name);
    return openError ? failure(*openError) : success();
  }
  Status startDocument(const std::string& name, const std::string& type) override {
    calls.push_back("startDocument");
    documentName = name;
    dataType = type;
    return documentError ? failure(*documentError) : success();
  }
  Status startPage() override {
    calls.push_back("startPage");
    return pageError ? failure(*pageError) : success();
  }
  platform::SpoolerWriteOutcome write(std::span<const std::uint8_t> bytes) override {
    calls.push_back("write " + std::to_string(bytes.size()));
    // The count and the error are independent, which lets a write fall short with no error at all.
    // With 300 bytes and a limit of 100 it reports 100; the clamp keeps a larger limit from
    // reporting more than was offered.
    return {std::min(bytes.size(), acceptOnly.value_or(bytes.size())), writeError};
  }
  void endPage() noexcept override { calls.push_back("endPage"); }
  void endDocument() noexcept override { calls.push_back("endDocument"); }
  void closePrinter() noexcept override { calls.push_back("close"); }
};

const std::vector<std::uint8_t> k300Bytes(300, 0x1b);

// The single "write 300" entry also proves that the buffer is not split into chunks.
TEST(SpoolerJob, WholeBufferInOneRawWriteThenEverythingClosedInOrder) {
  ScriptedSpooler spooler;
  Status status = printSpoolerJob(spooler, "POS-80", k300Bytes);
  EXPECT_TRUE(status.ok());
  EXPECT_THAT(spooler.calls, ElementsAre("open POS-80", "startDocument", "startPage", "write 300",
                                         "endPage", "endDocument", "close"));
  EXPECT_EQ(spooler.documentName, "Kovrin receipt");
  EXPECT_EQ(spooler.dataType, "RAW");
}

TEST(SpoolerJob, EmptyStreamMakesAnEmptyJob) {
  ScriptedSpooler spooler;
  // No data is not an error: the write step is still made, with zero bytes.
  EXPECT_TRUE(printSpoolerJob(spooler, "POS-80", {}).ok());
  EXPECT_THAT(spooler.calls, testing::Contains("write 0"));
}

struct FailureCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing; each
  // receives the spooler to change before the job runs.
  void (*arrange)(ScriptedSpooler&);
  const char* message;
  // The full expected list, so an extra cleanup call fails the test just as a missing one does.
  std::vector<std::string> calls;
};

class SpoolerJobFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SpoolerJobFailure, ReportsTheStepAndReleasesWhatWasOpened) {
  ScriptedSpooler spooler;
  GetParam().arrange(spooler);
  Status status = printSpoolerJob(spooler, "POS-80", k300Bytes);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), GetParam().message);
  EXPECT_EQ(spooler.calls, GetParam().calls);
}

// Cleanup grows with the progress made: a refused open releases nothing, a refused document only
// closes the printer, and a refused page ends the document but not the page. After a short write
// all three are released. The last argument names each test after its case, and gtest requires
// such names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpoolerJobFailure,
    testing::Values(
        FailureCase{"UnknownPrinter",
                    [](ScriptedSpooler& s) {
                      s.openError = "The printer name is invalid. (os error 1801)";
                    },
                    "printer 'POS-80' not found or not accessible (The printer name is invalid. "
                    "(os error 1801))",
                    {"open POS-80"}},
        FailureCase{"DocumentRefused",
                    [](ScriptedSpooler& s) { s.documentError = "Access is denied. (os error 5)"; },
                    "could not start print job: Access is denied. (os error 5)",
                    {"open POS-80", "startDocument", "close"}},
        FailureCase{
            "PageRefused",
            [](ScriptedSpooler& s) { s.pageError = "The device is not ready. (os error 21)"; },
            "could not start print page: The device is not ready. (os error 21)",
            {"open POS-80", "startDocument", "startPage", "endDocument", "close"}},
        FailureCase{"ShortWriteReportedAsSuccess",
                    [](ScriptedSpooler& s) { s.acceptOnly = 100; },
                    "spooler write failed after 100 of 300 bytes (failed to write whole buffer)",
                    {"open POS-80", "startDocument", "startPage", "write 300", "endPage",
                     "endDocument", "close"}},
        FailureCase{"ShortWriteWithSystemError",
                    [](ScriptedSpooler& s) {
                      // Same short count as the case before, but here the spooler's own error
                      // replaces the generic text in the brackets.
                      s.acceptOnly = 100;
                      s.writeError = "The printer is out of paper. (os error 28)";
                    },
                    "spooler write failed after 100 of 300 bytes (The printer is out of paper. (os "
                    "error 28))",
                    {"open POS-80", "startDocument", "startPage", "write 300", "endPage",
                     "endDocument", "close"}}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kovrin
