#include "platform/qt/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qtb::x11 {

// The connection set-up alone (one exchange with the server, the
// authorisation checked), as Qt's own connection will make it; Xlib's
// XOpenDisplay would add extension queries and resource reads on top.
bool CanOpenDisplay() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  // xcb_connect returns an object even when it fails, and that object has to be released too, so
  // the disconnect runs on both outcomes and only after the error has been read.
  xcb_disconnect(connection);
  return ok;
}

// Waits until the server has handled every request sent on this Xlib display. False keeps the
// events already queued, so none is lost to the wait.
void Sync(_XDisplay* display) {
  if (display != nullptr) XSync(display, False);
}

// Replaces the whole _NET_WM_STATE list, so states set earlier on the window are dropped. Window
// managers read this property when a window is mapped, so the call belongs before mapping.
void SkipTaskbar(_XDisplay* display, unsigned long window) {
  if (display == nullptr || window == 0) return;
  // Xlib takes format 32 data as an array of long-sized items, whatever the width of long; Atom
  // has that size, so the array can be passed as it is.
  Atom states[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                    XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False),
                  XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), 2);
}

namespace {

// The questions AskMaskAndDepth sent about one window, each answer still
// to read while its flag is set.
struct Asked {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  bool mask = false, depth = false;
  xcb_get_window_attributes_cookie_t maskCookie{};
  xcb_get_geometry_cookie_t depthCookie{};
};
Asked g_asked;

// Drops the answers nobody will read (the connection is still open).
void DiscardAsked() {
  if (g_asked.mask) {
    xcb_discard_reply(g_asked.connection, g_asked.maskCookie.sequence);
  }
  if (g_asked.depth) {
    xcb_discard_reply(g_asked.connection, g_asked.depthCookie.sequence);
  }
  g_asked = Asked{};
}

bool AskedAbout(xcb_connection_t* connection, unsigned long window) {
  return g_asked.connection == connection &&
         g_asked.window == static_cast<xcb_window_t>(window);
}

}  // namespace

void AskMaskAndDepth(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  DiscardAsked();
  const auto id = static_cast<xcb_window_t>(window);
  g_asked.connection = connection;
  g_asked.window = id;
  g_asked.maskCookie = xcb_get_window_attributes(connection, id);
  g_asked.depthCookie = xcb_get_geometry(connection, id);
  g_asked.mask = g_asked.depth = true;
}

void ForgetAsked() { g_asked = Asked{}; }

long EventMask(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return -1;
  xcb_get_window_attributes_cookie_t cookie{};
  if (AskedAbout(connection, window) && g_asked.mask) {
    cookie = g_asked.maskCookie;
    g_asked.mask = false;
  } else {
    cookie = xcb_get_window_attributes(connection,
                                       static_cast<xcb_window_t>(window));
  }
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, cookie, nullptr);
  if (reply == nullptr) return -1;
  const long mask = reply->your_event_mask;
  std::free(reply);
  return mask;
}

// Raises the window, and moves and sizes it when place is true, without this client receiving the
// resulting ConfigureNotify. eventMask must be the client's current mask, because it is written
// back in full afterwards.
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
  // The real notification was masked out, so the new geometry is reported by a synthetic event. It
  // follows the restored mask and is sent once, only when the geometry was set.
  if (place) ReportGeometry(connection, window, x, y, width, height);
}

void Flush(xcb_connection_t* connection) {
  if (connection != nullptr) xcb_flush(connection);
}

void RoundTrip(xcb_connection_t* connection) {
  if (connection == nullptr) return;
  std::free(xcb_get_input_focus_reply(
      connection, xcb_get_input_focus(connection), nullptr));
}

void SetEventMask(xcb_connection_t* connection, unsigned long window,
                  long eventMask) {
  if (connection == nullptr || window == 0 || eventMask < 0) return;
  const auto mask = static_cast<std::uint32_t>(eventMask);
  xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window),
                               XCB_CW_EVENT_MASK, &mask);
}

void Configure(xcb_connection_t* connection, unsigned long window, int x, int y,
               int width, int height, bool raise) {
  if (connection == nullptr || window == 0) return;
  // The server reads values in ascending order of the mask bits, so the order x, y, width, height,
  // stack mode is fixed. The stack mode comes last, so it is simply ignored when raise is false. A
  // negative x such as -5 becomes 0xFFFFFFFB, whose low 16 bits the server reads as -5 again.
  const std::uint32_t values[] = {
      static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
      static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
      XCB_STACK_MODE_ABOVE};
  std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  if (raise) mask |= XCB_CONFIG_WINDOW_STACK_MODE;
  xcb_configure_window(connection, static_cast<xcb_window_t>(window), mask,
                       values);
}

void ClearBackground(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  const std::uint32_t clear = 0;
  xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window),
                               XCB_CW_BACK_PIXEL, &clear);
}

void Clear(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  xcb_clear_area(connection, 0, static_cast<xcb_window_t>(window), 0, 0, 0, 0);
}

void Move(xcb_connection_t* connection, unsigned long window, int x, int y) {
  if (connection == nullptr || window == 0) return;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(x),
                                  static_cast<std::uint32_t>(y)};
  xcb_configure_window(connection, static_cast<xcb_window_t>(window),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}

void Raise(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection, static_cast<xcb_window_t>(window),
                       XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void Unmap(xcb_connection_t* connection, unsigned long window) {
  if (connection != nullptr && window != 0) {
    xcb_unmap_window(connection, static_cast<xcb_window_t>(window));
  }
}

void Map(xcb_connection_t* connection, unsigned long window) {
  if (connection != nullptr && window != 0) {
    xcb_map_window(connection, static_cast<xcb_window_t>(window));
  }
}

// Sends the window a made-up ConfigureNotify with the given geometry; the window itself is not
// changed. Positions are cut to signed and sizes to unsigned 16 bits, the widths of the event's
// fields.
void ReportGeometry(xcb_connection_t* connection, unsigned long window, int x,
                    int y, int width, int height) {
  if (connection == nullptr || window == 0) return;
  const auto id = static_cast<xcb_window_t>(window);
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

namespace {

struct Context {
  xcb_gcontext_t gc = 0;
  int depth = 0;
};
// One graphics context per depth, slot 0 for 24 and slot 1 for 32, created on first use and kept
// from then on. An id is valid only on the connection that made it, so PutImage relies on being
// called with the same one.
Context g_contexts[2];

// Whether the server takes `depth`-bit images as 32 bits a pixel, least
// significant byte first: the layout of the images the backend paints.
bool TakesOurImages(xcb_connection_t* connection, int depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
  for (; it.rem > 0; xcb_format_next(&it)) {
    // The first format listed for the depth decides; a depth the server does not list falls
    // through to false.
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
  }
  return false;
}

}  // namespace

// Paints the image at the window's top left corner, split into bands of rows that fit the request
// limit. Returns the sequence number of the last band, or 0 when the arguments or the server's
// format rule the image out and nothing was sent. Rows must be packed without padding: a width of
// 100 needs exactly 400 bytes per line. depth must be the window's own.
unsigned PutImage(xcb_connection_t* connection, unsigned long window, int depth,
                  int width, int height, const unsigned char* bits,
                  int bytesPerLine) {
  if (connection == nullptr || window == 0 || width <= 0 || height <= 0 ||
      (depth != 24 && depth != 32) || bytesPerLine != width * 4 ||
      !TakesOurImages(connection, depth)) {
    return 0;
  }
  Context& context = g_contexts[depth == 32 ? 1 : 0];
  if (context.gc == 0) {
    // A graphics context serves every drawable of its root and depth.
    context.gc = xcb_generate_id(connection);
    context.depth = depth;
    xcb_create_gc(connection, context.gc, static_cast<xcb_drawable_t>(window),
                  0, nullptr);
  }
  // Rows per request: the request's limit (4-byte units) less its header.
  const std::uint32_t limit = xcb_get_maximum_request_length(connection);
  // With a limit of 65535 units there are 262140 - 32 = 262108 bytes of room; at 4000 bytes per
  // line that gives 65 rows, so a height of 200 goes out as 65, 65, 65 and 5. The lower bound of 1
  // keeps the loop below advancing.
  const std::uint64_t room = static_cast<std::uint64_t>(limit) * 4 - 32;
  const int rows = static_cast<int>(std::max<std::uint64_t>(
      1, std::min<std::uint64_t>(height, room / bytesPerLine)));
  unsigned last = 0;
  for (int top = 0; top < height; top += rows) {
    const int n = std::min(rows, height - top);
    last = xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                         static_cast<xcb_drawable_t>(window), context.gc,
                         static_cast<std::uint16_t>(width),
                         static_cast<std::uint16_t>(n), 0,
                         static_cast<std::int16_t>(top), 0,
                         static_cast<std::uint8_t>(depth),
                         static_cast<std::uint32_t>(n) * bytesPerLine,
                         bits + static_cast<std::size_t>(top) * bytesPerLine)
               .sequence;
  }
  return last;
}

bool TakesImages(xcb_connection_t* connection, int depth) {
  return connection != nullptr && (depth == 24 || depth == 32) &&
         TakesOurImages(connection, depth);
}

int Depth(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return 0;
  xcb_get_geometry_cookie_t cookie{};
  if (AskedAbout(connection, window) && g_asked.depth) {
    cookie = g_asked.depthCookie;
    g_asked.depth = false;
  } else {
    cookie = xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window));
  }
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, cookie, nullptr);
  const int depth = reply != nullptr ? reply->depth : 0;
  std::free(reply);
  return depth;
}

// Tells whether the expose event was generated before the server reached the given request. The
// signed 16-bit difference copes with wrap-around: event 65535 against request 65538, whose low
// bits are 2, gives -3 and so true. Equal numbers give false. It holds while the two are less than
// 32768 requests apart.
bool ExposedBefore(unsigned short exposeSequence, unsigned request) {
  // Events carry the low 16 bits of the last request handled.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
             exposeSequence - static_cast<std::uint16_t>(request))) < 0;
}

}  // namespace qtb::x11
