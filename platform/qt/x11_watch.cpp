// The watches of the Qt backend on X: the compositing manager's selection
// (with the shadow atom asked together with it) and the active window's
// fullscreen state, asked over Qt's own xcb connection.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/x11.h"

namespace qtb::x11 {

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

void NoShadow(xcb_connection_t* connection, unsigned long window) {
  if (connection == nullptr || window == 0) return;
  const xcb_atom_t atom = ShadowAtom(connection);
  if (atom == XCB_ATOM_NONE) return;
  const std::uint32_t none = 0;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                      static_cast<xcb_window_t>(window), atom,
                      XCB_ATOM_CARDINAL, 32, 1, &none);
}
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
