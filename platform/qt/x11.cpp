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

namespace {

xcb_atom_t ShadowAtom(xcb_connection_t* connection);

}  // namespace

void NoShadow(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  const xcb_atom_t atom = ShadowAtom(connection);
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
  if (place) ReportGeometry(connection, window, x, y, width, height);
}

void Flush(xcb_connection_t* connection) {
  if (connection != nullptr) xcb_flush(connection);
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
Context g_contexts[2];

// Whether the server takes `depth`-bit images as 32 bits a pixel, least
// significant byte first: the layout of the images the backend paints.
bool TakesOurImages(xcb_connection_t* connection, int depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
  for (; it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
  }
  return false;
}

}  // namespace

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
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
      connection,
      xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window)),
      nullptr);
  const int depth = reply != nullptr ? reply->depth : 0;
  std::free(reply);
  return depth;
}

bool ExposedBefore(unsigned short exposeSequence, unsigned request) {
  // Events carry the low 16 bits of the last request handled.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
             exposeSequence - static_cast<std::uint16_t>(request))) < 0;
}

namespace {

constexpr char kShadowName[] = "_COMPTON_SHADOW";

// The compositor watch and the shadow atom, asked for on Qt's connection
// at start-up and answered when first needed.
struct Watch {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  bool asked = false;  // answers still to read
  xcb_intern_atom_cookie_t cmAtom{}, shadowAtom{};
  xcb_query_extension_cookie_t xfixes{};
};
Watch g_watch;

xcb_atom_t g_cmSelection = 0;
int g_xfixesEvent = -1;
bool g_compositor = false;
// The shadow atom, for the connection it was asked on.
xcb_connection_t* g_shadowOn = nullptr;
xcb_atom_t g_shadowAtom = XCB_ATOM_NONE;

xcb_atom_t AtomOf(xcb_connection_t* connection,
                  xcb_intern_atom_cookie_t cookie) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom =
      reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Reads the answers to what StartCompositorWatch asked, selects the
// selection's events and asks for its owner: one round trip, the first
// time only.
void SettleWatch() {
  if (!g_watch.asked) return;
  g_watch.asked = false;
  xcb_connection_t* connection = g_watch.connection;
  g_cmSelection = AtomOf(connection, g_watch.cmAtom);
  g_shadowOn = connection;
  g_shadowAtom = AtomOf(connection, g_watch.shadowAtom);
  xcb_query_extension_reply_t* ext =
      xcb_query_extension_reply(connection, g_watch.xfixes, nullptr);
  if (g_cmSelection == XCB_ATOM_NONE) {
    std::free(ext);
    return;
  }
  if (ext != nullptr && ext->present) {
    // XFixes SelectSelectionInput (minor 2) on the root: owner set, owner
    // window destroyed, owner client gone. Qt's own connection has already
    // agreed on the XFixes version, which the extension asks for first.
    g_xfixesEvent = ext->first_event;
    std::uint32_t body[4] = {0, g_watch.root, g_cmSelection, 1u | 2u | 4u};
    auto* bytes = reinterpret_cast<std::uint8_t*>(body);
    bytes[1] = 2;
    iovec parts[3];
    parts[2].iov_base = body;
    parts[2].iov_len = sizeof body;
    xcb_protocol_request_t request{};
    request.count = 1;
    request.ext = nullptr;
    request.opcode = ext->major_opcode;
    request.isvoid = 1;
    xcb_send_request(connection, 0, parts + 2, &request);
  }
  std::free(ext);
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, g_cmSelection), nullptr);
  g_compositor = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
}

xcb_atom_t ShadowAtom(xcb_connection_t* connection) {
  if (g_watch.asked && g_watch.connection == connection) SettleWatch();
  if (g_shadowOn != connection) {
    // Not asked at start-up on this connection: one round trip, once.
    g_shadowAtom = AtomOf(
        connection,
        xcb_intern_atom(connection, 0, sizeof kShadowName - 1, kShadowName));
    g_shadowOn = connection;
  }
  return g_shadowAtom;
}

}  // namespace

bool StartCompositorWatch(xcb_connection_t* connection, int screen) {
  if (connection == nullptr) return false;
  char name[32];
  std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", screen);
  const char xfixes[] = "XFIXES";
  xcb_screen_iterator_t it =
      xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen && it.rem > 1; ++i) xcb_screen_next(&it);
  // Asked now, answered while the backend and the game start: nothing
  // waits for the server until the first window needs the answer.
  g_watch.connection = connection;
  g_watch.root = it.data->root;
  g_watch.cmAtom = xcb_intern_atom(
      connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  g_watch.shadowAtom =
      xcb_intern_atom(connection, 0, sizeof kShadowName - 1, kShadowName);
  g_watch.xfixes = xcb_query_extension(connection, sizeof xfixes - 1, xfixes);
  g_watch.asked = true;
  g_cmSelection = 0;
  g_xfixesEvent = -1;
  g_compositor = false;
  xcb_flush(connection);
  return true;
}

void EndCompositorWatch() {
  g_watch = Watch{};
  g_shadowOn = nullptr;
  g_shadowAtom = XCB_ATOM_NONE;
}

bool CompositorActive() {
  SettleWatch();
  return g_compositor;
}

int NamedScreen() {
  char* host = nullptr;
  int display = 0, screen = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  return screen;
}

bool CompositorChange(const void* xcbEvent) {
  SettleWatch();
  if (g_xfixesEvent < 0 || g_cmSelection == 0) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(xcbEvent);
  if ((bytes[0] & 0x7F) != g_xfixesEvent) return false;
  std::uint32_t owner = 0, selection = 0;
  std::memcpy(&owner, bytes + 8, 4);
  std::memcpy(&selection, bytes + 12, 4);
  if (selection != g_cmSelection) return false;
  // Subtype 0: a new owner; 1 and 2: the owner went.
  g_compositor = bytes[1] == 0 && owner != XCB_WINDOW_NONE;
  return true;
}

namespace {

// The fullscreen watch's atoms, asked for at start-up and answered at the
// first look, and the window whose state it follows.
struct FullscreenWatch {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  bool asked = false;  // answers still to read
  xcb_intern_atom_cookie_t activeCookie{}, stateCookie{}, fullscreenCookie{};
  xcb_atom_t active = XCB_ATOM_NONE, state = XCB_ATOM_NONE,
             fullscreen = XCB_ATOM_NONE;
  xcb_window_t followed = 0;
  bool followedOwn = false;
};
FullscreenWatch g_fullscreen;

void SettleFullscreenWatch() {
  FullscreenWatch& w = g_fullscreen;
  if (!w.asked) return;
  w.asked = false;
  w.active = AtomOf(w.connection, w.activeCookie);
  w.state = AtomOf(w.connection, w.stateCookie);
  w.fullscreen = AtomOf(w.connection, w.fullscreenCookie);
}

template <typename T>
struct Freed {
  T* reply;
  ~Freed() { std::free(reply); }
  T* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

void StartFullscreenWatch(xcb_connection_t* connection, int screen) {
  if (connection == nullptr) return;
  xcb_screen_iterator_t it =
      xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen && it.rem > 1; ++i) xcb_screen_next(&it);
  const auto ask = [&](const char* name) {
    return xcb_intern_atom(connection, 0,
                           static_cast<std::uint16_t>(std::strlen(name)), name);
  };
  g_fullscreen = FullscreenWatch{};
  g_fullscreen.connection = connection;
  g_fullscreen.root = it.data->root;
  g_fullscreen.activeCookie = ask("_NET_ACTIVE_WINDOW");
  g_fullscreen.stateCookie = ask("_NET_WM_STATE");
  g_fullscreen.fullscreenCookie = ask("_NET_WM_STATE_FULLSCREEN");
  g_fullscreen.asked = true;
  xcb_flush(connection);
}

void EndFullscreenWatch() { g_fullscreen = FullscreenWatch{}; }

bool FullscreenChange(const void* xcbEvent) {
  const FullscreenWatch& w = g_fullscreen;
  if (w.connection == nullptr) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  SettleFullscreenWatch();
  const auto* p = static_cast<const xcb_property_notify_event_t*>(xcbEvent);
  if (p->window == w.root) return p->atom == w.active && w.active != 0;
  return p->window == w.followed && w.followed != 0 && p->atom == w.state &&
         w.state != 0;
}

unsigned long ActiveWindow() {
  FullscreenWatch& w = g_fullscreen;
  if (w.connection == nullptr) return 0;
  SettleFullscreenWatch();
  if (w.active == XCB_ATOM_NONE) return 0;
  Freed<xcb_get_property_reply_t> reply{
      xcb_get_property_reply(w.connection,
                             xcb_get_property(w.connection, 0, w.root, w.active,
                                              XCB_ATOM_WINDOW, 0, 1),
                             nullptr)};
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW ||
      xcb_get_property_value_length(reply.reply) < 4) {
    return 0;
  }
  std::uint32_t window = 0;
  std::memcpy(&window, xcb_get_property_value(reply.reply), 4);
  return window;
}

void FollowState(unsigned long window, bool ownWindow) {
  FullscreenWatch& w = g_fullscreen;
  if (w.connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window);
  if (id == w.followed && ownWindow == w.followedOwn) return;
  // This client's event mask on another client's window is its own: the
  // other client and everyone else keep theirs.
  if (w.followed != 0 && !w.followedOwn) {
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(w.connection, w.followed, XCB_CW_EVENT_MASK,
                                 &none);
  }
  w.followed = id;
  w.followedOwn = ownWindow;
  if (id != 0 && !ownWindow) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(w.connection, id, XCB_CW_EVENT_MASK, &mask);
  }
}

Frame FullscreenFrame(unsigned long window) {
  FullscreenWatch& w = g_fullscreen;
  Frame frame;
  if (w.connection == nullptr || window == 0) return frame;
  SettleFullscreenWatch();
  if (w.state == XCB_ATOM_NONE || w.fullscreen == XCB_ATOM_NONE) return frame;
  xcb_connection_t* c = w.connection;
  const auto id = static_cast<xcb_window_t>(window);
  // Asked after the selection above, so a change after this answer comes
  // as an event.
  Freed<xcb_get_property_reply_t> state{xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, w.state, XCB_ATOM_ATOM, 0, 64), nullptr)};
  if (!state || state->format != 32 || state->type != XCB_ATOM_ATOM) {
    return frame;
  }
  const int n = xcb_get_property_value_length(state.reply) / 4;
  const auto* atoms =
      static_cast<const xcb_atom_t*>(xcb_get_property_value(state.reply));
  if (std::find(atoms, atoms + n, w.fullscreen) == atoms + n) return frame;
  // Up the tree to the root's child: a window manager's frame.
  xcb_window_t child = id;
  for (int depth = 0; depth < 16; ++depth) {
    Freed<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(c, xcb_query_tree(c, child), nullptr)};
    if (!tree) return frame;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    child = tree->parent;
  }
  Freed<xcb_get_geometry_reply_t> geometry{
      xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr)};
  if (!geometry) return frame;
  frame.id = child;
  frame.x = geometry->x;
  frame.y = geometry->y;
  frame.width = geometry->width + 2 * geometry->border_width;
  frame.height = geometry->height + 2 * geometry->border_width;
  return frame;
}

std::vector<unsigned long> StackingOrder(xcb_connection_t* connection) {
  std::vector<unsigned long> order;
  if (connection == nullptr) return order;
  const xcb_window_t root =
      g_fullscreen.connection == connection
          ? g_fullscreen.root
          : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(
      connection, xcb_query_tree(connection, root), nullptr)};
  if (!tree) return order;
  const xcb_window_t* children = xcb_query_tree_children(tree.reply);
  order.assign(children, children + xcb_query_tree_children_length(tree.reply));
  return order;
}

}  // namespace qtb::x11
