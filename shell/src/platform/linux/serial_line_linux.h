#pragma once

#include <cstdint>

namespace kovrin::platform {

// Raw 8N1 line at any speed, no flow control, no processing of the bytes. Returns 0 or
// an errno value. Kept in its own file: the kernel's termios2 header cannot share a
// translation unit with <termios.h>.
int configureSerialLine(int fd, std::uint32_t baud);

// Bytes still waiting in the driver's output queue, or -1 when the driver cannot tell.
int pendingSerialOutput(int fd);

}  // namespace kovrin::platform
