// The few Xlib and xcb calls of the Qt backend, kept in x11.cpp because
// Xlib's macros (None, Bool, Status, CursorShape, ...) break Qt's headers.
#pragma once

struct _XDisplay;
struct xcb_connection_t;

namespace qtb::x11 {

// Whether an X display can be opened ($DISPLAY); Qt aborts when it cannot.
bool CanOpenDisplay();
// Sends every pending request and waits until the server has handled them.
void Sync(_XDisplay* display);
// Marks a window that is not mapped yet as kept out of taskbars and pagers
// (_NET_WM_STATE); a window manager reads it when the window is mapped.
void SkipTaskbar(_XDisplay* display, unsigned long window);

// These go over Qt's own xcb connection, in order with its requests.
//
// Asks compositors for no shadow around the window (_COMPTON_SHADOW 0, which
// picom and its kin honour; their sample configurations shadow every
// window they do not exclude). The atom costs one round trip, once.
void NoShadow(xcb_connection_t* connection, unsigned long window);
//
// The core event mask this client selects on the window, -1 when unknown
// (one round trip).
long EventMask(xcb_connection_t* connection, unsigned long window);
// Raises an unmapped window of this client's to the top of the stack and,
// when `place`, moves and sizes it, without the server reporting either
// back to this client: StructureNotify is left out of `eventMask` for those
// requests. The new geometry is then reported to this client alone by a
// synthetic ConfigureNotify, which its receiver takes as given, with no
// round trip; other clients see only the server's own events.
void RaiseAndPlaceQuietly(xcb_connection_t* connection, unsigned long window,
                          long eventMask, bool place, int x, int y, int width,
                          int height);

}  // namespace qtb::x11
