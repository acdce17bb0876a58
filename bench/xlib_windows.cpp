// The X floor under the boards figure: plain Xlib, no toolkit, mapping 101
// override-redirect 12 x 12 windows, each cut by a SHAPE rectangle and
// filled with one PutImage, on the screen's own visual (24) or a 32-bit
// ARGB one (32), with one flush at the end. Each run writes the steady
// clock (CLOCK_MONOTONIC, nanoseconds) at its start as one line on
// standard output, as pmk_bench_bare_windows does.
//
// Usage: pmk_bench_xlib_windows <runs> <24|32>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int depth = argc > 2 ? std::atoi(argv[2]) : 24;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  const int screen = DefaultScreen(d);
  XVisualInfo info{};
  Visual* visual = DefaultVisual(d, screen);
  int windowDepth = DefaultDepth(d, screen);
  Colormap colormap = DefaultColormap(d, screen);
  if (depth == 32) {
    if (!XMatchVisualInfo(d, screen, 32, TrueColor, &info)) return 1;
    visual = info.visual;
    windowDepth = 32;
    colormap = XCreateColormap(d, RootWindow(d, screen), visual, AllocNone);
  }
  std::vector<char> pixels(12 * 12 * 4, 0x40);
  XImage* image = XCreateImage(d, visual, windowDepth, ZPixmap, 0,
                               pixels.data(), 12, 12, 32, 0);
  GC gc = nullptr;
  for (int run = 0; run < runs; ++run) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(
                        start.time_since_epoch())
                        .count()));
    std::fflush(stdout);
    std::vector<Window> windows;
    for (int i = 0; i < 101; ++i) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      a.colormap = colormap;
      a.border_pixel = 0;
      const Window w =
          XCreateWindow(d, RootWindow(d, screen), 30 + 10 * (i % 50),
                        600 + 20 * (i / 50) + 2 * (i % 10), 12, 12, 0,
                        windowDepth, InputOutput, visual,
                        CWOverrideRedirect | CWColormap | CWBorderPixel, &a);
      XRectangle r{0, 2, 12, 9};
      XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, &r, 1, ShapeSet,
                              Unsorted);
      XMapWindow(d, w);
      if (gc == nullptr) gc = XCreateGC(d, w, 0, nullptr);
      XPutImage(d, w, gc, image, 0, 0, 0, 0, 12, 12);
      windows.push_back(w);
    }
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    for (Window w : windows) XDestroyWindow(d, w);
    XSync(d, False);
  }
  image->data = nullptr;
  XDestroyImage(image);
  XCloseDisplay(d);
  return 0;
}
