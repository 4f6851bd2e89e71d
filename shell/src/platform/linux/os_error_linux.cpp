#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

namespace kovrin::platform {

std::string formatOsError(const std::string& systemMessage, long code) {
  return systemMessage + " (os error " + std::to_string(code) + ")";
}

std::string osErrorText(long code) {
  char buffer[256] = {};
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  return formatOsError(text != nullptr ? text : "Unknown error", code);
}

std::string lastOsErrorText() {
  return osErrorText(errno);
}

}  // namespace kovrin::platform
