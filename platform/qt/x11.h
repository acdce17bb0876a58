// The few Xlib and xcb calls of the Qt backend, kept in x11.cpp because
// Xlib's macros (None, Bool, Status, CursorShape, ...) break Qt's headers.
#pragma once

struct _XDisplay;

namespace qtb::x11 {

// Whether an X display can be opened ($DISPLAY); Qt aborts when it cannot.
bool CanOpenDisplay();
// Sends every pending request and waits until the server has handled them.
void Sync(_XDisplay* display);
// Marks a window that is not mapped yet as kept out of taskbars and pagers
// (_NET_WM_STATE); a window manager reads it when the window is mapped.
void SkipTaskbar(_XDisplay* display, unsigned long window);

}  // namespace qtb::x11
