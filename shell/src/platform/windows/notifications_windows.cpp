#include "platform/notifications.h"

namespace kovrin::platform {

// The tray icon shows notifications on Windows; there is no separate service to call.
bool showDesktopNotification(const std::string&, const std::string&, const std::string&) {
  return false;
}

}  // namespace kovrin::platform
