#include "platform/qt/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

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

void NoShadow(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  static xcb_connection_t* askedOn = nullptr;
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (askedOn != connection) {
    static const char kName[] = "_COMPTON_SHADOW";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName),
        nullptr);
    atom =
        reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    askedOn = connection;
  }
  if (atom == XCB_ATOM_NONE) return;
  const std::uint32_t none = 0;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                      static_cast<xcb_window_t>(window), atom,
                      XCB_ATOM_CARDINAL, 32, 1, &none);
}

long EventMask(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return -1;
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      connection,
      xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)),
      nullptr);
  if (reply == nullptr) return -1;
  const long mask = reply->your_event_mask;
  std::free(reply);
  return mask;
}

void RaiseAndPlaceQuietly(xcb_connection_t* connection, unsigned long window,
                          long eventMask, bool place, int x, int y, int width,
                          int height) {
  if (connection == nullptr || window == 0 || eventMask < 0) return;
  const auto id = static_cast<xcb_window_t>(window);
  // The server handles one client's requests in order: the window changes
  // while this client does not listen for its structure events.
  const std::uint32_t quiet =
      static_cast<std::uint32_t>(eventMask) & ~XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const auto full = static_cast<std::uint32_t>(eventMask);
  xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &quiet);
  if (place) {
    const std::uint32_t geometry[] = {
        static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         geometry);
  }
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &full);
  if (place) {
    // The event structure is 32 bytes on the wire, as xcb_send_event reads.
    union {
      xcb_configure_notify_event_t configure;
      char bytes[32];
    } event{};
    event.configure.response_type = XCB_CONFIGURE_NOTIFY;
    event.configure.event = id;
    event.configure.window = id;
    event.configure.x = static_cast<std::int16_t>(x);
    event.configure.y = static_cast<std::int16_t>(y);
    event.configure.width = static_cast<std::uint16_t>(width);
    event.configure.height = static_cast<std::uint16_t>(height);
    event.configure.override_redirect = 1;
    // An empty event mask sends the event to the window's creator, this
    // client, alone. Sent through StructureNotify it would reach every
    // client listening there too, and a compositor that keeps its own stack
    // (xfwm4's) would take its above_sibling None for a restack to the
    // bottom, under the desktop window.
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_NO_EVENT, event.bytes);
  }
}

}  // namespace qtb::x11
