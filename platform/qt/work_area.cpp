#include "platform/qt/work_area.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qt/x11.h"

namespace qtb::x11 {

Strut FullEdgeStrut(long left, long right, long top, long bottom,
                    int screenWidth, int screenHeight) {
  const long lastRow = std::max(0, screenHeight - 1);
  const long lastColumn = std::max(0, screenWidth - 1);
  return Strut{left, right,   top, bottom,     0, lastRow,
               0,    lastRow, 0,   lastColumn, 0, lastColumn};
}

Box LessStruts(Box monitor, int screenWidth, int screenHeight,
               const std::vector<Strut>& struts) {
  const long mLeft = monitor.x, mTop = monitor.y;
  const long mRight = mLeft + monitor.width;   // exclusive
  const long mBottom = mTop + monitor.height;  // exclusive
  // Whether the inclusive span [first, last] meets [from, to).
  const auto meets = [](long first, long last, long from, long to) {
    return first <= last && first < to && last >= from;
  };
  long left = mLeft, right = mRight, top = mTop, bottom = mBottom;
  for (const Strut& s : struts) {
    // Left: columns 0 .. s[0] - 1 over rows s[4] .. s[5].
    if (s[0] > mLeft && s[0] < mRight && meets(s[4], s[5], mTop, mBottom)) {
      left = std::max(left, s[0]);
    }
    // Right: the last s[1] columns over rows s[6] .. s[7].
    const long rightEdge = screenWidth - s[1];
    if (s[1] > 0 && rightEdge < mRight && rightEdge > mLeft &&
        meets(s[6], s[7], mTop, mBottom)) {
      right = std::min(right, rightEdge);
    }
    // Top: rows 0 .. s[2] - 1 over columns s[8] .. s[9].
    if (s[2] > mTop && s[2] < mBottom && meets(s[8], s[9], mLeft, mRight)) {
      top = std::max(top, s[2]);
    }
    // Bottom: the last s[3] rows over columns s[10] .. s[11].
    const long bottomEdge = screenHeight - s[3];
    if (s[3] > 0 && bottomEdge < mBottom && bottomEdge > mTop &&
        meets(s[10], s[11], mLeft, mRight)) {
      bottom = std::min(bottom, bottomEdge);
    }
  }
  if (left >= right || top >= bottom) return monitor;
  return Box{static_cast<int>(left), static_cast<int>(top),
             static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

std::optional<Box> AreaOnMonitor(Box monitor, const std::vector<Box>& areas) {
  std::optional<Box> best;
  long bestCover = 0;
  for (const Box& area : areas) {
    const long w = std::min(monitor.x + monitor.width, area.x + area.width) -
                   std::max(monitor.x, area.x);
    const long h = std::min(monitor.y + monitor.height, area.y + area.height) -
                   std::max(monitor.y, area.y);
    if (w <= 0 || h <= 0) continue;
    if (w * h > bestCover) {
      bestCover = w * h;
      best = area;
    }
  }
  return best;
}

namespace {

// What was read last, and for which monitor.
struct Cache {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  bool valid = false;
  Box monitor, desktop;
  Box area;
  // Atoms, interned once per connection.
  bool interned = false;
  xcb_atom_t workArea = 0, clientList = 0, currentDesktop = 0;
  xcb_atom_t strutPartial = 0, strut = 0;
  // _GTK_WORKAREAS_D<n> for the desktop it was last read on.
  long gtkDesktop = -1;
  xcb_atom_t gtkAreas = 0;
};
Cache g_cache;

template <typename T>
struct Freed {
  T* p;
  explicit Freed(T* reply) : p(reply) {}
  ~Freed() { std::free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
};

xcb_atom_t AtomReply(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
  Freed<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, cookie, nullptr));
  return reply.p != nullptr ? reply.p->atom
                            : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* c, const char* name,
                                 bool onlyIfExists) {
  return xcb_intern_atom(c, onlyIfExists ? 1 : 0,
                         static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_get_property_cookie_t AskCardinals(xcb_connection_t* c, xcb_window_t w,
                                       xcb_atom_t property, xcb_atom_t type) {
  return xcb_get_property(c, 0, w, property, type, 0, 4096);
}

// The values of a format-32 property; empty when it is not set as `type`.
// An error (a window of the client list gone meanwhile) is taken here, not
// left to Qt's event loop, which would report it.
std::vector<std::uint32_t> Values32(xcb_connection_t* c,
                                    xcb_get_property_cookie_t cookie,
                                    xcb_atom_t type) {
  xcb_generic_error_t* error = nullptr;
  Freed<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, cookie, &error));
  std::free(error);
  if (reply.p == nullptr || reply.p->format != 32 || reply.p->type != type) {
    return {};
  }
  const auto* values =
      static_cast<const std::uint32_t*>(xcb_get_property_value(reply.p));
  const int n = xcb_get_property_value_length(reply.p) / 4;
  return std::vector<std::uint32_t>(values, values + n);
}

std::string GtkAreasName(long desktop) {
  return "_GTK_WORKAREAS_D" + std::to_string(desktop);
}

xcb_window_t RootOf(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < NamedScreen() && it.rem > 1; ++i) xcb_screen_next(&it);
  return it.rem > 0 ? it.data->root : 0;
}

void InternAtoms(xcb_connection_t* c, Cache& k) {
  if (k.interned) return;
  const auto a = AskAtom(c, "_NET_WORKAREA", false);
  const auto b = AskAtom(c, "_NET_CLIENT_LIST", false);
  const auto d = AskAtom(c, "_NET_CURRENT_DESKTOP", false);
  const auto e = AskAtom(c, "_NET_WM_STRUT_PARTIAL", false);
  const auto f = AskAtom(c, "_NET_WM_STRUT", false);
  k.workArea = AtomReply(c, a);
  k.clientList = AtomReply(c, b);
  k.currentDesktop = AtomReply(c, d);
  k.strutPartial = AtomReply(c, e);
  k.strut = AtomReply(c, f);
  k.interned = true;
}

// What the root tells of the desktop: its _NET_WORKAREA, the managed
// windows and the root's size.
struct RootState {
  std::vector<std::uint32_t> netArea, clients;
  int screenWidth = 0, screenHeight = 0;
};

// One round trip: the desktop, its work area, the managed windows, the
// root's size (struts count from its edges) and the per-monitor areas'
// atom for the desktop read last time. Only an atom some client made is
// asked for: asking makes none.
RootState ReadRoot(xcb_connection_t* c, Cache& k) {
  const long guess = std::max(0L, k.gtkDesktop);
  const auto gtkAtomCookie = AskAtom(c, GtkAreasName(guess).c_str(), true);
  const auto desktopCookie =
      AskCardinals(c, k.root, k.currentDesktop, XCB_ATOM_CARDINAL);
  const auto areaCookie =
      AskCardinals(c, k.root, k.workArea, XCB_ATOM_CARDINAL);
  const auto clientsCookie =
      AskCardinals(c, k.root, k.clientList, XCB_ATOM_WINDOW);
  const auto geometryCookie = xcb_get_geometry(c, k.root);
  RootState root;
  const std::vector<std::uint32_t> desktop =
      Values32(c, desktopCookie, XCB_ATOM_CARDINAL);
  root.netArea = Values32(c, areaCookie, XCB_ATOM_CARDINAL);
  root.clients = Values32(c, clientsCookie, XCB_ATOM_WINDOW);
  {
    Freed<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, geometryCookie, nullptr));
    if (g.p != nullptr) {
      root.screenWidth = g.p->width;
      root.screenHeight = g.p->height;
    }
  }
  k.gtkAreas = AtomReply(c, gtkAtomCookie);
  const long current = desktop.empty() ? 0 : static_cast<long>(desktop[0]);
  if (current != guess) {
    k.gtkAreas = AtomReply(c, AskAtom(c, GtkAreasName(current).c_str(), true));
  }
  k.gtkDesktop = current;
  return root;
}

std::vector<Box> GtkAreas(xcb_connection_t* c,
                          xcb_get_property_cookie_t cookie) {
  std::vector<Box> areas;
  const std::vector<std::uint32_t> v = Values32(c, cookie, XCB_ATOM_CARDINAL);
  for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
    areas.push_back(Box{static_cast<int>(v[i]), static_cast<int>(v[i + 1]),
                        static_cast<int>(v[i + 2]),
                        static_cast<int>(v[i + 3])});
  }
  return areas;
}

using StrutCookies = std::vector<
    std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>>;

std::vector<Strut> Struts(xcb_connection_t* c, const StrutCookies& cookies,
                          const RootState& root) {
  std::vector<Strut> struts;
  for (const auto& [partialCookie, plainCookie] : cookies) {
    const std::vector<std::uint32_t> partial =
        Values32(c, partialCookie, XCB_ATOM_CARDINAL);
    const std::vector<std::uint32_t> plain =
        Values32(c, plainCookie, XCB_ATOM_CARDINAL);
    if (partial.size() >= 12) {
      Strut s{};
      for (std::size_t i = 0; i < 12; ++i) s[i] = partial[i];
      struts.push_back(s);
    } else if (plain.size() >= 4) {
      struts.push_back(FullEdgeStrut(plain[0], plain[1], plain[2], plain[3],
                                     root.screenWidth, root.screenHeight));
    }
  }
  return struts;
}

Box ReadWorkArea(xcb_connection_t* c, Box monitor) {
  Cache& k = g_cache;
  InternAtoms(c, k);
  const RootState root = ReadRoot(c, k);

  // The second round trip: the desktop's per-monitor areas and every
  // managed window's struts.
  xcb_get_property_cookie_t gtkCookie{};
  if (k.gtkAreas != XCB_ATOM_NONE) {
    gtkCookie = AskCardinals(c, k.root, k.gtkAreas, XCB_ATOM_CARDINAL);
  }
  const bool honoursStruts = root.netArea.size() >= 4;
  StrutCookies strutCookies;
  if (honoursStruts) {
    for (const std::uint32_t window : root.clients) {
      strutCookies.emplace_back(
          AskCardinals(c, window, k.strutPartial, XCB_ATOM_CARDINAL),
          AskCardinals(c, window, k.strut, XCB_ATOM_CARDINAL));
    }
  }
  std::vector<Box> gtkAreas;
  if (k.gtkAreas != XCB_ATOM_NONE) gtkAreas = GtkAreas(c, gtkCookie);
  const std::vector<Strut> struts = Struts(c, strutCookies, root);

  if (const std::optional<Box> own = AreaOnMonitor(monitor, gtkAreas)) {
    return *own;
  }
  if (!honoursStruts) return monitor;
  return LessStruts(monitor, root.screenWidth, root.screenHeight, struts);
}

}  // namespace

Box MonitorWorkArea(xcb_connection_t* connection, Box monitor, Box desktop) {
  if (connection == nullptr) return monitor;
  Cache& k = g_cache;
  if (k.connection != connection) {
    k = Cache{};
    k.connection = connection;
    k.root = RootOf(connection);
  }
  if (k.root == 0) return monitor;
  if (!k.valid || !(k.monitor == monitor) || !(k.desktop == desktop)) {
    k.area = ReadWorkArea(connection, monitor);
    k.monitor = monitor;
    k.desktop = desktop;
    k.valid = true;
  }
  return k.area;
}

bool WorkAreaEvent(const void* xcbEvent) {
  const auto* bytes = static_cast<const std::uint8_t*>(xcbEvent);
  if ((bytes[0] & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  Cache& k = g_cache;
  if (!k.interned) return false;
  std::uint32_t window = 0, atom = 0;
  std::memcpy(&window, bytes + 4, 4);
  std::memcpy(&atom, bytes + 8, 4);
  if (window != k.root) return false;
  if (atom != k.workArea && atom != k.clientList && atom != k.currentDesktop &&
      (k.gtkAreas == XCB_ATOM_NONE || atom != k.gtkAreas)) {
    return false;
  }
  k.valid = false;
  return true;
}

void EndWorkAreaWatch() { g_cache = Cache{}; }

}  // namespace qtb::x11
