/*
 * Reads a serial device and divides its endless byte stream into jobs. The constructor opens the
 * device and, if it is a terminal, switches it to raw mode. serve then collects bytes and hands
 * them to the writer at each cut, after an idle gap, on hang-up or on a stop request. Bytes held
 * when a wait or a write throws are not written.
 */
#include "serial_printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "escpos_interpreter.h"
#include "stop_signal.h"

namespace kovrin::printersim {
namespace {

// Longest single wait, so a stop signal that arrives just before poll starts is still noticed
// soon.
constexpr int kStopCheckMs = 200;

// Reads errno, so it must be called before anything else can change it.
std::string systemError(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno) + " (os error " + std::to_string(errno) +
         ")";
}

}  // namespace

SerialPrinterPort::SerialPrinterPort(std::string path, std::chrono::milliseconds idleGap)
    : path_(std::move(path)), idleGap_(idleGap) {
  // Non-blocking, so the open does not wait for a carrier signal; O_NOCTTY keeps the device from
  // becoming the controlling terminal.
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    throw std::runtime_error(systemError("cannot open serial device", path_));
  }
  // Something that is not a terminal, such as a named pipe, has no line settings and is read as it
  // is.
  if (::isatty(fd_)) {
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0) {
      // The message is built before close, which may overwrite errno. The descriptor is closed by
      // hand because the destructor does not run when a constructor throws.
      const std::string message = systemError("cannot read the line settings of", path_);
      ::close(fd_);
      throw std::runtime_error(message);
    }
    // Raw: no echo, no CR/LF translation, no flow-control bytes (0x11 and 0x13 are
    // ordinary data here, e.g. the double-size value of GS !), no signals.
    ::cfmakeraw(&mode);
    // CLOCAL ignores the modem control lines and CREAD enables receiving.
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &mode) != 0) {
      const std::string message = systemError("cannot set raw mode on", path_);
      ::close(fd_);
      throw std::runtime_error(message);
    }
  }
}

SerialPrinterPort::~SerialPrinterPort() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool SerialPrinterPort::serve(JobWriter& writer) {
  using Clock = std::chrono::steady_clock;
  const std::string source = "serial " + path_;
  std::vector<std::uint8_t> held;
  std::vector<std::uint8_t> chunk(65536);
  Clock::time_point lastData = Clock::now();

  auto flushHeld = [&] {
    if (!held.empty()) {
      writer.write(held, source);
      held.clear();
    }
  };

  while (!stopRequested()) {
    int timeout = kStopCheckMs;
    if (!held.empty()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(lastData + idleGap_ - Clock::now());
      // With a gap of 500 ms, data 420 ms old gives a wait of 80 ms. Data 100 ms old would give
      // 400, cut to 200, and an overdue job gives 0.
      timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, kStopCheckMs));
    }
    pollfd watched{fd_, POLLIN, 0};
    const int ready = ::poll(&watched, 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error(systemError("waiting for data failed on", path_));
    }
    if (ready == 0) {
      // A timeout alone does not end the job, since poll may have returned only for the stop
      // check.
      if (!held.empty() && Clock::now() - lastData >= idleGap_) {
        flushHeld();
      }
      continue;
    }
    const ssize_t received = ::read(fd_, chunk.data(), chunk.size());
    if (received > 0) {
      // Added to what is already held, and the search below covers all of it, so a cut command
      // split between two reads is found once complete.
      held.insert(held.end(), chunk.begin(), chunk.begin() + received);
      lastData = Clock::now();
      // A cut ends a receipt; what follows it belongs to the next job.
      while (const auto end = endOfFirstCut(held)) {
        writer.write(std::span<const std::uint8_t>(held.data(), *end), source);
        // Only the finished job is removed. The loop then searches the rest, as one read can bring
        // several receipts.
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(*end));
      }
      continue;
    }
    if (received < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    // End of file, or EIO when the other end of a pseudo-terminal closed.
    flushHeld();
    return false;
  }
  flushHeld();
  return true;
}

}  // namespace kovrin::printersim
