// The one layer between the game and the outside world: windows, regions,
// pictures, menus, dialogs, the tick count, the event pump, screen metrics,
// the INI file and the random source.
//
// One header, three implementations chosen at link time: `pmk` links the
// Qt backend (platform/qt), `pmk.exe` the Windows one (platform/win32), the
// unit tests the headless one (platform/headless). Game code therefore has
// no virtual calls and no backend switches. Where the game names a Windows
// call, the call keeps that name and its meaning; everything else is the
// small forms toolkit the game needs.
//
// What needs no toolkit is written once, in platform/common: the records
// behind the handles and their liveness, tags and names, geometry as
// recorded, handler scopes and the windows destroyed meanwhile, region
// ownership, the flags of SetWindowPos, controls, drawings, pictures,
// cursors and menus as records, twips, the scale, the random source and the
// INI file.
// A backend supplies the hooks of platform/common/hooks.h (the native
// windows, their geometry, outline, showing and stacking, painting, menus
// and modal windows, text measures) and the calls that are all toolkit
// (start-up, the event pump and waits, time, screen metrics). One suite,
// tests/contract, holds every backend to what this header promises.
//
// Units: window places and sizes are in twips (1/1440 inch) at this
// interface; a backend keeps geometry in whole device pixels and converts
// with TwipsToPixelsX/Y (common/twips.cpp), so a value read back is the pixel
// value times twips per pixel, as a forms toolkit reports it. Region rectangles
// are device pixels. On a high-density screen the game runs at a whole-number
// scale (Scale()): twips per pixel are 15 / scale, every picture pixel is
// drawn as scale x scale device pixels, and text is scale times its size at
// 96 dpi. Strings are UTF-8, except the INI calls, which take narrow (ASCII)
// strings as their Windows namesakes do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// Start-up and shutdown

// Prepares the backend. The Qt backend checks for a display first; without
// one it returns false and the caller prints a line and exits with status 1.
bool Init(int argc, char** argv);
// Claims the desktop for this game, after Init: true when no other game
// runs on the same display (X screen; on Windows the session), and this
// one then holds the claim until it ends (the system drops it with the
// process, also when it crashes). When another game holds it, that game
// is asked to bring its windows forward and false is returned: the caller
// ends without showing anything. The headless backend always claims.
bool ClaimDesktop();
// Closes every window and releases the backend; the process may then return
// from main.
void Shutdown();
// Ends the program at once: no further game code runs, every window goes.
// The headless backend throws ProgramExit instead, so tests can catch it.
[[noreturn]] void ExitProcess(int code);
struct ProgramExit {
  int code;
};

// ---------------------------------------------------------------------------
// Handles. Each is an opaque pointer owned by the backend; a null handle
// means "none".

struct WindowRec;
struct RegionRec;
struct PictureRec;
struct CursorRec;
struct ControlRec;
struct MenuRec;
using HWND = WindowRec*;
using HRGN = RegionRec*;
using HPICTURE = PictureRec*;
using HCURSOR = CursorRec*;
using HCTL = ControlRec*;
using HMENU = MenuRec*;
using BOOL = int;
using DWORD = std::uint32_t;

// ---------------------------------------------------------------------------
// Regions (GDI)

// Identity transform: eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = eDy = 0.
struct XFORM {
  float eM11, eM12, eM21, eM22, eDx, eDy;
  bool operator==(const XFORM&) const = default;
};
inline constexpr XFORM kIdentityXform{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
  bool operator==(const Rect&) const = default;
};

// Parses an RGNDATA record of `byteLength` bytes at `data`: a 32-byte
// header (dwSize 32, iType 1, nCount, nRgnSize, rcBound), then nCount RECTs,
// every field 32-bit little-endian. The record is refused (null handle) when
// the header is not 32/1, nRgnSize is not 16 × nCount, byteLength does not
// cover 32 + nRgnSize, or a rectangle has right < left or bottom < top. The
// bounding rectangle is not checked: stored records keep bounds larger than
// their rectangles. The transform is the identity or a scale of both axes
// by one whole number from 1 to 64 (eM11 = eM22 = n, the rest 0), which
// multiplies every coordinate by n: a record of picture pixels becomes the
// outline of its picture drawn at scale n. Any other transform is refused.
// Never reads past byteLength.
HRGN ExtCreateRegion(const XFORM* xform, DWORD byteLength, const void* data);
// Makes the region the window's outline: only its pixels are drawn and take
// the mouse; clicks elsewhere reach whatever lies beneath. The window owns
// the region from then on (also on failure), and a later call replaces it.
// Returns nonzero on success.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Releases a region that was never handed to a window.
BOOL DeleteObject(HRGN region);
// The rectangles of a region, in stored order (for tests and checks).
std::vector<Rect> RegionRects(HRGN region);

// ---------------------------------------------------------------------------
// Scale

// Device pixels per picture pixel, a whole number from 1: the screen's DPI
// / 96 to the nearest whole number (halves up), or the environment variable
// PMK_SCALE (1 to 4) when it is set; set by Init, and changed only by
// UsePendingScale. Pictures, cursors and icons are drawn at the scale they
// were made at, text at this many times its size at 96 dpi; twips per
// pixel are 15 / Scale(). The headless backend takes it from its
// configuration (1 unless a test sets another).
int Scale();
// The scale the screen asks for since Scale() was set, when it is another,
// else 0: the DPI of the monitor the game stands on changed (WM_DPICHANGED
// on Windows). Never while PMK_SCALE sets the scale. The windows keep
// their size in device pixels meanwhile, so nothing is stretched.
int PendingScale();
// Makes the pending scale Scale() (twips per pixel follow it) and forgets
// it; nothing when none is pending. The game calls it where it makes its
// windows and pictures anew: a picture or outline made before stays at the
// scale it was made at.
void UsePendingScale();

// ---------------------------------------------------------------------------
// Pictures and cursors

// A picture from pixels, row by row from the top, each 0xAARRGGBB (alpha
// 0xFF for every opaque pixel). `name` identifies it in logs ("Pic(3)").
// Width and height are picture pixels, as PictureWidth/Height report them;
// it is drawn at Scale() device pixels per picture pixel, nearest neighbour.
HPICTURE CreatePicture(int width, int height,
                       const std::vector<std::uint32_t>& argb,
                       const std::string& name);
void DestroyPicture(HPICTURE picture);
int PictureWidth(HPICTURE picture);
int PictureHeight(HPICTURE picture);
const std::string& PictureName(HPICTURE picture);

enum class StandardCursor { Arrow, Cross };
// A cursor from a picture with transparent pixels (alpha 0) and a hot spot
// in picture pixels; both are scaled like the picture.
HCURSOR CreateCursor(HPICTURE picture, int hotX, int hotY);
HCURSOR GetStandardCursor(StandardCursor which);
void DestroyCursor(HCURSOR cursor);

// ---------------------------------------------------------------------------
// Windows

enum class WindowKind {
  // Borderless top-level window, no caption, no taskbar entry, shown without
  // taking the focus. Every game window but the version window.
  Popup,
  // Fixed dialog frame with a caption and a close box, no minimise or
  // maximise button, no taskbar entry. The version window.
  Dialog,
};

struct Font {
  std::string family;  // the game's face names; the backend substitutes
  double points = 9.0;
  bool bold = false;
  bool operator==(const Font&) const = default;
};

// Mouse buttons as a forms toolkit codes them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// x and y are in twips relative to the window (or control) that was pressed.
using MouseDownHandler =
    std::function<void(int button, int shift, double x, double y)>;
using ClickHandler = std::function<void()>;

// Creates a hidden window. `name` identifies it in logs and listings
// ("sfrmR"); the game also gives cells a tag (their Index).
HWND CreateWindow(WindowKind kind, const std::string& name);
// Destroys the window with its controls, drawings and region. Handlers of a
// window may destroy it; the backend defers what it must.
void DestroyWindow(HWND window);
bool IsWindow(HWND window);
void SetWindowTag(HWND window, int tag);
int GetWindowTag(HWND window);
const std::string& GetWindowName(HWND window);
void SetWindowCaption(HWND window, const std::string& caption);

// Geometry in twips. For a Dialog the size is the client area's; Left/Top
// and the Outer* getters give the frame's.
void MoveWindowTwips(HWND window, double left, double top);
void SetWindowWidthTwips(HWND window, double width);
void SetWindowHeightTwips(HWND window, double height);
double WindowLeftTwips(HWND window);
double WindowTopTwips(HWND window);
double WindowWidthTwips(HWND window);
double WindowHeightTwips(HWND window);
double WindowOuterWidthTwips(HWND window);
double WindowOuterHeightTwips(HWND window);

void ShowWindow(HWND window, bool visible);
bool IsWindowVisible(HWND window);
// A disabled window takes no mouse or keyboard input.
void EnableWindow(HWND window, bool enabled);
// Background: a colour (0xRRGGBB) under an optional picture drawn at
// Scale() device pixels per picture pixel from the top-left corner.
void SetWindowBackColor(HWND window, std::uint32_t rgb);
void SetWindowPicture(HWND window, HPICTURE picture);
HPICTURE GetWindowPicture(HWND window);
void SetWindowIcon(HWND window, HPICTURE picture);
void SetWindowCursor(HWND window, HCURSOR cursor);

// Events. Click: the left button pressed and released on the window.
void SetMouseDownHandler(HWND window, MouseDownHandler handler);
void SetClickHandler(HWND window, ClickHandler handler);
// Called when the close box of a Dialog is used; the window is hidden
// afterwards, which ends a ShowModal on it.
void SetCloseHandler(HWND window, ClickHandler handler);

// SetWindowPos with HWND_TOPMOST: the flags SWP_NOMOVE | SWP_NOSIZE |
// SWP_SHOWWINDOW (0x43) keep place and size, show the window and lift it
// above every window that is not top-most. Returns nonzero on success.
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline constexpr unsigned SWP_NOSIZE = 0x0001;
inline constexpr unsigned SWP_NOMOVE = 0x0002;
inline constexpr unsigned SWP_SHOWWINDOW = 0x0040;
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                  unsigned flags);

// Shows the window modally: every other game window stops taking input, and
// the call pumps events until the window is hidden or destroyed.
void ShowModal(HWND window);

// ---------------------------------------------------------------------------
// Controls on a window (positions in twips relative to the client area)

// A label takes the mouse over its rectangle and does nothing with it: a
// press or click there reaches neither the label nor its window.
HCTL CreateLabel(HWND parent, double left, double top, double width,
                 double height, const std::string& text, const Font& font,
                 std::uint32_t textRgb);
void SetControlText(HCTL control, const std::string& text);
const std::string& GetControlText(HCTL control);
HCTL CreateImage(HWND parent, double left, double top, double width,
                 double height, HPICTURE picture);
// A push button; the default one also answers the Enter key.
HCTL CreateButton(HWND parent, double left, double top, double width,
                  double height, const std::string& text, const Font& font,
                  bool isDefault, ClickHandler onClick);
// A transparent zone that takes the mouse over its rectangle (clipped to
// the window) and shows its own cursor there.
HCTL CreateClickZone(HWND parent, double left, double top, double width,
                     double height, HCURSOR cursor, MouseDownHandler onDown,
                     ClickHandler onClick);

// ---------------------------------------------------------------------------
// Drawing on a window: kept through repaints until cleared.

void ClearDrawing(HWND window);
// Text with its top-left corner at (x, y).
void DrawTextTwips(HWND window, double x, double y, const std::string& text,
                   const Font& font, std::uint32_t rgb);
// A straight line, `widthPx` device pixels wide, from (x1, y1) to (x2, y2);
// the end point is included, parts outside the window are clipped.
void DrawLineTwips(HWND window, double x1, double y1, double x2, double y2,
                   std::uint32_t rgb, int widthPx);
double TextWidthTwips(const Font& font, const std::string& text);
double TextHeightTwips(const Font& font, const std::string& text);

// ---------------------------------------------------------------------------
// Menus

HMENU CreatePopupMenu();
// Items call `onChoose` when chosen; returns the item's id within the menu.
int AppendMenuItem(HMENU menu, const std::string& caption,
                   ClickHandler onChoose);
void AppendMenuSeparator(HMENU menu);
void AppendSubmenu(HMENU menu, const std::string& caption, HMENU submenu);
void SetMenuItemCaption(HMENU menu, int item, const std::string& caption);
const std::string& GetMenuItemCaption(HMENU menu, int item);
void DestroyMenu(HMENU menu);
// Opens the menu at the mouse pointer and blocks until it closes; the
// handler of a chosen item has run by then.
void TrackPopupMenu(HMENU menu);

// A modal message box with an OK button only and no icon.
void MessageBox(const std::string& text, const std::string& title);

// ---------------------------------------------------------------------------
// Screen metrics

// The primary monitor's rectangle in screen pixels: the game's strip stands
// on that monitor, and the version window is centred on it. Windows keeps
// the primary monitor at the origin; under X it may stand anywhere.
Rect PrimaryMonitor();
// The primary monitor's work area in screen pixels: the monitor less the
// panels, docks and taskbars along its edges. The strip stands on its
// bottom edge and counts its places from its left edge. Asked anew on every
// call, so a panel that grew or moved shows in the next answer.
Rect PrimaryWorkArea();
// 15 / Scale() on the real backends (1440 / the dots per inch the scale
// stands for); the headless backend's is configurable.
double TwipsPerPixelX();
double TwipsPerPixelY();
// Conversion between twips and whole device pixels, the same on every
// backend: nearest, halves to the even neighbour.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
// The mouse pointer in screen pixels.
void GetCursorPos(int* x, int* y);

// ---------------------------------------------------------------------------
// Time and the event pump

// Milliseconds since an arbitrary start; 32 bits, wraps after 49.7 days.
DWORD GetTickCount();
// Dispatches every pending event once and returns.
void DoEvents();
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
// Blocks until an event is pending or `timeoutMs` milliseconds have passed
// (INFINITE: no limit). Costs no processor time while it blocks. Pending
// events may be dispatched before it returns. An INFINITE wait may also
// return early a bounded number of times while the backend does work ahead
// of need in idle time (the Qt backend makes windows then); callers wait in
// a loop anyway.
void WaitForEvents(DWORD timeoutMs);

struct LocalTime {
  int year, month, day, hour, minute, second;
  bool operator==(const LocalTime&) const = default;
};
LocalTime GetLocalTime();

// ---------------------------------------------------------------------------
// Message catalogs

// The translation of `msgid` into the player's language from the game's
// catalogs (the text domain "pmk"); for a text with a count, `plural` is
// its plural and `count` picks the language's form. Where no catalog of
// the player's language has it: msgid itself, or plural for a count other
// than 1. The player's language is chosen as gettext chooses it, from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG (none for C and POSIX); on Windows
// from the same variables when one is set, else from the user's UI
// language. The headless backend translates nothing unless a test gives it
// catalogs (headless.h).
const char* TranslateText(const char* msgid, const char* plural,
                          unsigned long count);

// ---------------------------------------------------------------------------
// Files and randomness

// The folder of the running executable, without a trailing separator unless
// it is the root.
std::string ExeFolder();
// Where the game keeps its high-score file named `fileName`: `path`, and
// whether that is away from the executable's folder (the player is told
// where then). On Linux the folder named by PMK_SCORE_DIR (the installed
// game's launcher sets it) or else the executable's, never "away". On
// Windows the executable's folder when it takes new files (a portable
// copy), else the file of that name in the player's own roaming AppData
// folder, "pmk" (made on first use, and given the scores of a file beside
// the executable that it could not replace). An unknown folder leaves the
// bare name.
struct ScoreFileRec {
  std::string path;
  bool away = false;
};
ScoreFileRec ScoreFile(const std::string& fileName);
// Profile (INI) calls with the Windows semantics the high scores rely on.
DWORD GetPrivateProfileStringA(const char* section, const char* key,
                               const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key,
                                const char* value, const char* fileName);
// Several profile writes that land as one: BeginProfileCopy puts a copy of
// the file beside it (its bytes as they are, or an empty file when there
// is none) under a fresh name of its own, made for this call alone, and
// gives that name; the profile calls change the copy; then
// ReplaceWithProfileCopy moves it over the file in one step, so the file
// holds either every change or none. Both refuse (FALSE, the file as it
// was) what a profile write refuses: a file that cannot be read, a
// read-only file, a folder that takes no file. A profile write into a copy
// that has gone meanwhile fails and makes no new one, and so does the
// replacement. DiscardProfileCopy removes a copy that is not to be used.
BOOL BeginProfileCopy(const char* fileName, std::string* copyName);
BOOL ReplaceWithProfileCopy(const char* copyName, const char* fileName);
void DiscardProfileCopy(const char* copyName);
// Holds off every other holder of the same file's lock, in this process and
// in others, while the caller reads the file, decides and replaces it: a
// kernel lock on a file beside it (".PMK.ini.lock" for PMK.ini, hidden on
// Windows), which stays there. Waits up to `waitMs`, sleeping between
// tries; FALSE (and a null *lock) when the lock was not had in time or
// cannot be taken at all (a folder that takes no file). The system drops
// the lock with its process, so a game that was killed never holds it.
struct ProfileLockRec;
using HPROFILELOCK = ProfileLockRec*;
BOOL LockProfile(const char* fileName, DWORD waitMs, HPROFILELOCK* lock);
void UnlockProfile(HPROFILELOCK lock);

// Seeds from the clock.
void Randomize();
// Seeds with a given value, for tests and benchmarks.
void SetRandomSeed(std::uint64_t seed);
// A uniform draw in [0, 1).
double Rnd();

}  // namespace platform
