// Raw TCP printing against the virtual receipt printer: a printer whose network side
// still takes the bytes while the printer itself is hung must not count as printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/printer_transports.h"
#include "support/child_process.h"
#include "support/loopback_listener.h"
#include "support/poll_until.h"
#include "support/temp_dir.h"

namespace kovrin {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::pollUntil;
using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A short receipt: far smaller than the socket buffers, so every byte is taken at once
// whether or not the printer reads.
std::vector<std::uint8_t> receipt(const std::string& line) {
  std::vector<std::uint8_t> bytes{0x1b, 0x40};
  bytes.insert(bytes.end(), line.begin(), line.end());
  for (std::uint8_t b : {0x0a, 0x1d, 0x56, 0x41, 0x03}) {
    bytes.push_back(b);
  }
  return bytes;
}

// kovrin-printer-sim on a free loopback port, writing its jobs into a folder of its own.
class PrinterSim {
 public:
  PrinterSim() {
    const char* binary = std::getenv("KOVRIN_PRINTER_SIM_BINARY");
    if (binary == nullptr || !folder_.valid()) {
      error_ = "KOVRIN_PRINTER_SIM_BINARY is not set (or no temp folder)";
      return;
    }
    const auto log = folder_.path() / "log.txt";
    platform::UniqueFd output(::open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    process_ = ChildProcess::start(
        {binary, "--port", "0", "--out", (folder_.path() / "jobs").string()}, output.get(), error_);
    const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    std::smatch match;
    std::string text;
    if (process_.started() &&
        pollUntil(10s, [&] { return std::regex_search(text = readFile(log), match, listening); })) {
      port_ = static_cast<std::uint16_t>(std::stoi(match[1].str()));
    } else if (error_.empty()) {
      error_ = "kovrin-printer-sim did not start: " + readFile(log);
    }
  }
  PrinterSim(const PrinterSim&) = delete;
  PrinterSim& operator=(const PrinterSim&) = delete;
  ~PrinterSim() { wake(); }

  const std::string& error() const { return error_; }
  std::uint16_t port() const { return port_; }

  // A hung printer: the process stops, its network stack goes on taking connections
  // and bytes into the socket buffers.
  void freeze() { ::kill(process_.pid(), SIGSTOP); }
  void wake() {
    if (process_.pid() > 0) {
      ::kill(process_.pid(), SIGCONT);
    }
  }

  // The bytes of job `n` once its report is written (the report comes last).
  std::string awaitJob(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "job-%04d", n);
    const auto jobs = folder_.path() / "jobs";
    if (!pollUntil(20s,
                   [&] { return std::filesystem::exists(jobs / (std::string(name) + ".json")); })) {
      return "(no " + std::string(name) + ")";
    }
    return readFile(jobs / (std::string(name) + ".bin"));
  }

 private:
  TempDir folder_{"kovrin-printer-sim-"};
  ChildProcess process_;
  std::string error_;
  std::uint16_t port_ = 0;
};

std::string asText(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(NetworkPrinter, HungPrinterIsNotRespondingAndTheReceiptPrintsAgainOnceItReads) {
  PrinterSim printer;
  ASSERT_EQ(printer.error(), "");
  const std::string notResponding =
      "printer not responding at 127.0.0.1:" + std::to_string(printer.port()) +
      " - job not taken within 5000 ms";

  const auto first = receipt("Order 1041");
  Status printed = printRawTcp("127.0.0.1", printer.port(), first);
  ASSERT_TRUE(printed.ok()) << printed.error();
  EXPECT_EQ(printer.awaitJob(1), asText(first));

  printer.freeze();
  const auto second = receipt("Order 1042");
  const auto started = Clock::now();
  Status hung = printRawTcp("127.0.0.1", printer.port(), second);
  const auto elapsed = Clock::now() - started;
  ASSERT_FALSE(hung.ok()) << "a hung printer was reported as printed";
  EXPECT_EQ(hung.error(), notResponding);
  EXPECT_GE(elapsed, 4900ms);
  EXPECT_LT(elapsed, 15s);

  // Once it wakes it prints what it had taken, and printing the receipt again works.
  printer.wake();
  EXPECT_EQ(printer.awaitJob(2), asText(second));
  Status again = printRawTcp("127.0.0.1", printer.port(), second);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(printer.awaitJob(3), asText(second));
}

TEST(NetworkPrinter, PeerThatTakesTheBytesButNeverReadsIsNotResponding) {
  // Accepted by the system, never read by anyone: the bytes sit in its receive buffer.
  testing_support::LoopbackListener printer;
  auto peer =
      std::async(std::launch::async, [&] { return ::accept(printer.fd(), nullptr, nullptr); });
  TcpPrintTimeouts timeouts;
  timeouts.confirm = 1500ms;
  const auto started = Clock::now();
  Status status = printRawTcp("127.0.0.1", printer.port(), receipt("Order 1043"), timeouts);
  const auto elapsed = Clock::now() - started;
  if (int fd = peer.get(); fd >= 0) {
    ::close(fd);
  }
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "printer not responding at 127.0.0.1:" +
                                std::to_string(printer.port()) + " - job not taken within 1500 ms");
  EXPECT_GE(elapsed, 1400ms);
  EXPECT_LT(elapsed, 10s);
}

}  // namespace
}  // namespace kovrin
