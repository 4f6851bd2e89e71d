/*
 * Turns the program's start at login on and off through two per-user registry values of the same
 * name: the command under the Run key and Explorer's record of the user's choice. The autostart
 * object builds the name and command once, and its methods work through the read, write and delete
 * helpers. Those open the key anew on each call and turn registry status codes into error text,
 * while a missing value is an ordinary result for reading and deleting.
 */
#include <windows.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/autostart.h"
#include "platform/os_error.h"
#include "platform/windows/windows_support.h"

namespace kovrin::platform {

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Explorer (Task Manager's start-up list, Settings) records that the user switched
// an entry off; the Run value itself stays.
constexpr const wchar_t* kStartupApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Opens without creating, so an absent key comes back as ERROR_FILE_NOT_FOUND, which the callers
// take as absence.
LSTATUS openUserKey(const wchar_t* path, REGSAM access, win::RegistryKey& key) {
  return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, key.receive());
}

// The value's bytes, or nothing when the value or its key does not exist.
Result<std::optional<std::vector<std::uint8_t>>> readValue(const wchar_t* path,
                                                           const std::u16string& name) {
  using Outcome = Result<std::optional<std::vector<std::uint8_t>>>;
  win::RegistryKey key;
  LSTATUS status = openUserKey(path, KEY_QUERY_VALUE, key);
  if (status == ERROR_SUCCESS) {
    // The first query only asks for the size of the buffer that the second one fills. An existing
    // value of zero bytes skips the second query and yields an empty vector, which is not the same
    // as nullopt.
    DWORD size = 0;
    status = RegQueryValueExW(key.get(), win::wide(name), nullptr, nullptr, nullptr, &size);
    std::vector<std::uint8_t> data(size);
    if (status == ERROR_SUCCESS && size > 0) {
      status = RegQueryValueExW(key.get(), win::wide(name), nullptr, nullptr, data.data(), &size);
      data.resize(size);
    }
    if (status == ERROR_SUCCESS) {
      return Outcome(std::optional(std::move(data)));
    }
  }
  // A failed open and a failed query both end up here, so a missing key and a missing value look
  // alike to the caller.
  if (status == ERROR_FILE_NOT_FOUND) {
    return Outcome(std::nullopt);
  }
  return Outcome::failure(osErrorText(status));
}

Status writeValue(const wchar_t* path, const std::u16string& name, DWORD type, const void* data,
                  DWORD size) {
  win::RegistryKey key;
  // Creates the key when it is absent and opens it otherwise, so writing also works for a user who
  // has no such key yet.
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                   key.receive(), nullptr);
  if (status == ERROR_SUCCESS) {
    status =
        RegSetValueExW(key.get(), win::wide(name), 0, type, static_cast<const BYTE*>(data), size);
  }
  if (status != ERROR_SUCCESS) {
    return failure(osErrorText(status));
  }
  return success();
}

// A value that is already gone, or whose key is, counts as deleted.
Status deleteValue(const wchar_t* path, const std::u16string& name) {
  win::RegistryKey key;
  LSTATUS status = openUserKey(path, KEY_SET_VALUE, key);
  if (status == ERROR_SUCCESS) {
    status = RegDeleteValueW(key.get(), win::wide(name));
  }
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return failure(osErrorText(status));
  }
  return success();
}

class WindowsAutostart final : public Autostart {
 public:
  explicit WindowsAutostart(const AutostartConfig& config)
      : valueName_(win::utf8ToUtf16(config.productName)),
        command_(win::utf8ToUtf16(win::runEntryCommand(config.programPath, config.arguments))) {}

  Result<bool> isEnabled() override {
    auto run = readValue(kRunKey, valueName_);
    if (!run) {
      return Result<bool>::failure(run.error());
    }
    if (!run.value()) {
      return false;
    }
    // The record matters only once a Run value exists. A missing record is passed on as empty
    // bytes, which count as allowed.
    auto approved = readValue(kStartupApprovedKey, valueName_);
    if (!approved) {
      return Result<bool>::failure(approved.error());
    }
    return win::startupApprovedAllowsRun(approved.value().value_or(std::vector<std::uint8_t>{}));
  }

  Status enable() override {
    // REG_SZ sizes are in bytes and include the terminating zero: 10 characters give (10 + 1) * 2
    // = 22.
    const auto commandBytes = static_cast<DWORD>((command_.size() + 1) * sizeof(char16_t));
    if (auto run = writeValue(kRunKey, valueName_, REG_SZ, command_.c_str(), commandBytes); !run) {
      return run;
    }
    // Rewriting the Run value alone leaves an entry the user switched off still off.
    return writeValue(kStartupApprovedKey, valueName_, REG_BINARY,
                      win::kStartupApprovedEnabled.data(),
                      static_cast<DWORD>(win::kStartupApprovedEnabled.size()));
  }

  Status disable() override {
    // The Run value goes first: once it is gone isEnabled returns false, whatever becomes of the
    // record.
    if (auto run = deleteValue(kRunKey, valueName_); !run) {
      return run;
    }
    return deleteValue(kStartupApprovedKey, valueName_);
  }

 private:
  std::u16string valueName_;
  std::u16string command_;
};

}  // namespace

std::unique_ptr<Autostart> makeAutostart(const AutostartConfig& config) {
  return std::make_unique<WindowsAutostart>(config);
}

}  // namespace kovrin::platform
