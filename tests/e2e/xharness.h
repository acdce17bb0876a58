// The end-to-end harness: a private Xvfb server per test, programs run
// against it with their output captured, the mapped top-level windows with
// their outlines, pixels read back from the screen, and mouse and keyboard
// input through XTest.
//
// Nothing here knows the game; game_view.h adds what the game's windows
// look like. Xlib's headers stay out of this one (their macros None, Bool,
// Status clash with everything), so X ids are plain unsigned longs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace e2e {

using XId = unsigned long;

// The limit for anything the tests wait for. Generous on purpose: the
// tests run in parallel, also under sanitizers, each with its own server,
// and on a machine that may be busy with other work (scripts/stress-test).
// A wait ends as soon as what it waits for is there, so the limit costs
// nothing on a passing run.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Calls `done` every 20 ms until it returns true or `limit` has passed.
// Returns whether it did. The condition decides, never the time.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = kPatience);

// A rectangle in pixels; right and bottom edges exclusive.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A set of pixels of a width x height area, as drawn or as cut out.
class Mask {
 public:
  Mask() = default;
  Mask(int width, int height);
  // The union of the rectangles, clipped to the area.
  static Mask FromRects(int width, int height,
                        const std::vector<PixelRect>& rects);
  int width() const { return width_; }
  int height() const { return height_; }
  bool At(int x, int y) const;  // false outside the area
  void Set(int x, int y, bool on);
  int Count() const;
  bool operator==(const Mask& other) const;
  // Pixels set here and not in `other` and the other way round, drawn
  // side by side for a failure message ('#' set, '.' clear).
  std::string Compare(const Mask& other) const;
  std::string Ascii() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<bool> bits_;
};

// How GoogleTest prints a mask in a failed expectation: its size and count
// (Compare draws the pixels).
void PrintTo(const Mask& mask, std::ostream* out);

// A mapped child of the root window: Qt puts every top-level window there
// when no window manager reparents it, override-redirect popups included.
struct TopWindow {
  XId id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // root coordinates, no border
  bool overrideRedirect = false;
  bool viewable = true;  // mapped, with every ancestor
  std::string name;      // WM_NAME, bytes as stored
  std::string utf8Name;  // _NET_WM_NAME (UTF-8), empty when not set
  std::string wmClass;   // the class in WM_CLASS, empty when not set
  // Whether a bounding SHAPE region is set. An unshaped window reports one
  // rectangle that covers it.
  bool shaped = false;
  std::vector<PixelRect> shape;  // window coordinates

  Mask ShapeMask() const;  // the shape clipped to the window
  // Whether the root pixel (rx, ry) is one of the window's own pixels.
  bool Covers(int rx, int ry) const;
  std::string Describe() const;
};

// Pixels of the screen, 0xRRGGBB, for a rectangle in root coordinates.
struct Image {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  bool Contains(int rx, int ry) const;
  std::uint32_t At(int rx, int ry) const;  // root coordinates
  bool SavePpm(const std::string& path) const;
};

// X mouse buttons.
inline constexpr int kLeftButton = 1;
inline constexpr int kMiddleButton = 2;
inline constexpr int kRightButton = 3;

// A private Xvfb server and one connection to it: 24-bit colour at 96 dots
// per inch (15 twips a pixel). The server gets a free display number of its
// own (-displayfd), so tests may run in parallel.
class XServer {
 public:
  // Whether an Xvfb binary is on the PATH at all.
  static bool Installed();

  // Starts the server; its own output goes to `logPath` (or nowhere).
  explicit XServer(int width = 1024, int height = 768,
                   const std::string& logPath = "/dev/null");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Connects to a server that runs already (XWayland), which is neither
  // started nor ended here; the size is its screen's.
  static std::unique_ptr<XServer> Attach(const std::string& displayName);

  // Whether Xorg and its dummy video driver are installed (Debian packages
  // xserver-xorg-core and xserver-xorg-video-dummy).
  static bool DummyXorgInstalled();
  // Starts Xorg with the dummy driver, configured by a file it writes to
  // `configPath`: a screen whose first output shows width x height, and
  // further outputs (DUMMY1, ...) that xrandr can give modes and turn on
  // and off, with a resolution that xrandr can change, which Xvfb's
  // single fixed mode cannot.
  static std::unique_ptr<XServer> DummyXorg(int width, int height,
                                            const std::string& configPath,
                                            const std::string& logPath);

  bool ok() const { return display_ != nullptr; }
  const std::string& error() const { return error_; }
  std::string DisplayName() const;  // ":<n>"
  // The screen's size as it is now (a resolution change changes it).
  int width() const;
  int height() const;
  _XDisplay* display() const { return display_; }

  // The mapped children of the root that lie at least partly on the
  // screen, bottom of the stack first.
  std::vector<TopWindow> MappedWindows() const;
  // The same with the unmapped ones among them, which show nothing.
  std::vector<TopWindow> WindowsOnScreen() const;
  std::optional<TopWindow> FindWindow(
      const std::function<bool(const TopWindow&)>& match) const;
  // The pixels of `window` that nothing stacked above it covers.
  static Mask VisibleMask(const TopWindow& window,
                          const std::vector<TopWindow>& stack);

  // Pixels of the root window, clipped to the screen.
  Image Grab(int x, int y, int width, int height) const;
  Image Grab(const TopWindow& window) const;
  Image GrabScreen() const;
  // A window's own pixels where it lies on the screen, in root
  // coordinates: what it last drew, which a compositor may not show yet.
  Image GrabOwn(const TopWindow& window) const;

  // Input through XTest; each call is flushed and synced with the server.
  void MoveMouse(int x, int y) const;
  void ButtonDown(int button) const;
  void ButtonUp(int button) const;
  void Click(int x, int y, int button = kLeftButton) const;
  // A key press and release by keysym name ("Return", "Down", "Escape").
  void TapKey(const std::string& keysym) const;
  // Sets the root window's _NET_WORKAREA, as a desktop with a panel does;
  // Xvfb starts without one (the whole screen is usable).
  void SetWorkArea(int x, int y, int width, int height) const;

  // Replaces the root window's resource database (RESOURCE_MANAGER), as
  // xrdb does: "Xft.dpi:\t144\n" makes toolkits take 144 dots per inch.
  void SetResources(const std::string& resources) const;

  // The window that has the keyboard focus (0 for none or PointerRoot).
  XId FocusedWindow() const;

  // For a server that shows nothing itself (XWayland in a nested Wayland
  // session): its screen is what `outer` shows at its corner, where the
  // compositor's output window stands. Grabs of the root and input then go
  // through `outer`; windows, properties and grabs of a window's own
  // pixels stay on this server. Null undoes it. Such a compositor draws
  // the pointer into what it shows: after each left or middle click the
  // pointer goes to (parkX, parkY), away from what the test looks at (a
  // right click opens a menu where the pointer is when the program hears
  // of it, so the pointer stays for ParkPointer).
  void ShowThrough(const XServer* outer, int parkX, int parkY) {
    view_ = outer;
    parkX_ = parkX;
    parkY_ = parkY;
  }
  // Moves the pointer to where ShowThrough parks it; nothing on a server
  // that shows its own screen.
  void ParkPointer() const {
    if (view_ != nullptr) view_->MoveMouse(parkX_, parkY_);
  }

 private:
  explicit XServer(std::nullptr_t) : width_(0), height_(0) {}
  // Starts `program` with -displayfd and `options` and connects to it.
  void Start(const std::string& program,
             const std::vector<std::string>& options,
             const std::string& logPath);
  // Reads the root window's size into width_ and height_.
  void ReadSize() const;
  std::vector<TopWindow> ListWindows(bool unmappedToo) const;
  // The pixels of a root rectangle, clipped to the screen, as `drawable`
  // holds them; its origin lies at (originX, originY) on the root.
  Image GrabFrom(XId drawable, int originX, int originY, int x, int y,
                 int width, int height) const;
  mutable int width_ = 0, height_ = 0;
  const XServer* view_ = nullptr;
  int parkX_ = 0, parkY_ = 0;
  int pid_ = -1;
  int number_ = -1;
  _XDisplay* display_ = nullptr;
  std::string error_;
};

// How a process ended.
struct ExitStatus {
  bool exited = false;  // by exit(); otherwise by a signal
  int code = 0;         // the exit status, when exited
  int signal = 0;       // the signal, when not exited
  std::string Describe() const;
};

// The environment of this process with some variables set or (nullopt)
// removed.
std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes);

// A program started in a folder of its own with its standard output and
// error in files. Killed when the object goes, if still running; it also
// dies with the test process.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::string& folder,
          const std::vector<std::string>& env, const std::string& stdoutPath,
          const std::string& stderrPath);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  bool Running();
  // Waits for the exit; nullopt when it is still running after `limit`.
  std::optional<ExitStatus> WaitExit(
      std::chrono::milliseconds limit = kPatience);
  // The exit status once it has ended.
  const std::optional<ExitStatus>& status() const { return status_; }
  void Signal(int sig);
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  void Reap(bool block);
  int pid_ = -1;
  std::string stdoutPath_, stderrPath_;
  std::optional<ExitStatus> status_;
};

// A fresh folder under $TMPDIR (or /tmp), removed with its contents when the
// object goes unless Keep() was called.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "pmk-e2e");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const;
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

std::string ReadFile(const std::string& path);
// Copies a file, keeping it executable; false on any failure.
bool CopyExecutable(const std::string& from, const std::string& to);

}  // namespace e2e
