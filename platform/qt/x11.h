// The few Xlib and xcb calls of the Qt backend, kept in x11.cpp and
// x11_watch.cpp (the compositor and fullscreen watches) because Xlib's
// macros (None, Bool, Status, CursorShape, ...) break Qt's headers.
#pragma once

#include <vector>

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
// window they do not exclude). The atom is asked for with the compositor
// watch; on another connection it costs one round trip, once.
void NoShadow(xcb_connection_t* connection, unsigned long window);
//
// The core event mask this client selects on the window, -1 when unknown
// (one round trip, unless AskMaskAndDepth asked for it).
long EventMask(xcb_connection_t* connection, unsigned long window);
// Sends the questions for the window's core event mask and depth and
// returns at once: EventMask and Depth then read their answers, which a
// round trip made meanwhile (the compositor watch's, as the first window
// is made) has already brought. One window's at a time: asking about
// another drops the answers not read. ForgetAsked forgets them on a
// connection about to close.
void AskMaskAndDepth(xcb_connection_t* connection, unsigned long window);
void ForgetAsked();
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

namespace qtb::x11 {

// Resident windows: Popups mapped once, off screen, and from then on
// moved rather than mapped and unmapped (see resident.cpp). All of these go
// over Qt's own xcb connection, in order with its requests, and none waits
// for the server.
//
// Sends every request waiting in the connection.
void Flush(xcb_connection_t* connection);
// Waits until the server has handled every request sent so far (and has
// sent on the events they made): one round trip.
void RoundTrip(xcb_connection_t* connection);
// Sets the core event mask this client selects on one of its windows.
void SetEventMask(xcb_connection_t* connection, unsigned long window,
                  long eventMask);
// Places and sizes the window and, when `raise`, lifts it to the top of the
// stack: one ConfigureWindow.
void Configure(xcb_connection_t* connection, unsigned long window, int x, int y,
               int width, int height, bool raise);
// Makes the window's background transparent black (a 32-bit window):
// what the server fills it with when it is mapped or cleared. One
// ChangeWindowAttributes.
void ClearBackground(xcb_connection_t* connection, unsigned long window);
// Fills the whole window with its background: one ClearArea.
void Clear(xcb_connection_t* connection, unsigned long window);
// Moves the window: one ConfigureWindow.
void Move(xcb_connection_t* connection, unsigned long window, int x, int y);
// Lifts the window to the top of the stack: one ConfigureWindow.
void Raise(xcb_connection_t* connection, unsigned long window);
// Takes the window off the screen, or puts it back, keeping everything
// else about it: one UnmapWindow or MapWindow.
void Unmap(xcb_connection_t* connection, unsigned long window);
void Map(xcb_connection_t* connection, unsigned long window);
// Tells this client, and no other, the window's geometry, as a synthetic
// ConfigureNotify: with no event mask the server hands a sent event only to
// the client that made the window, so no compositor or window manager that
// listens on the window sees it.
void ReportGeometry(xcb_connection_t* connection, unsigned long window, int x,
                    int y, int width, int height);
// Puts an image of the window's whole size on it: 32 bits a pixel in the
// server's byte order, `depth` the window's. One PutImage (more only when
// the image is larger than a request may be), with one graphics context
// per depth for all windows. Returns the sequence number of the last
// request, 0 when the server takes no such image (then nothing was sent).
unsigned PutImage(xcb_connection_t* connection, unsigned long window, int depth,
                  int width, int height, const unsigned char* bits,
                  int bytesPerLine);
// Whether PutImage takes images for windows of `depth` bits, and the depth
// of a window (one round trip unless AskMaskAndDepth asked for it; 0 when
// unknown).
bool TakesImages(xcb_connection_t* connection, int depth);
int Depth(xcb_connection_t* connection, unsigned long window);
// Whether an Expose event's sequence number comes before the request
// numbered `request`: the server made it before handling that request.
bool ExposedBefore(unsigned short exposeSequence, unsigned request);

// Whether a compositing manager owns the screen's _NET_WM_CM_S<n>
// selection, watched with XFixes so that a change of owner comes as an
// event (CompositorChange). Start sends the questions (the atoms, XFixes)
// and returns at once; their answers are read when one is first needed,
// and the events selected and the owner asked for then, in one round trip.
// False when there is no X. End forgets what was asked on a connection
// about to close.
bool StartCompositorWatch(xcb_connection_t* connection, int screen);
void EndCompositorWatch();
// The screen $DISPLAY names (0 when it names none).
int NamedScreen();
bool CompositorActive();
// Whether the event reports a new owner of that selection (the state is
// updated from it).
bool CompositorChange(const void* xcbEvent);

// The fullscreen watch: whether the active window (the root's
// _NET_ACTIVE_WINDOW) is fullscreen (_NET_WM_STATE_FULLSCREEN in its
// _NET_WM_STATE). Qt selects PropertyNotify on the root; the watch adds it
// on the active window, over Qt's connection. StartFullscreenWatch sends
// the atoms' questions and returns at once; their answers are read at the
// first look. End forgets what was asked on a connection about to close.
void StartFullscreenWatch(xcb_connection_t* connection, int screen);
void EndFullscreenWatch();
// Whether the event changes the root's _NET_ACTIVE_WINDOW or the watched
// window's _NET_WM_STATE: what is active and fullscreen is to be looked at
// again.
bool FullscreenChange(const void* xcbEvent);
// The active window, 0 with none (one round trip).
unsigned long ActiveWindow();
// Follows `window`'s _NET_WM_STATE from now on (0: no window's), and no
// longer the one followed before. A window of this client's own is never
// given a new event mask: Qt's is kept.
void FollowState(unsigned long window, bool ownWindow);
// The root's child that holds `window` (its frame under a window manager,
// else itself) with that child's place and size, when `window` is
// fullscreen; a frame of 0 when it is not or is gone. A few round trips.
struct Frame {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
Frame FullscreenFrame(unsigned long window);
// The root's children from the bottom of the stack to its top (one round
// trip).
std::vector<unsigned long> StackingOrder(xcb_connection_t* connection);

}  // namespace qtb::x11
