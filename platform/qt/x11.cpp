#include "platform/qt/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qtb::x11 {

// The connection set-up alone (one exchange with the server, the
// authorisation checked), as Qt's own connection will make it; Xlib's
// XOpenDisplay would add extension queries and resource reads on top.
bool CanOpenDisplay() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok;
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
