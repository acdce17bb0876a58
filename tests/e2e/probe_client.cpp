// A tiny X client that the harness's own tests drive instead of the game:
// an unshaped override-redirect "backdrop" window with a shaped "probe"
// window on top of it, both painted with known pixels. It reports what
// reaches it on standard output, one line an event:
//   ready                        both windows are mapped and painted
//   press <window> <x> <y> <b>   button b pressed at window pixel (x, y)
//   focus                        the probe has the keyboard focus
//   key Return                   then it exits with status 0
//
// Usage: e2e_probe <x> <y>, the probe's top-left corner on the screen; the
// backdrop lies 10 pixels further out on every side.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "tests/e2e/probe_layout.h"

namespace {

Display* d;

unsigned long Pixel(Visual* v, unsigned rgb) {
  auto place = [](unsigned value8, unsigned long mask) {
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return (static_cast<unsigned long>(value8) * max / 255) << shift;
  };
  return place(rgb >> 16 & 0xFF, v->red_mask) |
         place(rgb >> 8 & 0xFF, v->green_mask) |
         place(rgb & 0xFF, v->blue_mask);
}

Window MakeWindow(int x, int y, int w, int h, const char* name) {
  XSetWindowAttributes a;
  a.override_redirect = True;
  a.event_mask = ExposureMask | ButtonPressMask | KeyPressMask |
                 StructureNotifyMask | FocusChangeMask;
  a.background_pixel = 0;
  Window win = XCreateWindow(
      d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
      static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWEventMask | CWBackPixel, &a);
  XStoreName(d, win, name);
  return win;
}

void Paint(Window win, int w, int h, unsigned (*colour)(int, int)) {
  Visual* v = DefaultVisual(d, DefaultScreen(d));
  XImage* img = XCreateImage(d, v, static_cast<unsigned>(DefaultDepth(d, 0)),
                             ZPixmap, 0, nullptr, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 32, 0);
  img->data = static_cast<char*>(
      std::calloc(static_cast<std::size_t>(img->bytes_per_line * h), 1));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) XPutPixel(img, x, y, Pixel(v, colour(x, y)));
  }
  GC gc = XCreateGC(d, win, 0, nullptr);
  XPutImage(d, win, gc, img, 0, 0, 0, 0, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  XFreeGC(d, gc);
  XDestroyImage(img);
}

unsigned BackdropColour(int, int) { return probe::kBackdropRgb; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: e2e_probe <x> <y>\n", stderr);
    return 2;
  }
  d = XOpenDisplay(nullptr);
  if (!d) {
    std::fputs("e2e_probe: no display\n", stderr);
    return 1;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  using namespace probe;
  Window backdrop = MakeWindow(x - kBackdropMargin, y - kBackdropMargin,
                               kWidth + 2 * kBackdropMargin,
                               kHeight + 2 * kBackdropMargin, "backdrop");
  Window win = MakeWindow(x, y, kWidth, kHeight, kName);
  XChangeProperty(d, win, XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kUtf8Name),
                  static_cast<int>(std::strlen(kUtf8Name)));
  XRectangle rects[std::size(kShape)];
  for (std::size_t i = 0; i < std::size(kShape); ++i) {
    rects[i] = {static_cast<short>(kShape[i].x),
                static_cast<short>(kShape[i].y),
                static_cast<unsigned short>(kShape[i].width),
                static_cast<unsigned short>(kShape[i].height)};
  }
  XShapeCombineRectangles(d, win, ShapeBounding, 0, 0, rects,
                          static_cast<int>(std::size(kShape)), ShapeSet,
                          Unsorted);
  XMapWindow(d, backdrop);
  XMapRaised(d, win);

  bool painted[2] = {false, false};
  bool ready = false;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    const bool isProbe = e.xany.window == win;
    switch (e.type) {
      case MapNotify:
        if (isProbe) XSetInputFocus(d, win, RevertToParent, CurrentTime);
        break;
      case Expose:
        if (e.xexpose.count == 0) {
          if (isProbe) {
            Paint(win, kWidth, kHeight, ProbeColour);
          } else {
            Paint(backdrop, kWidth + 2 * kBackdropMargin,
                  kHeight + 2 * kBackdropMargin, BackdropColour);
          }
          XSync(d, False);
          painted[isProbe ? 1 : 0] = true;
          if (!ready && painted[0] && painted[1]) {
            ready = true;
            std::printf("ready\n");
          }
        }
        break;
      case FocusIn:
        if (isProbe) std::printf("focus\n");
        break;
      case ButtonPress:
        std::printf("press %s %d %d %u\n", isProbe ? "probe" : "backdrop",
                    e.xbutton.x, e.xbutton.y, e.xbutton.button);
        break;
      case KeyPress:
        if (XLookupKeysym(&e.xkey, 0) == XK_Return) {
          std::printf("key Return\n");
          std::fflush(stdout);
          XCloseDisplay(d);
          return 0;
        }
        break;
      default:
        break;
    }
    std::fflush(stdout);
  }
}
