#pragma once

#include <string>

namespace kovrin::platform {

// Shows a desktop notification through the system's own notification service, for
// desktops where the tray cannot show one. False when no service answered.
bool showDesktopNotification(const std::string& appName, const std::string& title,
                             const std::string& body);

}  // namespace kovrin::platform
