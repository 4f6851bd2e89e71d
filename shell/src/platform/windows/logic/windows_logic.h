#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Rules of the Windows platform layer that need no Windows API: text conversion for the
// W functions, device paths, and the values of the per-user start-up entry. Kept apart
// so they build and are tested on every machine.
namespace kovrin::platform::win {

// "<message> (os error N)".
std::string formatErrorText(std::string_view message, long code);

// A FormatMessageW text made readable: trailing blanks and line breaks dropped,
// converted to UTF-8, formatted with the code. A message left empty reads "Unknown error".
std::string windowsErrorText(std::u16string_view systemMessage, long code);

// Conversions between the shell's UTF-8 and the UTF-16 of the W functions. Malformed
// input (lone surrogates, invalid UTF-8) becomes U+FFFD rather than an error: these
// texts are names and messages, never data that must round-trip.
std::string utf16ToUtf8(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view text);

// The path CreateFileW needs for a serial port. "COM10" and above only open through
// the device namespace, so plain names get the "\\.\" prefix; paths are kept.
std::u16string serialDevicePath(std::string_view portName);

// LPT ports share the Ports device class with COM ports but are not serial lines.
bool isParallelPortName(std::string_view portName);

// The command stored in the Run key: the program in double quotes, so that a path with
// spaces cannot be read as a shorter program plus arguments, then the arguments.
std::string runEntryCommand(std::string_view programPath, std::span<const std::string> arguments);

// The Explorer\StartupApproved\Run record that marks an entry as switched on.
inline constexpr std::array<std::uint8_t, 12> kStartupApprovedEnabled = {0x02};

// Whether the StartupApproved record lets the Run entry start. No record means the
// user never switched it off; an odd first byte means they did.
bool startupApprovedAllowsRun(std::span<const std::uint8_t> record);

// "usb", "bluetooth" or "other" for a device's enumerator name (SPDRP_ENUMERATOR_NAME).
std::string serialBusKind(std::string_view enumeratorName);

}  // namespace kovrin::platform::win
