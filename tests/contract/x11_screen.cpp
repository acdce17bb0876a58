// What the X server has of a window: its stacking and its SHAPE region.
#include "tests/contract/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace contract::x11 {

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
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    in |= x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  }
  if (rects) XFree(rects);
  return in;
}

bool SeenOnScreen(unsigned long window) {
  static Display* own = XOpenDisplay(nullptr);
  if (own == nullptr) return false;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(own, window, &a)) return false;
  return a.map_state == IsViewable && a.x + a.width > 0 && a.y + a.height > 0 &&
         a.x < DisplayWidth(own, DefaultScreen(own)) &&
         a.y < DisplayHeight(own, DefaultScreen(own));
}

}  // namespace contract::x11
