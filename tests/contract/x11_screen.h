// What the X server has of a window, for the Qt driver on xcb; Xlib apart
// from Qt, whose headers its macros would break.
#pragma once

namespace contract::x11 {

// Waits until the server has handled every request sent so far.
void Sync(void* display);
// The window's place among the root window's children, bottom to top, or
// -1 when it is not one of them.
int StackIndex(void* display, unsigned long window);
// Whether the window's bounding shape covers the pixel (x, y) relative to
// it.
bool ShapeCovers(void* display, unsigned long window, int x, int y);
// Another client's window over the whole screen, made on a connection of
// its own and mapped on top, the root's _NET_ACTIVE_WINDOW, with
// _NET_WM_STATE_FULLSCREEN set (`fullscreen`) or taken off; its id, 0 when
// no connection can be had. Gone destroys it.
unsigned long ActiveScreenWindow(bool fullscreen);
void EndScreenWindow();
// That window, 0 when there is none.
unsigned long ScreenWindow();
// Whether the window is mapped (with its ancestors) and partly on the
// screen.
bool Viewable(void* display, unsigned long window);
// A connection of this file's own ($DISPLAY), opened once, to ask the
// server apart from the game's; null when none can be had.
void* OwnDisplay();

}  // namespace contract::x11
