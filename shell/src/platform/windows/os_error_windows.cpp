/*
 * Turns Windows error codes into readable UTF-8 text by fetching the system's message and passing
 * it, with the code, to the text rules in windows_logic.
 */
#include <windows.h>

#include <array>
#include <string_view>

#include "platform/os_error.h"
#include "platform/windows/logic/windows_logic.h"

namespace kovrin::platform {

std::string formatOsError(const std::string& systemMessage, long code) {
  return win::formatErrorText(systemMessage, code);
}

std::string osErrorText(long code) {
  // System messages are a line or two; a fixed buffer avoids a LocalFree'd allocation.
  std::array<wchar_t, 2048> buffer{};
  // Inserts are ignored because no arguments are passed for placeholders such as %1. A failed
  // lookup returns length 0, so the text becomes "Unknown error" with the code.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), nullptr);
  return win::windowsErrorText(
      std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), length), code);
}

std::string lastOsErrorText() {
  return osErrorText(static_cast<long>(GetLastError()));
}

}  // namespace kovrin::platform
