/*
 * Holds the parts of the Windows layer that work on plain text and bytes without calling the
 * system: conversion between UTF-8 and UTF-16, error wording, device paths, the autostart command
 * with its approval record, and the naming of serial buses. The functions keep no state between
 * calls. Both converters handle one code point at a time and put U+FFFD in place of malformed
 * input instead of failing, so they have no error result to check.
 */
#include "platform/windows/logic/windows_logic.h"

#include <algorithm>
#include <cctype>

namespace kovrin::platform::win {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Each continuation byte carries six bits: U+20AC splits into 2, 02 and 2C (hex) and becomes E2 82
// AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Above U+FFFF the value less 0x10000 is split into two ten-bit halves: U+1F600 leaves 0xF600,
// giving D83D DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool isTrailingBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

char asciiUpper(char c) {
  // A plain char may be negative for bytes above 0x7F, and toupper is undefined for such values,
  // hence the cast.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

}  // namespace

std::string formatErrorText(std::string_view message, long code) {
  std::string text(message);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

std::string windowsErrorText(std::u16string_view systemMessage, long code) {
  // System messages usually end in a line break, which would push the error number onto a line of
  // its own.
  while (!systemMessage.empty() && isTrailingBlank(systemMessage.back())) {
    systemMessage.remove_suffix(1);
  }
  if (systemMessage.empty()) {
    return formatErrorText("Unknown error", code);
  }
  return formatErrorText(utf16ToUtf8(systemMessage), code);
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    char32_t cp = unit;
    // A full pair is consumed as one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A surrogate without its partner, also at the end of the text, becomes U+FFFD.
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      cp = kReplacement;
    }
    appendUtf8(out, cp);
  }
  return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i++]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      continue;
    }
    // Allowed range of the first continuation byte rules out overlong forms, encoded
    // surrogates and values above U+10FFFF. A broken sequence becomes one U+FFFD for
    // the bytes read so far, and decoding resumes at the byte that broke it.
    int continuations = 0;
    char32_t cp = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 could only begin overlong forms, so they reach the last branch together with stray
    // continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuations = 2;
      cp = lead & 0x0F;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuations = 3;
      cp = lead & 0x07;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      out += static_cast<char16_t>(kReplacement);
      continue;
    }
    bool complete = true;
    for (int k = 0; k < continuations; ++k) {
      if (i >= text.size()) {
        complete = false;
        break;
      }
      const auto next = static_cast<std::uint8_t>(text[i]);
      // The offending byte is not consumed: E2 41 gives one U+FFFD and then the letter A.
      if (next < low || next > high) {
        complete = false;
        break;
      }
      // The narrowed range binds only the first continuation byte; later ones may be anything from
      // 80 to BF.
      low = 0x80;
      high = 0xBF;
      cp = (cp << 6) | (next & 0x3F);
      ++i;
    }
    appendUtf16(out, complete ? cp : kReplacement);
  }
  return out;
}

std::u16string serialDevicePath(std::string_view portName) {
  // A leading backslash marks a path that is already complete. Other names get the device prefix,
  // without which Windows does not open COM10 and above.
  if (!portName.empty() && portName.front() == '\\') {
    return utf8ToUtf16(portName);
  }
  return u"\\\\.\\" + utf8ToUtf16(portName);
}

bool isParallelPortName(std::string_view portName) {
  return portName.size() >= 3 && equalsIgnoringCase(portName.substr(0, 3), "LPT");
}

// The quotes keep a program path with spaces in one piece. Arguments are appended exactly as
// given, so they must already be in command-line form.
std::string runEntryCommand(std::string_view programPath, std::span<const std::string> arguments) {
  std::string command = "\"";
  command += programPath;
  command += '"';
  for (const std::string& argument : arguments) {
    command += ' ';
    command += argument;
  }
  return command;
}

// The lowest bit of the first byte decides: 02 allows the start, 03 blocks it. No record at all
// counts as allowed.
bool startupApprovedAllowsRun(std::span<const std::uint8_t> record) {
  return record.empty() || (record.front() & 0x01) == 0;
}

// Whole names are compared, ignoring case: "usb" matches, while "USB2" falls through to "other".
std::string serialBusKind(std::string_view enumeratorName) {
  for (std::string_view usb : {"USB", "FTDIBUS", "USBSER"}) {
    if (equalsIgnoringCase(enumeratorName, usb)) {
      return "usb";
    }
  }
  for (std::string_view bluetooth : {"BTHENUM", "BTHMODEM", "BTHLEDEVICE"}) {
    if (equalsIgnoringCase(enumeratorName, bluetooth)) {
      return "bluetooth";
    }
  }
  return "other";
}

}  // namespace kovrin::platform::win
