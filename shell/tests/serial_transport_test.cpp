#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/printer_transports.h"
#include "platform/serial_port.h"

// posix_openpt and friends, declared here because <stdlib.h>'s termios-free parts are
// all this test needs beside the kernel's termios2.
extern "C" {
int posix_openpt(int flags);
int grantpt(int fd);
int unlockpt(int fd);
int ptsname_r(int fd, char* buf, size_t buflen);
}

namespace kovrin {
namespace {

// A pseudo-terminal pair: the shell writes to the slave as it would to a serial
// printer, and the test reads what arrives at the master.
class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      char name[128] = {};
      if (::ptsname_r(master_, name, sizeof name) == 0) {
        slavePath_ = name;
      }
    }
  }
  ~PtyPair() {
    if (master_ >= 0) {
      ::close(master_);
    }
  }
  bool ok() const { return master_ >= 0 && !slavePath_.empty(); }
  const std::string& slavePath() const { return slavePath_; }

  // Reads until `count` bytes arrived or nothing came for a second.
  std::future<std::vector<std::uint8_t>> read(std::size_t count) {
    return std::async(std::launch::async, [fd = master_, count] {
      std::vector<std::uint8_t> got;
      std::uint8_t buffer[4096];
      while (got.size() < count) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) {
          break;
        }
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
          // EIO while no slave is open: wait for the shell to open it.
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        got.insert(got.end(), buffer, buffer + n);
      }
      return got;
    });
  }

  // The line settings the slave was left with (a master reports its slave's).
  termios2 line() const {
    termios2 settings{};
    ::ioctl(master_, TCGETS2, &settings);
    return settings;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

std::vector<std::uint8_t> receipt(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i % 256);  // every value, \n and \r included
  }
  return bytes;
}

struct SpeedCase {
  std::optional<std::uint32_t> baud;
  std::uint32_t expected;
};

class SerialPrint : public testing::TestWithParam<SpeedCase> {};

TEST_P(SerialPrint, EveryByteArrivesUnchangedAtTheAskedSpeed) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const auto bytes = receipt(20000);
  auto received = pty.read(bytes.size());
  Status status = printSerial(pty.slavePath(), GetParam().baud, bytes);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(received.get(), bytes);
  const termios2 line = pty.line();
  EXPECT_EQ(line.c_ospeed, GetParam().expected);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u) << "output processing would turn \\n into \\r\\n";
}

INSTANTIATE_TEST_SUITE_P(Speeds, SerialPrint,
                         testing::Values(SpeedCase{std::nullopt, 9600}, SpeedCase{19200, 19200},
                                         SpeedCase{115200, 115200}, SpeedCase{250000, 250000}));

TEST(SerialPrint, EmptyStreamOpensWaitsAndSucceeds) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const auto started = std::chrono::steady_clock::now();
  Status status = printSerial(pty.slavePath(), std::nullopt, {});
  EXPECT_TRUE(status.ok()) << status.error();
  // The port stays open a moment so the device can take the last bytes.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(290));
}

TEST(SerialPrint, SecondOpenOfABusyPortFailsAtOpen) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto held = platform::SerialPort::open(pty.slavePath(), {});
  ASSERT_TRUE(held.ok()) << held.error();
  Status status = printSerial(pty.slavePath(), 9600, std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "could not open " + pty.slavePath() +
                                " - Resource temporarily unavailable (os error 11)");
}

TEST(SerialPrint, MissingPortNamesThePortAndTheSystemError) {
  Status status = printSerial("ttyKOVRIN-NOT-THERE", 9600, std::vector<std::uint8_t>{1});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            "could not open ttyKOVRIN-NOT-THERE - No such file or directory (os error 2)");
}

TEST(SerialPrint, ADeviceThatTakesNothingTimesOut) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // Nobody reads the master: once the pty's buffer is full, writes stall.
  SerialPrintOptions options;
  options.timeout = std::chrono::milliseconds(300);
  Status status = printSerial(pty.slavePath(), 9600, receipt(4u << 20), options);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            "serial write failed on " + pty.slavePath() + " - Connection timed out (os error 110)");
}

}  // namespace
}  // namespace kovrin
