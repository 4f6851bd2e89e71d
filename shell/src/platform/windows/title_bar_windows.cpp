#include <dwmapi.h>
#include <windows.h>

#include "platform/title_bar.h"

namespace kovrin::platform {

namespace {

// Window attributes of Windows 10 20H1 and Windows 11, given by number because older
// SDK headers (mingw-w64's among them) do not name them. Older systems reject them,
// which leaves the default caption.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kCaptionColor = 35;
constexpr DWORD kTextColor = 36;

constexpr COLORREF kCaptionRgb = 0x1A1A1A;  // 0x00BBGGRR: RGB 26, 26, 26
constexpr COLORREF kCaptionTextRgb = 0xFFFFFF;

constexpr UINT kFrameChangedFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
static_assert(kFrameChangedFlags == 0x37);

}  // namespace

void applyDarkTitleBar(std::uintptr_t nativeWindow) noexcept {
  HWND window = reinterpret_cast<HWND>(nativeWindow);
  if (window == nullptr) {
    return;
  }
  const BOOL dark = TRUE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
  DwmSetWindowAttribute(window, kCaptionColor, &kCaptionRgb, sizeof(kCaptionRgb));
  DwmSetWindowAttribute(window, kTextColor, &kCaptionTextRgb, sizeof(kCaptionTextRgb));

  // No icon in the caption: clear the window's icons, take the dialog frame (which
  // draws none) and clear the class's small icon, which the caption falls back to.
  SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
  SendMessageW(window, WM_SETICON, ICON_BIG, 0);
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_DLGMODALFRAME);
  SetClassLongPtrW(window, GCLP_HICONSM, 0);
  // Style changes reach the frame only after it is recalculated.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChangedFlags);
}

}  // namespace kovrin::platform
