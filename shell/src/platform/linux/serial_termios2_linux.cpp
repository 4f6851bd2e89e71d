/*
 * Sets a serial descriptor to raw mode through the kernel's termios2 calls and reads how much
 * output is still queued.
 */
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/linux/serial_line_linux.h"

namespace kovrin::platform {

int configureSerialLine(int fd, std::uint32_t baud) {
  struct termios2 line {};
  // Starting from the driver's current settings keeps every flag not named below.
  if (::ioctl(fd, TCGETS2, &line) != 0) {
    return errno;
  }
  line.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
  line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  line.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE and CBAUD are multi-bit fields, so their old bits must go before new ones are ORed in.
  line.c_cflag &=
      ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  // BOTHER takes the speed from c_ospeed / c_ispeed, so any rate a device uses works.
  line.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
  line.c_ospeed = baud;
  line.c_ispeed = baud;
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &line) != 0) {
    return errno;
  }
  return 0;
}

int pendingSerialOutput(int fd) {
  int pending = 0;
  if (::ioctl(fd, TIOCOUTQ, &pending) != 0) {
    return -1;
  }
  return pending;
}

}  // namespace kovrin::platform
