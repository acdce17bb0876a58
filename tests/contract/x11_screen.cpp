// What the X server has of a window: its stacking and its SHAPE region.
#include "tests/contract/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace contract::x11 {

// Reads a window's stacking place and bounding shape straight from the X server, over a Display
// handed in as a void pointer, with Sync there to let earlier requests take effect first.
void Sync(void* display) { XSync(static_cast<Display*>(display), False); }

int StackIndex(void* display, unsigned long window) {
  auto* d = static_cast<Display*>(display);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    return -1;
  }
  int at = -1;
  for (unsigned i = 0; i < count; ++i) {
    // XQueryTree lists children from bottom to top, so of two windows the one with the higher
    // index lies above.
    if (children[i] == window) at = static_cast<int>(i);
  }
  if (children) XFree(children);
  return at;
}

bool ShapeCovers(void* display, unsigned long window, int x, int y) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(
      static_cast<Display*>(display), window, ShapeBounding, &count, &ordering);
  bool in = false;
  // Right and bottom edges lie outside a rectangle, so neighbours that touch share no pixel.
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    in |= x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  }
  if (rects) XFree(rects);
  return in;
}

namespace {

Display* g_other = nullptr;
Window g_screenWindow = 0;

}  // namespace

unsigned long ActiveScreenWindow(bool fullscreen) {
  if (g_other == nullptr) g_other = XOpenDisplay(nullptr);
  if (g_other == nullptr) return 0;
  Display* d = g_other;
  const Window root = DefaultRootWindow(d);
  if (g_screenWindow == 0) {
    g_screenWindow =
        XCreateSimpleWindow(d, root, 0, 0, DisplayWidth(d, DefaultScreen(d)),
                            DisplayHeight(d, DefaultScreen(d)), 0, 0, 0x3070B0);
    XMapRaised(d, g_screenWindow);
  }
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  if (fullscreen) {
    Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(d, g_screenWindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&full), 1);
  } else {
    XDeleteProperty(d, g_screenWindow, state);
  }
  Window active = g_screenWindow;
  XChangeProperty(d, root, XInternAtom(d, "_NET_ACTIVE_WINDOW", False),
                  XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&active), 1);
  XSync(d, False);
  return g_screenWindow;
}

void EndScreenWindow() {
  if (g_other == nullptr) return;
  if (g_screenWindow != 0) XDestroyWindow(g_other, g_screenWindow);
  XDeleteProperty(g_other, DefaultRootWindow(g_other),
                  XInternAtom(g_other, "_NET_ACTIVE_WINDOW", False));
  XCloseDisplay(g_other);
  g_other = nullptr;
  g_screenWindow = 0;
}

unsigned long ScreenWindow() { return g_screenWindow; }

bool Viewable(void* display, unsigned long window) {
  auto* d = static_cast<Display*>(display);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable) {
    return false;
  }
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return x + a.width > 0 && y + a.height > 0 &&
         x < DisplayWidth(d, DefaultScreen(d)) &&
         y < DisplayHeight(d, DefaultScreen(d));
}

void* OwnDisplay() {
  static Display* own = XOpenDisplay(nullptr);
  return own;
}

}  // namespace contract::x11
