// The floor under the press-to-frame figures: plain Xlib, no toolkit,
// showing what the game shows at its start and making the change a press
// on the warship makes, in the least a client can send. It makes the start
// button, the 100 cells and the counter panel at the game's places, each
// cut to its outline and with its picture as its background pixmap (so the
// server paints it as the window comes on screen, with no client round
// trip), under a compositor on a 32-bit visual with the pixels outside the
// outline transparent. It maps the start button, prints "ready", and on a
// press of the left button on it unmaps the button and maps the rest, with
// one flush; then waits until it is ended. With "put", each window has no
// background and its picture is put on it (one PutImage) right after its
// map, in the same flush: the other way of showing a window painted.
//
// Usage: pmk_bench_xlib_frame [pixmap|put]
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/frames.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

using e2e::game::Expected;

bool g_put = false;

struct Made {
  Window window = 0;
  Pixmap pixmap = 0;
  int width = 0, height = 0;
};

Made MakeWindow(Display* d, Visual* visual, int depth, Colormap colormap,
                const Expected& x) {
  const int width = x.outline.width(), height = x.outline.height();
  const int s = e2e::game::ViewScale();
  std::vector<unsigned int> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int px = 0; px < width; ++px) {
      const std::uint32_t rgb = x.picture->At(px / s, y / s) & 0xFFFFFF;
      pixels[static_cast<std::size_t>(y) * width + px] =
          x.outline.At(px, y) ? 0xFF000000u | rgb : 0u;
    }
  }
  const Window root = DefaultRootWindow(d);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.colormap = colormap;
  a.border_pixel = 0;
  const Window w = XCreateWindow(
      d, root, x.place.x, x.place.y, width, height, 0, depth, InputOutput,
      visual, CWOverrideRedirect | CWColormap | CWBorderPixel, &a);
  const Pixmap pixmap = XCreatePixmap(d, w, width, height, depth);
  XImage* image = XCreateImage(d, visual, depth, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), width,
                               height, 32, 0);
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(d, gc);
  image->data = nullptr;
  XDestroyImage(image);
  if (!g_put) {
    XSetWindowBackgroundPixmap(d, w, pixmap);
    XFreePixmap(d, pixmap);
  }
  std::vector<XRectangle> rects;
  for (int y = 0; y < height; ++y) {
    for (int px = 0; px < width; ++px) {
      if (!x.outline.At(px, y)) continue;
      int end = px;
      while (end < width && x.outline.At(end, y)) ++end;
      rects.push_back({static_cast<short>(px), static_cast<short>(y),
                       static_cast<unsigned short>(end - px), 1});
      px = end;
    }
  }
  XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, rects.data(),
                          static_cast<int>(rects.size()), ShapeSet, YXBanded);
  return {w, g_put ? pixmap : 0, width, height};
}

// Maps the window and, with "put", paints it right after.
void Show(Display* d, GC gc, const Made& m) {
  XMapWindow(d, m.window);
  if (m.pixmap != 0) {
    XCopyArea(d, m.pixmap, m.window, gc, 0, 0, m.width, m.height, 0, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_put = argc > 1 && std::string(argv[1]) == "put";
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  const int screen = DefaultScreen(d);
  const Atom cm = XInternAtom(d, "_NET_WM_CM_S0", False);
  const bool composited = XGetSelectionOwner(d, cm) != 0;
  Visual* visual = DefaultVisual(d, screen);
  int depth = DefaultDepth(d, screen);
  Colormap colormap = DefaultColormap(d, screen);
  XVisualInfo info{};
  if (composited && XMatchVisualInfo(d, screen, 32, TrueColor, &info)) {
    visual = info.visual;
    depth = 32;
    colormap = XCreateColormap(d, RootWindow(d, screen), visual, AllocNone);
  }
  const Made button = MakeWindow(d, visual, depth, colormap,
                                 e2e::game::StartButtonOnly().front());
  std::vector<Made> stage;
  for (const Expected& x : e2e::game::FreshStage()) {
    stage.push_back(MakeWindow(d, visual, depth, colormap, x));
  }
  GC gc = XCreateGC(d, button.window, 0, nullptr);
  XSelectInput(d, button.window, ButtonPressMask);
  Show(d, gc, button);
  XSync(d, False);
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ButtonPress && e.xbutton.window == button.window &&
        e.xbutton.button == Button1) {
      XUnmapWindow(d, button.window);
      for (const Made& m : stage) Show(d, gc, m);
      XFlush(d);
    }
  }
}
