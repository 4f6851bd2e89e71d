#pragma once

#include <string>
#include <string_view>

#include "platform/autostart.h"

namespace kovrin::platform {

// The desktop entry that makes a session start the program at login.
std::string autostartDesktopEntry(const AutostartConfig& config);

// Whether an existing entry still starts the program: the user switches it off in the
// desktop's start-up settings with Hidden=true or X-GNOME-Autostart-enabled=false.
bool autostartEntryEnabled(std::string_view entryText);

// One argument of an Exec line, quoted and escaped so that it reaches the program as
// written (spaces, quotes and dollar signs in the program's path included).
std::string quoteExecArgument(std::string_view argument);

}  // namespace kovrin::platform
