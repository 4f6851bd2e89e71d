#include "platform/title_bar.h"

namespace kovrin::platform {

// X11 and Wayland window managers draw the decorations themselves and take no colours
// from the program, so there is nothing to apply here.
void applyDarkTitleBar(std::uintptr_t /*nativeWindow*/) noexcept {}

}  // namespace kovrin::platform
