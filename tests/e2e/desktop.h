// Desktops around the game for the end-to-end tests: a window manager on
// the test's server (openbox, icewm), a maximised xterm, the properties
// window managers keep (EWMH, ICCCM), and Weston with XWayland, its x11
// backend drawing into a window of the test's Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/xharness.h"

namespace e2e {

// Whether a program is on the PATH.
bool OnPath(const std::string& program);

// Window properties by name. Atoms come back as their names; windows and
// cardinals as numbers. Empty when the property is not set.
std::vector<std::string> AtomsProperty(const XServer& server, XId window,
                                       const std::string& property);
std::vector<unsigned long> NumbersProperty(const XServer& server, XId window,
                                           const std::string& property);
bool HasAtom(const std::vector<std::string>& atoms, const std::string& atom);

// The window manager's client list (_NET_CLIENT_LIST) of the root.
std::vector<XId> ClientList(const XServer& server);

// A window anywhere in the tree (a managed one sits in its frame) by its
// _NET_WM_NAME (or WM_NAME), with its place on the root and, under a window
// manager, its frame as _NET_FRAME_EXTENTS reports it.
struct Client {
  XId id = 0;
  XId frame = 0;  // its child of the root: the frame, or itself
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, right = 0, top = 0, bottom = 0;  // frame extents
  bool viewable = false;
  int FrameX() const { return x - left; }
  int FrameY() const { return y - top; }
  int FrameWidth() const { return width + left + right; }
  int FrameHeight() const { return height + top + bottom; }
};
std::optional<Client> FindClient(const XServer& server,
                                 const std::string& utf8Name);
// ICCCM's WM_STATE: 1 normal, 3 iconic, 0 when not set.
int WmState(const XServer& server, XId client);
// Asks the window manager to minimise a client (ICCCM WM_CHANGE_STATE).
void RequestIconify(const XServer& server, XId client);
// Asks the window manager to make a client fullscreen, or no longer
// fullscreen (EWMH _NET_WM_STATE, _NET_WM_STATE_FULLSCREEN), as a pager
// or the player's key would (source 2).
void RequestFullscreen(const XServer& server, XId client, bool on);
// Asks the window manager to activate a client (EWMH _NET_ACTIVE_WINDOW,
// source 2: the player's own action), raised and focused.
void RequestActivate(const XServer& server, XId client);
// The root's _NET_ACTIVE_WINDOW, 0 when none is set.
XId ActiveWindow(const XServer& server);
// Watches a window's unmaps and maps (StructureNotify) from its creation
// on, over a connection of its own, so that a quick minimise and restore
// between two looks is seen all the same.
class MapWatch {
 public:
  MapWatch(const XServer& server, XId window);
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;
  // Reads what the server has reported; true once the window has been
  // unmapped and mapped again since the last Restart.
  bool CameBack();
  // Forgets what was seen so far.
  void Restart();

 private:
  _XDisplay* display_ = nullptr;
  XId window_ = 0;
  bool unmapped_ = false, back_ = false;
};
// Where a root child stands in the stack, 0 at the bottom; -1 when not
// mapped.
int StackIndex(const XServer& server, XId rootChild);

// A program run on the test's server, such as a window manager, with its
// output in the folder's files "<name>.out" and "<name>.err".
std::unique_ptr<Process> RunOn(const XServer& server, const TempFolder& folder,
                               const std::string& name,
                               const std::vector<std::string>& argv);

// Starts a window manager ("openbox" or "icewm") with the folder as its
// home (no taskbar for icewm: the work area is the whole screen) and waits
// until it has taken the screen (_NET_SUPPORTING_WM_CHECK names a live
// window); null, with a failure added, when it does not.
std::unique_ptr<Process> StartWindowManager(const XServer& server,
                                            const TempFolder& folder,
                                            const std::string& name);

// A desktop session as Debian starts it, headless on the test's server:
// "gnome-shell" (GNOME Shell 43 on X11, a compositing window manager with
// its 32-pixel top bar), "kwin_x11" (with OpenGL compositing), "xfwm4"
// (with its compositor, and xfdesktop's desktop window beneath everything).
// Each gets a session bus of its own (dbus-run-session); GNOME Shell also a
// bus standing in for the system bus, and its overview, which it starts
// on, closed. Null, with a failure added, when it does not take the screen
// (_NET_SUPPORTING_WM_CHECK naming a live window, and for xfwm4 the
// desktop window mapped).
//
// "gnome-shell-wayland" and "kwin_wayland" are GNOME Shell 43 and kwin
// 5.27 as Wayland compositors, nested:
// its output a 1024 x 768 window at the corner of the test's server, with
// the XWayland it starts; X programs run there, on `xdisplay` with the
// cookie in `xauthority` (none for kwin's).
struct Desktop {
  std::string name;
  std::string xdisplay, xauthority;  // a nested session's XWayland
  std::vector<std::unique_ptr<Process>> processes;  // ended in reverse
  ~Desktop();
};
std::unique_ptr<Desktop> StartDesktop(const XServer& server,
                                      const TempFolder& folder,
                                      const std::string& name);
// Whether the programs of a desktop are installed.
bool DesktopInstalled(const std::string& name);
// Whether `name` is a desktop session that StartDesktop starts, rather
// than a window manager alone.
bool IsSession(const std::string& name);
// What a desktop test runs the game in, started by one name: a session,
// a window manager, or "picom", the compositor beside openbox.
struct Surroundings {
  std::unique_ptr<Desktop> desktop;  // a session
  std::unique_ptr<Process> wm, compositor;
};
// Starts `name` on the server into `into` (picom owns the compositing
// selection before this returns); skips the test when a program that
// `name` or one of `others` needs is not installed, and fails fatally when
// it does not come.
void StartSurroundings(const XServer& server, const TempFolder& folder,
                       const std::string& name,
                       const std::vector<std::string>& others,
                       Surroundings* into);

// The root's _NET_WORKAREA for the first desktop: x, y, width, height;
// empty when it is not set.
std::vector<unsigned long> WorkArea(const XServer& server);
// Waits until the window manager has taken the panels out of the work
// area: _NET_WORKAREA's bottom at `line`; a failure when it is not.
void WaitForWorkAreaBottom(const XServer& server, int line);

// A panel of the test's own: a dock window along an edge of a monitor
// that reserves its thickness (_NET_WM_STRUT_PARTIAL, and _NET_WM_STRUT),
// as a desktop's taskbar or dock does; the window manager takes it out of
// the work area. A strut counts from the edge of the whole screen, so a
// panel along the bottom of a monitor shorter than the screen reserves
// the rows below it too, over the monitor's columns only. On a connection
// of its own.
class Panel {
 public:
  enum class Edge { Top, Bottom, Left };
  // Along an edge of the whole screen.
  Panel(const XServer& server, bool top, int height);
  // Along an edge of `monitor` (the whole screen when not given).
  Panel(const XServer& server, Edge edge, int thickness,
        std::optional<PixelRect> monitor = std::nullopt);
  ~Panel();
  // Moves it to the top or the bottom edge.
  void MoveTo(bool top);
  // Where it stands.
  PixelRect Rect() const;

 private:
  void Reserve();
  _XDisplay* display_ = nullptr;
  XId window_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0, thickness_ = 0;
  PixelRect monitor_;
  Edge edge_ = Edge::Bottom;
};

// A small override-redirect window of the test's own, away from the game,
// that the test moves and recolours right after the server has taken a
// change of the game: a frame that shows it at its new place in its new
// colour was drawn by a compositor that had heard of everything the server
// did before it. An X compositor learns of windows from the server's
// events, in the order the server did the requests, and draws a moved
// window at its new place only once it has read the move; XWayland sends a
// window's new pixels over its one Wayland connection in order, and the
// Wayland compositor, its window manager too, reads the move on X. A frame
// drawn before that may still show the screen from before the change, which
// is no fault of the game. On a connection of its own.
class Marker {
 public:
  static constexpr int kSize = 6;
  static constexpr int kPlaces = 4;
  // Its places lie side by side leftwards from the one at (right - kSize,
  // bottom - kSize).
  Marker(const XServer& server, int right, int bottom);
  ~Marker();
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;
  // To its next place, in its next colour, taken by the server on return.
  void Step();
  // Whether `image` shows it at its place in its colour.
  bool ShownIn(const Image& image) const;
  // Sets every pixel of `image` in Area() to 0, so that grabs taken before
  // and after a step compare alike there.
  void Blank(Image* image) const;
  // Sets the root's background to `colour`, as a desktop's background
  // setter does (the root's own, and a pixmap of it named by
  // _XROOTPMAP_ID for a compositor to draw), for as long as it lives.
  void SetBackground(std::uint32_t colour);
  // The rectangle all its places, and what a compositor draws around
  // them, lie in.
  PixelRect Area() const;

 private:
  PixelRect Place(int step) const;
  std::uint32_t Colour(int step) const;
  _XDisplay* display_ = nullptr;
  XId window_ = 0;
  int right_ = 0, bottom_ = 0;
  int step_ = 0;
};

// Weston on its x11 backend, its outputs windows of `outer`, with XWayland.
// Its XWayland takes the first display number for which Weston can create
// the lock file /tmp/.X<n>-lock and bind the abstract socket
// @/tmp/.X11-unix/X<n>: the two claims X servers here make (Xvfb
// -displayfd claims by the socket alone), so it never takes a display
// another server holds, nor another server its display. Weston replaces
// the socket file of the number it takes, so it must not run in a network
// namespace of its own: there every abstract socket would look free and it
// would take over the socket file of a live server.
class Weston {
 public:
  static bool Installed();
  // `outputs` outputs of width x height pixels side by side.
  Weston(const XServer& outer, const TempFolder& folder, int outputs, int width,
         int height);
  ~Weston();
  bool ok() const { return xwayland_ != nullptr; }
  const std::string& error() const { return error_; }
  // XWayland's display, ":<n>", and a connection to it.
  const std::string& display() const { return display_; }
  XServer& xwayland() { return *xwayland_; }
  // Weston's output windows on the outer server, by output ("screen0",
  // "screen1", ...). The x11 backend puts them all at the corner; Weston
  // spreads them out side by side with a gap of 8 pixels, so each shows
  // whole on the outer screen.
  std::vector<TopWindow> Outputs() const;
  // Moves the outer pointer out of every output and into output `index`
  // at (x, y) of it: Weston takes pointer input from the enter on.
  void EnterPointer(int index, int x, int y) const;
  // What output `index` shows, in XWayland's coordinates: the output's
  // pixels, placed at (originX, originY), where that output stands in
  // XWayland's screen.
  Image Composite(int index, int originX, int originY) const;
  // A click at XWayland's (x, y), which output `index` at (originX,
  // originY) shows; through the outer server, as a player's.
  void Click(int index, int originX, int originY, int x, int y,
             int button = kLeftButton) const;
  std::string Log() const;

 private:
  const XServer* outer_;
  std::string logPath_;
  std::unique_ptr<Process> process_;
  std::string display_;
  std::unique_ptr<XServer> xwayland_;
  std::string error_;
};

}  // namespace e2e
