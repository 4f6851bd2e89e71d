// Test helper: lists or closes the top-level X11 windows of one process, the way a
// window manager would see them. Usage:
//   x11_windows visible PID   prints the number of viewable windows of PID
//   x11_windows close PID     sends WM_DELETE_WINDOW to each viewable window of PID
//   x11_windows close-dialogs PID   the same, only to its dialogs (transient windows)
//   x11_windows accept-dialogs PID  presses Return in each of its dialogs
//   x11_windows pixel PID X Y prints the colour (rrggbb) of its first window at X, Y
//   x11_windows tray          prints 1 once a system tray host owns the screen's tray
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Deleter for the unique_ptr in main, so each return after a successful open closes the
// connection. A unique_ptr skips its deleter for null, so a failed XOpenDisplay never reaches
// XCloseDisplay.
struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Gives -1 when the property is absent, has another type or does not hold exactly one 32-bit item,
// so such a window matches no real process id.
long windowPid(Display* display, Window window, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      // Xlib returns format-32 items as C longs, even where a long has 64 bits, so the data is
      // read as unsigned long and not as a 32-bit integer.
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    // Xlib may have allocated the data even when the type or format was not the one wanted, so it
    // is freed outside that check.
    XFree(data);
  }
  return pid;
}

// Looks only at direct children of the root window, in the stacking order XQueryTree reports,
// bottom one first. A failed query gives an empty list, the same as no match.
std::vector<Window> viewableWindowsOf(Display* display, long pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) {
    return found;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // The order matters: the attributes are filled by the second test and read by the later ones.
    // InputOnly windows are left out, and so are small ones: both sides must exceed 100 pixels, so
    // a 100 by 400 window is not counted.
    if (windowPid(display, children[i], pidAtom) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && attributes.c_class == InputOutput &&
        attributes.width > 100 && attributes.height > 100) {
      found.push_back(children[i]);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const bool trayQuery = argc == 2 && std::strcmp(argv[1], "tray") == 0;
  const bool pixelQuery = argc == 5 && std::strcmp(argv[1], "pixel") == 0;
  if (argc != 3 && !trayQuery && !pixelQuery) {
    std::fprintf(stderr,
                 "usage: %s visible|close|close-dialogs|accept-dialogs PID, %s pixel PID X Y, or "
                 "%s tray\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  if (trayQuery) {
    // A tray host announces itself by owning this selection (the XEmbed tray protocol);
    // until it does, an application started now finds no tray.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display.get()));
    const Atom selection = XInternAtom(display.get(), name.c_str(), False);
    std::printf("%d\n", XGetSelectionOwner(display.get(), selection) != None ? 1 : 0);
    return 0;
  }
  const long pid = std::strtol(argv[2], nullptr, 10);
  const std::vector<Window> windows = viewableWindowsOf(display.get(), pid);
  if (std::strcmp(argv[1], "visible") == 0) {
    std::printf("%zu\n", windows.size());
    return 0;
  }
  if (pixelQuery) {
    // What the window shows on the screen, not what the page says it drew.
    if (windows.empty()) {
      std::fprintf(stderr, "no viewable window of %ld\n", pid);
      return 1;
    }
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    XImage* image = XGetImage(display.get(), windows.front(), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
      std::fprintf(stderr, "cannot read the window at %d, %d\n", x, y);
      return 1;
    }
    std::printf("%06lx\n", XGetPixel(image, 0, 0) & 0xffffffUL);
    XDestroyImage(image);
    return 0;
  }
  if (std::strcmp(argv[1], "accept-dialogs") == 0) {
    std::size_t pressed = 0;
    for (Window window : windows) {
      Window owner = 0;
      if (!XGetTransientForHint(display.get(), window, &owner)) {
        continue;
      }
      ++pressed;
      XKeyEvent key{};
      key.display = display.get();
      key.window = window;
      key.root = DefaultRootWindow(display.get());
      key.time = CurrentTime;
      key.same_screen = True;
      key.keycode = XKeysymToKeycode(display.get(), XK_Return);
      key.type = KeyPress;
      XSendEvent(display.get(), window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
      key.type = KeyRelease;
      XSendEvent(display.get(), window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    }
    XFlush(display.get());
    std::printf("%zu\n", pressed);
    return 0;
  }
  const bool dialogsOnly = std::strcmp(argv[1], "close-dialogs") == 0;
  if (std::strcmp(argv[1], "close") == 0 || dialogsOnly) {
    const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
    std::size_t closed = 0;
    for (Window window : windows) {
      Window owner = 0;
      if (dialogsOnly && !XGetTransientForHint(display.get(), window, &owner)) {
        continue;
      }
      ++closed;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(deleteWindow);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display.get(), window, False, NoEventMask, &event);
    }
    XFlush(display.get());
    std::printf("%zu\n", closed);
    return 0;
  }
  std::fprintf(stderr, "unknown action %s\n", argv[1]);
  return 2;
}
