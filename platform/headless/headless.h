// The headless backend's controls for tests: windows are plain records,
// time is a virtual clock, input is scripted, and everything shown is
// logged with its tick.
//
// WaitForEvents(timeout) never sleeps: it moves the virtual clock to the
// next scripted input or to the deadline, whichever comes first, so a whole
// game with every animation runs in milliseconds and every frame's tick is
// known. With nothing scripted and no deadline (INFINITE) it returns at once
// and counts an idle return (IdleReturns), so a test loop can tell that the
// game waits for input that will never come.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace headless {

struct Config {
  int screenWidth = 1024;  // pixels
  int screenHeight = 768;
  // The work area's height: a taskbar of 30 at the bottom.
  int workAreaHeight = 738;
  int primaryX = 0, primaryY = 0;  // PrimaryMonitor's top-left corner
  // The work area's top below the primary monitor's: a panel at the top.
  int workAreaTop = 0;
  // The work area's left edge right of the primary monitor's: a dock on
  // the left.
  int workAreaLeft = 0;
  // Device pixels per picture pixel (platform::Scale()).
  int scale = 1;
  // 0: 15 / scale, as on the real backends; a test of an odd screen may
  // give its own.
  double twipsPerPixel = 0;
  std::uint32_t startTick = 1000;
  std::string exeFolder = "/tmp";
  platform::LocalTime localTime{2004, 7, 9, 21, 3, 45};
};

// Destroys every window, region, picture, cursor and menu, clears the
// script, the hooks and the log, and starts again with `config`.
void Reset(const Config& config = Config{});
const Config& CurrentConfig();
// Changes the work area height (the taskbar moved); the next
// PrimaryWorkArea sees it.
void SetWorkAreaHeight(int pixels);
// Moves the work area's top (a panel at the top of the screen), in pixels
// below the primary monitor's top; PrimaryWorkArea sees it.
void SetWorkAreaTop(int pixels);
// Moves the work area's left edge (a dock on the left of the screen), in
// pixels right of the primary monitor's left; PrimaryWorkArea sees it.
void SetWorkAreaLeft(int pixels);
// Moves the primary monitor (another one became primary); the next
// PrimaryMonitor and PrimaryWorkArea see it.
void SetPrimaryMonitorOrigin(int x, int y);
// The monitor the game stands on has a new DPI, as Windows tells it
// (WM_DPICHANGED): its scale becomes pending (platform::PendingScale) until
// the game takes it; the windows meanwhile keep their pixels.
void TellScreenDpi(double dpi);
void SetLocalTime(const platform::LocalTime& time);
void SetExeFolder(const std::string& folder);
// Translates the game's texts with the catalogs in `folder` (a build tree's
// locale/) in the language the environment chooses, from now until the
// next Reset; without this call every text stays Japanese, whatever the
// environment says.
void UseCatalogs(const std::string& folder);

// The virtual clock.
std::uint32_t Now();
void SetTick(std::uint32_t tick);
void Advance(std::uint32_t ms);
// Returns of WaitForEvents(INFINITE) with nothing scripted.
std::uint64_t IdleReturns();

// A snapshot of one window, geometry in device pixels.
struct DrawnText {
  int x, y;  // pixels
  std::string text;
  bool operator==(const DrawnText&) const = default;
};
struct DrawnLine {
  int x1, y1, x2, y2;  // pixels
  std::uint32_t rgb;
  int width;
  bool operator==(const DrawnLine&) const = default;
};
struct ControlInfo {
  std::string kind;              // "label", "image", "button", "zone"
  int left, top, width, height;  // pixels, relative to the client area
  std::string text;
  bool isDefault = false;
  bool operator==(const ControlInfo&) const = default;
};
struct WindowInfo {
  platform::HWND handle;
  std::string name;
  int tag;
  platform::WindowKind kind;
  std::string caption;
  int left, top, width, height;  // pixels
  bool visible, enabled, topmost;
  int zOrder;  // higher is nearer the viewer
  bool hasRegion;
  std::vector<platform::Rect> region;  // device pixels
  std::string picture;                 // PictureName of the background, or ""
  std::uint32_t backColor;
  std::vector<DrawnText> texts;
  std::vector<DrawnLine> lines;
  std::vector<ControlInfo> controls;
};
// Every existing window, in creation order.
std::vector<WindowInfo> Windows();
WindowInfo Info(platform::HWND window);
// The first existing window with that name (and tag, when given), or null.
platform::HWND FindWindow(const std::string& name, int tag = -1);
// Whether the screen pixel (x, y) lies in the window's visible outline.
bool HitTest(platform::HWND window, int x, int y);
// The window that takes a press at screen pixel (x, y): the nearest visible
// window whose outline covers it, or null.
platform::HWND WindowAt(int x, int y);

// Scripted input. Each is queued at the given tick (default: now) and
// dispatched by the first DoEvents at or after that tick. Coordinates are
// device pixels. A press on a window runs the window's (or the covering
// click zone's) mouse-down handler; a click runs press, then the click
// handler when the left button was used.
inline constexpr std::uint32_t kNow = 0xFFFFFFFFu;
void PressAt(int screenX, int screenY, int button, std::uint32_t tick = kNow);
void ClickAt(int screenX, int screenY, int button = platform::kLeftButton,
             std::uint32_t tick = kNow);
// The same on a window, at a point relative to it (default: its centre is
// not assumed; (x, y) must lie in its outline to reach it).
void PressWindow(platform::HWND window, int x, int y, int button,
                 std::uint32_t tick = kNow);
void ClickWindow(platform::HWND window, int x, int y,
                 std::uint32_t tick = kNow);
// Any callable run at a tick from inside DoEvents, as a handler would.
void At(std::uint32_t tick, std::function<void()> action);
// Enter on the active modal window: runs its default button.
void PressEnter(std::uint32_t tick = kNow);
// Scripted input still queued.
std::size_t PendingInput();

// Answers to blocking calls. A menu hook gets the opened menu and returns
// the caption of the item to choose ("" dismisses the menu); items of
// submenus are found by their caption too. A modal hook runs inside
// ShowModal (it may press Enter, click a button or close the window; if the
// window is still shown when the hook returns, ShowModal pumps scripted
// input until it is hidden, and throws std::logic_error when nothing is
// left that could close it). The message box hook gets text and title.
struct MenuInfo {
  platform::HMENU menu;
  std::vector<std::string> captions;  // top level, "-" for separators
  int x, y;                           // where it opened (pointer)
};
void OnMenu(std::function<std::string(const MenuInfo&)> hook);
void OnModal(std::function<void(platform::HWND)> hook);
void OnMessageBox(
    std::function<void(const std::string& text, const std::string& title)>
        hook);
// Closes a Dialog through its close box.
void CloseBox(platform::HWND window);
// Runs a button's click handler by its text on a window.
void ClickButton(platform::HWND window, const std::string& text);
// The captions of a menu's items, "-" for separators (submenus too).
std::vector<std::string> MenuCaptions(platform::HMENU menu);
// Sets where the mouse pointer is (screen pixels).
void SetCursorPos(int x, int y);

// The log: what was shown when.
struct LogEntry {
  std::uint32_t tick;
  std::string window;  // window name
  int tag;             // window tag (a cell's Index), -1 when none was set
  std::string what;    // "create", "destroy", "show", "hide", "move",
                       // "size", "region", "picture", "topmost",
                       // "messagebox", "menu", "modal"
  std::string detail;  // e.g. the picture's name, the region's rectangle
                       // count, the message text
};
const std::vector<LogEntry>& Log();
void ClearLog();

// Fault injection: the next `count` calls fail.
void FailExtCreateRegion(int count = 1);
void FailSetWindowRgn(int count = 1);

// What is alive, for leak checks.
struct Counts {
  int windows, regions, pictures, cursors, menus;
};
Counts Alive();

// The last byte length handed to ExtCreateRegion.
std::uint32_t LastRegionByteLength();

}  // namespace headless
