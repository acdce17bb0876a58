// The primary monitor's own work area on X where several monitors share the
// screen, worked out from what the desktop publishes. Plain xcb, apart from
// Qt's headers like x11.h.
//
// Qt 6.4's xcb plugin gives QScreen::availableGeometry() as _NET_WORKAREA
// crossed with the monitor only while the screen has one monitor. With
// several it gives each monitor's whole rectangle, panels and docks
// included (and with QT_RELY_ON_NET_WORKAREA_ATOM the one rectangle
// _NET_WORKAREA has for the whole screen, which on monitors of different
// heights is neither's). So this is needed for several monitors only.
#pragma once

#include <array>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace qtb::x11 {

// A rectangle in screen pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// One window's reservation along the screen's edges, as
// _NET_WM_STRUT_PARTIAL has it: left, right, top, bottom, then the first
// and last row of the left and the right band and the first and last
// column of the top and the bottom band. A plain _NET_WM_STRUT (four
// values) reserves each band along its whole edge.
using Strut = std::array<long, 12>;
Strut FullEdgeStrut(long left, long right, long top, long bottom,
                    int screenWidth, int screenHeight);

// The monitor less the bands the struts reserve in it. A strut counts from
// the edge of the whole screen (the root window), not of a monitor: a left
// strut of L reserves the columns 0 to L - 1 over its rows, and moves the
// monitor's left edge only where those rows meet the monitor's and L
// reaches past its left edge. A band that would leave nothing of the
// monitor is not taken (no window manager does).
Box LessStruts(Box monitor, int screenWidth, int screenHeight,
               const std::vector<Strut>& struts);

// Of a desktop's work areas, one a monitor (_GTK_WORKAREAS_D<n>), the one
// on `monitor`: the one that covers most of it. None when none meets it.
std::optional<Box> AreaOnMonitor(Box monitor, const std::vector<Box>& areas);

// The work area of `monitor`, a monitor of several on the screen, as the
// desktop has it: its own work area where the desktop publishes one per
// monitor (mutter's _GTK_WORKAREAS_D<current desktop>); where it publishes
// only _NET_WORKAREA, the monitor less the struts of the windows it manages
// (_NET_CLIENT_LIST; _NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT), which
// _NET_WORKAREA says it honours; where it publishes neither (no window
// manager, Weston, sway), the whole monitor. Kept until a property of the
// root that these come from changes (WorkAreaEvent), or another monitor or
// another union of the monitors (`desktop`) is asked for; reading it anew
// costs two round trips (three the first time).
Box MonitorWorkArea(xcb_connection_t* connection, Box monitor, Box desktop);
// Notes a root PropertyNotify for one of those properties; true when the
// event was one. Other events are left alone.
bool WorkAreaEvent(const void* xcbEvent);
// Forgets what was read on a connection about to close.
void EndWorkAreaWatch();

}  // namespace qtb::x11
