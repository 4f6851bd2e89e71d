#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kovrin::platform {

struct AutostartConfig {
  std::string appId;        // reverse-domain identifier, names the entry file on Linux
  std::string productName;  // names the entry on Windows
  std::string programPath;  // absolute path of the running program
  std::vector<std::string> arguments;
};

// The per-user "start at login" entry. The entry itself is the only record of the
// state: nothing is cached, every query reads it anew.
class Autostart {
 public:
  virtual ~Autostart() = default;
  // True when the entry exists and the user has not switched it off.
  virtual Result<bool> isEnabled() = 0;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
};

std::unique_ptr<Autostart> makeAutostart(const AutostartConfig& config);

}  // namespace kovrin::platform
