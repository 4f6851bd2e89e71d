// The Linux spooler path end to end: a private CUPS scheduler started here, raw queues
// that print to a stand-in printer on loopback, and the shell's own spooler calls.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/printer_transports.h"
#include "platform/linux/unique_fd.h"
#include "platform/spooler.h"
#include "support/child_process.h"
#include "support/poll_until.h"
#include "support/raw_printer_stub.h"
#include "support/temp_dir.h"

namespace kovrin {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::CommandResult;
using testing_support::describe;
using testing_support::findProgram;
using testing_support::pollUntil;
using testing_support::RawPrinterStub;
using testing_support::runCommand;
using testing_support::TempDir;

constexpr const char* kQueue = "kovrin-test";
// A second queue that refuses jobs; its device is never opened.
constexpr const char* kClosedQueue = "kovrin-closed";
constexpr const char* kClosedQueueUri = "socket://127.0.0.1:9";

// How long one raw job may take from submission to the last byte at the printer. A
// healthy scheduler needs well under a second.
constexpr auto kJobDeadline = 10s;

std::string readTail(const std::filesystem::path& path, std::size_t maxBytes = 4000) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  return all.size() > maxBytes ? all.substr(all.size() - maxBytes) : all;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// A CUPS scheduler of its own in a temporary directory, listening only on a Unix socket
// there: no TCP port, no browsing, no DNS-SD. The machine's own CUPS (if any) is never
// touched, and this process's CUPS calls go to the private one through CUPS_SERVER.
class PrivateCups {
 public:
  // Fills `skipReason` when this machine cannot run a scheduler at all, or `error` when
  // the scheduler was there but did not come up.
  static std::unique_ptr<PrivateCups> start(std::string& skipReason, std::string& error) {
    if (::geteuid() != 0) {
      skipReason = "starting a CUPS scheduler needs root (it drops to user lp itself)";
      return nullptr;
    }
    const std::string cupsd = findProgram("cupsd");
    const std::string lpadmin = findProgram("lpadmin");
    const std::string lpstat = findProgram("lpstat");
    const std::string cupsreject = findProgram("cupsreject");
    const std::string cancel = findProgram("cancel");
    if (cupsd.empty() || lpadmin.empty() || lpstat.empty() || cupsreject.empty() ||
        cancel.empty()) {
      skipReason = "cupsd, lpadmin, lpstat, cupsreject or cancel is not installed";
      return nullptr;
    }
    const group* lpGroup = ::getgrnam("lp");
    if (::getpwnam("lp") == nullptr || lpGroup == nullptr) {
      skipReason = "there is no user or group lp for the scheduler to run as";
      return nullptr;
    }
    auto cups = std::unique_ptr<PrivateCups>(new PrivateCups(lpadmin, lpstat, cancel));
    if (!cups->dir_.valid()) {
      error = "could not make a temporary directory";
      return nullptr;
    }
    if (!cups->printer_.error().empty()) {
      error = cups->printer_.error();
      return nullptr;
    }
    if (!cups->writeConfiguration(lpGroup->gr_gid, error) || !cups->launch(cupsd, error) ||
        !cups->addQueues(cupsreject, error)) {
      return nullptr;
    }
    return cups;
  }

  ~PrivateCups() {
    // The scheduler first, so that its backends let go of the stand-in printer.
    cupsd_.stop();
  }

  std::string socket() const { return (dir_.path() / "cups.sock").string(); }
  RawPrinterStub& printer() { return printer_; }
  std::string printerUri() const { return "socket://127.0.0.1:" + std::to_string(printer_.port()); }

  // Waits until the scheduler has no unfinished job left.
  bool waitUntilIdle(std::string& error) {
    CommandResult last;
    bool idle = pollUntil(kJobDeadline, [&] {
      last = runCommand({lpstat_, "-h", socket(), "-o"});
      return last.succeeded() && last.output.empty();
    });
    if (!idle) {
      error = "jobs still pending: " + describe({lpstat_, "-o"}, last) + diagnostics();
    }
    return idle;
  }

  // Cancels and forgets every job, so that no test inherits another one's.
  void purgeJobs() { (void)runCommand({cancel_, "-h", socket(), "-a", "-x"}); }

  // The scheduler's own account of what went wrong, for failure messages.
  std::string diagnostics() const {
    return "\n--- cupsd output ---\n" + readTail(dir_.path() / "cupsd.out") +
           "\n--- error_log ---\n" + readTail(dir_.path() / "log" / "error_log");
  }

 private:
  PrivateCups(std::string lpadmin, std::string lpstat, std::string cancel)
      : lpadmin_(std::move(lpadmin)), lpstat_(std::move(lpstat)), cancel_(std::move(cancel)) {}

  bool writeConfiguration(gid_t lpGid, std::string& error) {
    const std::filesystem::path& root = dir_.path();
    // The scheduler refuses to run as root and drops to lp, which must reach and write
    // every directory it uses.
    for (const char* sub : {"", "spool", "cache", "state", "tmp", "log"}) {
      const std::filesystem::path path = root / sub;
      std::error_code ignored;
      std::filesystem::create_directories(path, ignored);
      if (::chown(path.c_str(), 0, lpGid) != 0 || ::chmod(path.c_str(), 0770) != 0) {
        error = "cannot hand " + path.string() + " to group lp: " + std::strerror(errno);
        return false;
      }
    }
    const std::string r = root.string();
    const std::string cupsdConf = "Listen " + socket() +
                                  "\n"
                                  "Browsing No\n"
                                  "BrowseLocalProtocols none\n"
                                  "DefaultShared No\n"
                                  "WebInterface No\n"
                                  "LogLevel warn\n"
                                  "DefaultAuthType None\n"
                                  "<Location />\n"
                                  "  Order allow,deny\n"
                                  "  Allow all\n"
                                  "</Location>\n";
    const std::string filesConf = "User lp\nGroup lp\nSystemGroup root\nServerRoot " + r +
                                  "\nRequestRoot " + r + "/spool\nCacheDir " + r +
                                  "/cache\nStateDir " + r + "/state\nTempDir " + r +
                                  "/tmp\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                  "/log/access_log\nPageLog " + r + "/log/page_log\n";
    if (!writeFile(root / "cupsd.conf", cupsdConf) ||
        !writeFile(root / "cups-files.conf", filesConf)) {
      error = "cannot write the scheduler's configuration in " + r;
      return false;
    }
    return true;
  }

  bool launch(const std::string& cupsd, std::string& error) {
    const std::filesystem::path root = dir_.path();
    platform::UniqueFd output(
        ::open((root / "cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    cupsd_ = ChildProcess::start({cupsd, "-f", "-c", (root / "cupsd.conf").string(), "-s",
                                  (root / "cups-files.conf").string()},
                                 output.get(), error);
    if (!cupsd_.started()) {
      return false;
    }
    // First the socket, then an answer on it; either ends early if cupsd has exited.
    bool listening = pollUntil(
        10s, [&] { return std::filesystem::exists(socket()) || cupsd_.exited().has_value(); });
    if (!listening || cupsd_.exited()) {
      error = "cupsd did not open " + socket() + diagnostics();
      return false;
    }
    CommandResult last;
    bool running = pollUntil(10s, [&] {
      last = runCommand({lpstat_, "-h", socket(), "-r"}, 5s);
      return last.output.find("scheduler is running") != std::string::npos ||
             cupsd_.exited().has_value();
    });
    if (!running || cupsd_.exited()) {
      error = "cupsd is not answering: " + describe({lpstat_, "-r"}, last) + diagnostics();
      return false;
    }
    return true;
  }

  bool run(std::vector<std::string> command, std::string& error) {
    CommandResult result = runCommand(command);
    if (!result.succeeded()) {
      error = describe(command, result) + diagnostics();
      return false;
    }
    return true;
  }

  bool addQueues(const std::string& cupsreject, std::string& error) {
    // abort-job: a job the printer did not take fails at once instead of being retried
    // until the test gives up.
    return run({lpadmin_, "-h", socket(), "-p", kQueue, "-E", "-v", printerUri(), "-m", "raw", "-o",
                "printer-error-policy=abort-job"},
               error) &&
           run({lpadmin_, "-h", socket(), "-p", kClosedQueue, "-E", "-v", kClosedQueueUri, "-m",
                "raw"},
               error) &&
           run({cupsreject, "-h", socket(), kClosedQueue}, error);
  }

  // Member order is teardown order reversed: the directory outlives the printer, which
  // outlives the scheduler.
  TempDir dir_{"kovrin-cups-"};
  RawPrinterStub printer_;
  std::string lpadmin_;
  std::string lpstat_;
  std::string cancel_;
  ChildProcess cupsd_;
};

// One scheduler for the whole program, stopped at the end even when tests fail.
class CupsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // libcups looks for an unknown printer through DNS-SD (avahi, over the system bus).
    // With no bus to reach, that look-up ends inside this process instead of going out as
    // multicast on the machine's network; the scheduler inherits the same.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS",
             ("unix:path=" + (noBusDir_.path() / "no-system-bus").string()).c_str(), 1);
    cups_ = PrivateCups::start(skipReason_, error_);
    if (cups_) {
      // Before this process's first CUPS call: libcups reads it once per thread.
      ::setenv("CUPS_SERVER", cups_->socket().c_str(), 1);
    }
  }
  void TearDown() override { cups_.reset(); }

  PrivateCups* cups() const { return cups_.get(); }
  const std::string& skipReason() const { return skipReason_; }
  const std::string& error() const { return error_; }

 private:
  TempDir noBusDir_{"kovrin-nobus-"};
  std::unique_ptr<PrivateCups> cups_;
  std::string skipReason_;
  std::string error_;
};

CupsEnvironment* const environment =
    static_cast<CupsEnvironment*>(testing::AddGlobalTestEnvironment(new CupsEnvironment));

class cups_spooler : public testing::Test {
 protected:
  void SetUp() override {
    if (!environment->skipReason().empty()) {
      GTEST_SKIP() << environment->skipReason();
    }
    ASSERT_NE(environment->cups(), nullptr) << environment->error();
    cups_ = environment->cups();
  }

  void TearDown() override {
    if (cups_ != nullptr) {
      cups_->purgeJobs();
    }
  }

  PrivateCups* cups_ = nullptr;
};

// "(os error N))" at the very end: the spooler's reason, in the shell's form, closes the
// message's own bracket.
const auto kEndsWithOsError = testing::MatchesRegex(".*\\(os error [0-9]+\\)\\)$");

TEST_F(cups_spooler, UnknownPrinterIsReportedByName) {
  const std::vector<std::uint8_t> bytes = {0x1B, 0x40, 'x', '\n'};
  const std::size_t before = cups_->printer().finishedConnections();
  Status printed = printSpooler("no-such-printer", bytes);

  ASSERT_FALSE(printed.ok());
  EXPECT_THAT(printed.error(),
              testing::StartsWith("printer 'no-such-printer' not found or not accessible ("));
  EXPECT_THAT(printed.error(), kEndsWithOsError);
  EXPECT_EQ(cups_->printer().finishedConnections(), before);
}

TEST_F(cups_spooler, QueueThatRefusesJobsFailsAtTheStartOfTheJob) {
  const std::vector<std::uint8_t> bytes = {0x1B, 0x40, 'x', '\n'};
  Status printed = printSpooler(kClosedQueue, bytes);

  ASSERT_FALSE(printed.ok());
  EXPECT_THAT(printed.error(), testing::StartsWith("could not start print job: "));
  EXPECT_THAT(printed.error(), testing::MatchesRegex(".*\\(os error [0-9]+\\)$"));
}

TEST_F(cups_spooler, EmptyJobSucceedsAndPrintsNothingBeforeTheNextReceipt) {
  const std::size_t before = cups_->printer().finishedConnections();
  Status empty = printSpooler(kQueue, {});
  ASSERT_TRUE(empty.ok()) << empty.error();

  // Jobs on one queue print in order, so whatever the empty job sent would reach the
  // printer ahead of the next receipt. A connection with no bytes is harmless.
  const std::vector<std::uint8_t> next = {0x1B, 0x40, 'n', 'e', 'x', 't', 0x1D, 0x56, 0x00};
  Status printed = printSpooler(kQueue, next);
  ASSERT_TRUE(printed.ok()) << printed.error();
  std::optional<std::vector<std::uint8_t>> firstWithBytes;
  for (std::size_t index = before; index < before + 3 && !firstWithBytes; ++index) {
    auto received = cups_->printer().waitForConnection(index, kJobDeadline);
    ASSERT_TRUE(received.has_value()) << "the next receipt never arrived" << cups_->diagnostics();
    if (!received->empty()) {
      firstWithBytes = std::move(received);
    }
  }
  ASSERT_TRUE(firstWithBytes.has_value()) << "only empty connections reached the printer";
  EXPECT_EQ(*firstWithBytes, next);
}

TEST_F(cups_spooler, EmptyJobDoesNotStayInTheQueue) {
  Status printed = printSpooler(kQueue, {});
  ASSERT_TRUE(printed.ok()) << printed.error();

  // A job that never finishes would sit in the system's print queue for good.
  std::string error;
  EXPECT_TRUE(cups_->waitUntilIdle(error)) << error;
}

TEST_F(cups_spooler, ListsEachQueueWithItsOwnDeviceUri) {
  std::vector<platform::InstalledPrinter> printers = platform::listInstalledPrinters();

  auto named = [&](const std::string& name) -> const platform::InstalledPrinter* {
    auto found = std::find_if(printers.begin(), printers.end(),
                              [&](const auto& printer) { return printer.name == name; });
    return found == printers.end() ? nullptr : &*found;
  };
  ASSERT_EQ(printers.size(), 2u);
  const platform::InstalledPrinter* queue = named(kQueue);
  const platform::InstalledPrinter* closed = named(kClosedQueue);
  ASSERT_NE(queue, nullptr);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(queue->port, cups_->printerUri());
  EXPECT_EQ(closed->port, kClosedQueueUri);
}

struct PayloadCase {
  const char* name;
  std::vector<std::uint8_t> bytes;

  friend void PrintTo(const PayloadCase& payload, std::ostream* out) {
    *out << payload.name << " (" << payload.bytes.size() << " bytes)";
  }
};

std::vector<std::uint8_t> receipt() {
  std::vector<std::uint8_t> bytes = {0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01};
  const std::string lines = "DUKA LA MAMA\nSukari 2kg      KES 380.00\nJUMLA          KES 380.00\n";
  bytes.insert(bytes.end(), lines.begin(), lines.end());
  // A raster logo row (GS v 0) is full of NUL and 0xFF bytes; then feed and a full cut.
  bytes.insert(bytes.end(), {0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x01, 0x00, 0xFF, 0x00});
  bytes.insert(bytes.end(), {0x1B, 0x64, 0x03, 0x1D, 0x56, 0x00});
  return bytes;
}

std::vector<std::uint8_t> everyByteValue() {
  std::vector<std::uint8_t> bytes;
  for (int round = 0; round < 4; ++round) {
    for (int value = 0; value < 256; ++value) {
      bytes.push_back(static_cast<std::uint8_t>(round % 2 == 0 ? value : 255 - value));
    }
  }
  return bytes;
}

// More than one socket buffer's worth, in no repeating pattern, so a lost, doubled or
// reordered chunk shows.
std::vector<std::uint8_t> largeNoise() {
  std::vector<std::uint8_t> bytes(96 * 1024);
  std::uint32_t state = 0x4B4F5652;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

class cups_spooler_delivery : public cups_spooler,
                              public testing::WithParamInterface<PayloadCase> {};

TEST_P(cups_spooler_delivery, PrinterReceivesTheBytesUnchanged) {
  const std::vector<std::uint8_t>& bytes = GetParam().bytes;
  const std::size_t before = cups_->printer().finishedConnections();

  Status printed = printSpooler(kQueue, bytes);
  ASSERT_TRUE(printed.ok()) << printed.error();

  auto received = cups_->printer().waitForConnection(before, kJobDeadline);
  ASSERT_TRUE(received.has_value()) << "no job reached the printer" << cups_->diagnostics();
  ASSERT_EQ(received->size(), bytes.size());
  auto difference = std::mismatch(bytes.begin(), bytes.end(), received->begin());
  EXPECT_TRUE(difference.first == bytes.end())
      << "first difference at byte " << (difference.first - bytes.begin());
  // One job, one connection: nothing else reached the printer.
  std::string error;
  ASSERT_TRUE(cups_->waitUntilIdle(error)) << error;
  EXPECT_EQ(cups_->printer().finishedConnections(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Payloads, cups_spooler_delivery,
                         testing::Values(PayloadCase{"Receipt", receipt()},
                                         PayloadCase{"EveryByteValue", everyByteValue()},
                                         PayloadCase{"NinetySixKiB", largeNoise()}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kovrin
