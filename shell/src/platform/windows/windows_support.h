#pragma once

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "platform/windows/logic/windows_logic.h"

// Small helpers shared by the Windows platform files.
namespace kovrin::platform::win {

// wchar_t is UTF-16 here, so the converted strings hand their storage straight to the
// W functions. Several of them take non-const pointers, hence the mutable overload.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline wchar_t* wide(std::u16string& text) {
  return reinterpret_cast<wchar_t*>(text.data());
}

inline std::string fromWide(const wchar_t* text, std::size_t length) {
  if (text == nullptr) {
    return {};
  }
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}
inline std::string fromWide(const wchar_t* text) {
  return text == nullptr ? std::string() : fromWide(text, std::wcslen(text));
}

// An open registry key, closed when it goes away.
class RegistryKey {
 public:
  RegistryKey() = default;
  explicit RegistryKey(HKEY key) : key_(key) {}
  RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  RegistryKey& operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { reset(); }

  HKEY get() const { return key_; }
  // For the Reg* calls that hand back a new key.
  HKEY* receive() {
    reset();
    return &key_;
  }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  void reset() noexcept {
    if (key_ != nullptr && key_ != INVALID_HANDLE_VALUE) {
      RegCloseKey(key_);
    }
    key_ = nullptr;
  }

  HKEY key_ = nullptr;
};

}  // namespace kovrin::platform::win
