/*
 * Keeps a table of the root window's children from the X events about them, so that a caller can
 * wait for windows and time their appearance. Until alternates between Drain, which updates the
 * table, and the caller's condition; CountMapped only reads the table as the last Drain left it.
 * Times are taken when an event is read, not when the server made it.
 */
#include "bench/root_watch.h"

#include <poll.h>

#include <algorithm>

// Xlib last: its macros (None, Bool, Status) would clash with the headers
// above.
#include <X11/Xlib.h>

namespace bench {

RootWatch::RootWatch(Display* display) : display_(display) {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // The round trip makes sure the server has the selection before any later window is created.
  XSync(display_, False);
}

RootWatch::~RootWatch() {
  XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
  XSync(display_, False);
  // Takes the events that were already queued off the display, so a later reader does not meet
  // them.
  Drain();
}

bool RootWatch::Until(const std::function<bool()>& done,
                      std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    Drain();
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    // Drain has emptied Xlib's own queue, which poll cannot see. The 50 ms cap rechecks a
    // condition that changes without an X event.
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

int RootWatch::CountMapped(Clock::time_point since, int width, int height,
                           Clock::time_point* latest) const {
  int n = 0;
  for (const auto& [id, w] : windows_) {
    if (!w.InSight() || w.mappedAt < since || w.width != width ||
        w.height != height) {
      continue;
    }
    ++n;
    // Only ever raised, so the caller's starting value stands when no later mapping matches.
    if (latest && w.mappedAt > *latest) *latest = w.mappedAt;
  }
  return n;
}

void RootWatch::Drain() {
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    const Clock::time_point now = Clock::now();
    switch (e.type) {
      case CreateNotify: {
        SeenWindow& w = windows_[e.xcreatewindow.window];
        w.x = e.xcreatewindow.x;
        w.y = e.xcreatewindow.y;
        w.width = e.xcreatewindow.width;
        w.height = e.xcreatewindow.height;
        break;
      }
      case ConfigureNotify: {
        SeenWindow& w = windows_[e.xconfigure.window];
        const bool before = w.InSight();
        w.x = e.xconfigure.x;
        w.y = e.xconfigure.y;
        w.width = e.xconfigure.width;
        w.height = e.xconfigure.height;
        // A move into sight counts as an appearance; moves within sight keep the earlier time.
        if (!before && w.InSight()) w.mappedAt = now;
        break;
      }
      case MapNotify: {
        SeenWindow& w = windows_[e.xmap.window];
        w.mapped = true;
        if (w.InSight()) w.mappedAt = now;
        break;
      }
      case UnmapNotify:
        windows_[e.xunmap.window].mapped = false;
        break;
      case DestroyNotify:
        windows_.erase(e.xdestroywindow.window);
        break;
      default:
        break;
    }
  }
}

}  // namespace bench
