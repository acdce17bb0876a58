#include "platform/qt/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qtb::x11 {

bool CanOpenDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

void Sync(_XDisplay* display) {
  if (display != nullptr) XSync(display, False);
}

void SkipTaskbar(_XDisplay* display, unsigned long window) {
  if (display == nullptr || window == 0) return;
  Atom states[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                    XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False),
                  XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), 2);
}

}  // namespace qtb::x11
