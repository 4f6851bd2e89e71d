#include <windows.h>
// devguid.h declares the setup class GUIDs; initguid.h makes this file define them.
#include <devguid.h>
#include <initguid.h>
#include <setupapi.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os_error.h"
#include "platform/serial_port.h"
#include "platform/windows/windows_support.h"

namespace kovrin::platform {

namespace {

HANDLE toHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// A device information set, destroyed when it goes away.
class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(HDEVINFO set) : set_(set) {}
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  ~DeviceInfoSet() {
    if (valid()) {
      SetupDiDestroyDeviceInfoList(set_);
    }
  }
  bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

// Registry strings are not always NUL-terminated and may carry several; keep the text
// up to the first NUL.
std::string registryText(const std::vector<wchar_t>& data, DWORD byteCount) {
  const std::size_t units = std::min<std::size_t>(byteCount / sizeof(wchar_t), data.size());
  const auto end = std::find(data.begin(), data.begin() + units, L'\0');
  return win::fromWide(data.data(), static_cast<std::size_t>(end - data.begin()));
}

std::optional<std::string> readRegistryString(HKEY key, const wchar_t* valueName) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  return registryText(data, size);
}

std::string enumeratorName(HDEVINFO set, SP_DEVINFO_DATA& device) {
  DWORD type = 0;
  DWORD size = 0;
  SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_ENUMERATOR_NAME, &type, nullptr, 0, &size);
  if (size == 0) {
    return {};
  }
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_ENUMERATOR_NAME, &type,
                                         reinterpret_cast<BYTE*>(data.data()), size, &size)) {
    return {};
  }
  return registryText(data, size);
}

// Device names are ASCII and compared without regard to case, as Windows does.
bool sameName(std::string_view a, std::string_view b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return upper(x) == upper(y); });
}

bool isListed(const std::vector<SerialPortInfo>& ports, std::string_view name) {
  return std::any_of(ports.begin(), ports.end(),
                     [&](const SerialPortInfo& port) { return sameName(port.port, name); });
}

void addDevicesOfClass(const GUID& deviceClass, std::vector<SerialPortInfo>& ports) {
  DeviceInfoSet set(SetupDiGetClassDevsW(&deviceClass, nullptr, nullptr, DIGCF_PRESENT));
  if (!set.valid()) {
    return;
  }
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    if (!SetupDiEnumDeviceInfo(set.get(), index, &device)) {
      break;  // ERROR_NO_MORE_ITEMS, or nothing more can be read
    }
    win::RegistryKey key(
        SetupDiOpenDevRegKey(set.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ));
    if (!key || key.get() == INVALID_HANDLE_VALUE) {
      continue;
    }
    std::optional<std::string> name = readRegistryString(key.get(), L"PortName");
    if (!name || name->empty() || win::isParallelPortName(*name) || isListed(ports, *name)) {
      continue;
    }
    ports.push_back({*name, win::serialBusKind(enumeratorName(set.get(), device))});
  }
}

// Ports whose driver publishes no device class of its own (virtual and some legacy
// ports) only appear in the SERIALCOMM map.
void addSerialCommPorts(std::vector<SerialPortInfo>& ports) {
  win::RegistryKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                    key.receive()) != ERROR_SUCCESS) {
    return;
  }
  DWORD maxNameLength = 0;
  DWORD maxDataBytes = 0;
  if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &maxNameLength, &maxDataBytes, nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  std::vector<wchar_t> valueName(maxNameLength + 1);
  std::vector<wchar_t> data(maxDataBytes / sizeof(wchar_t) + 1);
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    DWORD type = 0;
    const LSTATUS status = RegEnumValueW(key.get(), index, valueName.data(), &nameLength, nullptr,
                                         &type, reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS || type != REG_SZ) {
      continue;
    }
    std::string name = registryText(data, dataBytes);
    if (!name.empty() && !isListed(ports, name)) {
      ports.push_back({std::move(name), "other"});
    }
  }
}

}  // namespace

Result<SerialPort> SerialPort::open(const std::string& portName,
                                    const SerialLineSettings& settings) {
  const std::u16string path = win::serialDevicePath(portName);
  HANDLE handle = CreateFileW(win::wide(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }
  // Owned from here on, so every early return closes it.
  SerialPort port(reinterpret_cast<std::intptr_t>(handle));
  port.timeout_ = settings.timeout;

  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(handle, &dcb)) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }
  dcb.BaudRate = settings.baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  // fDtrControl keeps the port's setting (on, as a rule): port-powered adapters and some
  // printers need DTR, and the port may have been set up for them.
  if (!SetCommState(handle, &dcb)) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }

  // A total time-out per call with no per-byte part: a call ends after at most this long
  // with whatever the device took, so a slow line moves a long receipt in several short
  // writes, and only a device that takes nothing for the whole time-out fails.
  const DWORD ms = static_cast<DWORD>(std::clamp<long long>(settings.timeout.count(), 0, MAXDWORD));
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = ms;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = ms;
  if (!SetCommTimeouts(handle, &timeouts)) {
    return Result<SerialPort>::failure(lastOsErrorText());
  }
  return port;
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), timeout_(other.timeout_) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
    timeout_ = other.timeout_;
  }
  return *this;
}

SerialPort::~SerialPort() {
  close();
}

void SerialPort::close() noexcept {
  if (handle_ != -1) {
    CloseHandle(toHandle(handle_));
    handle_ = -1;
  }
}

Result<std::size_t> SerialPort::write(std::span<const std::uint8_t> bytes) {
  const DWORD length = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), INT_MAX));
  DWORD written = 0;
  if (!WriteFile(toHandle(handle_), bytes.data(), length, &written, nullptr)) {
    return Result<std::size_t>::failure(lastOsErrorText());
  }
  return static_cast<std::size_t>(written);
}

void SerialPort::flush() noexcept {
  FlushFileBuffers(toHandle(handle_));
}

std::vector<SerialPortInfo> listSerialPorts() {
  std::vector<SerialPortInfo> ports;
  addDevicesOfClass(GUID_DEVCLASS_PORTS, ports);
  addDevicesOfClass(GUID_DEVCLASS_MODEM, ports);
  addSerialCommPorts(ports);
  return ports;
}

}  // namespace kovrin::platform
