#pragma once

#include <cstdint>

namespace kovrin::platform {

// Gives the main window a dark caption (RGB 26, 26, 26) with white text and no icon.
// `nativeWindow` is the window system's handle of the top-level window. Failures are
// ignored: the window keeps the system's look. A no-op where the window manager
// decides the decorations.
void applyDarkTitleBar(std::uintptr_t nativeWindow) noexcept;

}  // namespace kovrin::platform
