// What the Windows backend keeps behind the common records, and its shared
// state, for the files of platform/win32 and nobody else.
//
// platform.h is compiled first, then <windows.h>. The system's headers
// define macros with the names of the platform interface (CreateWindow,
// MessageBox, INFINITE, SM_*, SWP_*, HWND_TOPMOST); they are removed right
// after, so in this folder the system's functions are named with a leading
// :: and their W suffix (::CreateWindowExW, ::MessageBoxW), the system's
// types as ::HWND, ::DWORD, and the interface's constants as platform::....
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/hooks.h"
#include "platform/common/records.h"
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE  // the system's macros (IDC_ARROW, ...) in their W form
#endif
#include <windows.h>
// clang-format off
#include <mmsystem.h>
// clang-format on

#undef CreateWindow
#undef MessageBox
#undef DrawText
#undef GetObject
#undef CreateFont
#undef FindWindow
#undef INFINITE
#undef SWP_NOSIZE
#undef SWP_NOMOVE
#undef SWP_SHOWWINDOW
#undef HWND_TOPMOST

namespace platform {

struct NativeWindow {
  ::HWND hwnd = nullptr;   // null when the system had no window to give
  ::HICON icon = nullptr;  // owned, made from the icon picture
  // The left button went down here (on the window itself, or on this zone)
  // and has not come up yet; a release on the same target is a click.
  bool pressed = false;
  ControlRec* pressedZone = nullptr;
};

// Labels, images and click zones are painted and hit-tested by their
// window; a push button is a BUTTON child window with a command id.
struct NativeControl {
  ::HWND button = nullptr;
  int id = 0;
};

// A 32-bit top-down DIB section with the picture's pixels, premultiplied by
// their alpha (unchanged for opaque pixels), ready for BitBlt or
// GdiAlphaBlend.
struct NativePicture {
  ::HBITMAP bitmap = nullptr;
  bool opaque = true;  // every alpha is 0xFF: BitBlt will do
};

struct NativeCursor {
  ::HCURSOR cursor = nullptr;  // a standard one is the system's, shared
};

}  // namespace platform

namespace win32 {

using platform::ControlKind;
using platform::ControlRec;
using platform::Drawing;
using platform::WindowRec;

// The records' registry, handler scopes and liveness checks.
using namespace platform::detail;

struct State {
  ::HINSTANCE instance = nullptr;
  // A hidden top-level window that owns the version window (so it gets no
  // taskbar button) and the popup menus.
  ::HWND owner = nullptr;
  int dpiX = 96, dpiY = 96;  // logical dots per inch of the screen
  // The system leaves the game's windows unstretched on a new DPI (per-
  // monitor awareness): only then does a new DPI give the game a new scale.
  bool perMonitorDpi = false;
  bool timerPeriod = false;          // timeBeginPeriod(1) is in force
  bool commonControlsTried = false;  // LoadCommonControls has run

  // The game window whose press handler runs, null between presses: the
  // popup menu opened from it takes it as its owner (focus.cpp).
  ::HWND pressedWindow = nullptr;

  // Windows shown by ShowModal, innermost last; a null entry stands for a
  // message box. While it is not empty only the innermost window takes
  // input.
  std::vector<WindowRec*> modalStack;
  int nextControlId = 100;

  // Fonts by face, size and weight; made on first use, freed at shutdown.
  std::map<std::tuple<std::string, double, bool, int>, ::HFONT> fonts;

  // The fullscreen watch (fullscreen.cpp): its window event hooks, the
  // thread whose location changes are followed, and the foreground window
  // that covers the primary monitor (null when none does).
  ::HWINEVENTHOOK foregroundHook = nullptr, locationHook = nullptr;
  ::DWORD locationThread = 0;
  ::HWND fullscreen = nullptr;
};

State& S();

// The message a second start broadcasts to ask the running game to come
// forward (registered once; 0 when the system gave none), and the running
// game's answer: every shown window of the game is lifted above the other
// windows, in its order among them.
::UINT ComeForwardMessage();
void ComeForward();

// The record behind a system window of ours, or null.
WindowRec* FromSystem(::HWND hwnd);
// The system window of a record (null when it has none).
inline ::HWND Hwnd(const WindowRec* w) { return w->native->hwnd; }

// Loads the common controls that the manifest asks for, once, so that push
// buttons and message boxes take the system's current look. Start-up makes
// neither, so the library is loaded at the first of them rather than
// imported. Without it they are user32's classic BUTTON windows, which work
// the same.
void LoadCommonControls();

// Lends the keyboard to a window of the game's for as long as it lives
// (the popup menu, a modal window, the message box): it notes the
// foreground window when made, and makes it the foreground window again
// when destroyed, unless the player has gone to another program meanwhile
// (focus.cpp).
class FocusLoan {
 public:
  FocusLoan();
  ~FocusLoan();
  FocusLoan(const FocusLoan&) = delete;
  FocusLoan& operator=(const FocusLoan&) = delete;

 private:
  ::HWND previous_;
};

// The window a popup menu is opened for, made the foreground window while
// the menu is open, so that the menu takes the keys and closes on a click
// elsewhere: the visible game window that was pressed, else the hidden
// owner. A shown window of the game's, unlike the hidden owner, can also
// hold the X input focus under Wine, which the keys then follow.
::HWND MenuOwner();

// UTF-8 at the interface, UTF-16 for the system.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// 0xRRGGBB to the system's 0x00BBGGRR.
inline ::COLORREF ToColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The window class of every game window, and its procedure (input.cpp).
inline constexpr wchar_t kWindowClass[] = L"PmkWindow";
::LRESULT CALLBACK WindowProc(::HWND hwnd, ::UINT message, ::WPARAM wParam,
                              ::LPARAM lParam);

// The font for a Font, with the game's Japanese faces replaced by a face
// that is installed when they are not (paint.cpp).
::HFONT FontHandle(const platform::Font& font);
// Paints the whole client area: colour, picture, images, labels, lines and
// texts, through an off-screen bitmap (paint.cpp).
void Paint(WindowRec* window, ::HDC dc);
void FreeFonts();

// Sets the system window's enabled state from the game's wish and the
// modal windows open.
void ApplyEnabled(WindowRec* window);
void ApplyEnabledAll();
// Repaints the window soon (at the next dispatch of its WM_PAINT).
void Invalidate(WindowRec* window);

void DestroyEverything();

// The fullscreen watch (fullscreen.cpp), from Init to Shutdown.
void StartFullscreenWatch();
void EndFullscreenWatch();
// Where a lift of a window is to go: `asked` (HWND_TOP as null,
// HWND_TOPMOST, a window to stand beneath), or, for a Popup lifted to the
// top while a fullscreen window is in the foreground, just beneath that
// window.
::HWND LiftedTo(const WindowRec* window, ::HWND asked);
// Puts a Popup just shown beneath the fullscreen window, when there is one.
void KeepBeneathFullscreen(const WindowRec* window);

// Twips for a whole number of pixels, as the interface reports geometry.
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

}  // namespace win32
