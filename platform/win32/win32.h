// The Windows backend's records and shared state, for the files of
// platform/win32 and nobody else.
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

#include "platform/common/regions.h"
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
#undef SM_CXSCREEN
#undef SM_CYSCREEN
#undef SM_CYCAPTION
#undef SM_CYFULLSCREEN
#undef SWP_NOSIZE
#undef SWP_NOMOVE
#undef SWP_SHOWWINDOW
#undef HWND_TOPMOST

namespace platform {

struct PictureRec {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // as given: 0xAARRGGBB, rows from the top
  std::string name;
  // A 32-bit top-down DIB section with the same pixels, premultiplied by
  // their alpha (unchanged for opaque pixels), ready for BitBlt or
  // GdiAlphaBlend.
  ::HBITMAP bitmap = nullptr;
  bool opaque = true;  // every alpha is 0xFF: BitBlt will do
};

struct CursorRec {
  ::HCURSOR cursor = nullptr;
  bool standard = false;  // the system's shared cursor, never destroyed
};

struct ControlRec {
  enum class Kind { Label, Image, Button, Zone };
  Kind kind = Kind::Label;
  WindowRec* parent = nullptr;
  int left = 0, top = 0, width = 0, height = 0;  // pixels, client area
  std::string text;
  Font font;
  std::uint32_t rgb = 0;  // label text colour, 0xRRGGBB
  HPICTURE picture = nullptr;
  HCURSOR cursor = nullptr;
  MouseDownHandler onDown;
  ClickHandler onClick;
  // A button is a BUTTON child window, with this command id.
  ::HWND button = nullptr;
  int id = 0;
  bool isDefault = false;
};

// Text or a line drawn on a window, kept through repaints until cleared
// and painted in the order drawn.
struct Drawing {
  enum class Kind { Text, Line };
  Kind kind = Kind::Text;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // pixels: a text's top-left corner,
                                       // a line's two ends (both drawn)
  std::wstring text;
  Font font;
  std::uint32_t rgb = 0;
  int width = 1;  // a line's, in pixels
};

struct WindowRec {
  ::HWND hwnd = nullptr;
  WindowKind kind = WindowKind::Popup;
  std::string name, caption;
  int tag = -1;
  // Pixels. For a Dialog, left and top are the frame's, width and height
  // the client area's.
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = false;
  bool enabled = true;    // as the game asked; a modal window may override
  HRGN region = nullptr;  // owned; null: the whole rectangle
  HPICTURE picture = nullptr;
  ::HICON icon = nullptr;  // owned, made from the icon picture
  HCURSOR cursor = nullptr;
  // Without a colour of its own a Popup is white and a Dialog takes the
  // system's dialog colour, as a forms toolkit's dialog does.
  bool hasBackColor = false;
  std::uint32_t backColor = 0xFFFFFF;
  std::vector<Drawing> drawings;
  std::vector<ControlRec*> controls;  // creation order
  MouseDownHandler onDown;
  ClickHandler onClick, onClose;
  // The left button went down here (on the window itself, or on this zone)
  // and has not come up yet; a release on the same target is a click.
  bool pressed = false;
  ControlRec* pressedZone = nullptr;
};

struct MenuRec {
  struct Item {
    std::string caption;
    bool separator = false;
    ClickHandler onChoose;
    HMENU submenu = nullptr;
  };
  std::vector<Item> items;  // an item's id is its index
};

}  // namespace platform

namespace win32 {

using platform::ControlRec;
using platform::Drawing;
using platform::WindowRec;

struct State {
  ::HINSTANCE instance = nullptr;
  // A hidden top-level window that owns the version window (so it gets no
  // taskbar button) and the popup menus.
  ::HWND owner = nullptr;
  int dpiX = 96, dpiY = 96;  // logical dots per inch of the screen
  bool timerPeriod = false;  // timeBeginPeriod(1) is in force

  std::vector<WindowRec*> windows;  // live, in creation order
  std::unordered_set<WindowRec*> liveWindows;
  std::unordered_set<ControlRec*> liveControls;
  std::unordered_set<platform::PictureRec*> livePictures;
  std::unordered_set<platform::CursorRec*> liveCursors;
  std::unordered_set<platform::MenuRec*> liveMenus;
  // Destroyed windows wait here until no handler runs, so a handler's own
  // window record stays put until the handler has returned.
  std::vector<WindowRec*> graveyard;
  int handlerDepth = 0;
  // Windows shown by ShowModal, innermost last; a null entry stands for a
  // message box. While it is not empty only the innermost window takes
  // input.
  std::vector<WindowRec*> modalStack;
  int nextControlId = 100;

  // Fonts by face, size and weight; made on first use, freed at shutdown.
  std::map<std::tuple<std::string, double, bool>, ::HFONT> fonts;
};

State& S();

// Handle checks: the record for a live handle, null for null or dead ones.
WindowRec* LiveWindow(platform::HWND window);
ControlRec* LiveControl(platform::HCTL control);
platform::PictureRec* LivePicture(platform::HPICTURE picture);
platform::CursorRec* LiveCursor(platform::HCURSOR cursor);
platform::MenuRec* LiveMenu(platform::HMENU menu);
// The record behind a system window of ours, or null.
WindowRec* FromSystem(::HWND hwnd);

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
void FreePicture(platform::PictureRec* picture);
void FreeFonts();

// Sets the system window's enabled state from the game's wish and the
// modal windows open.
void ApplyEnabled(WindowRec* window);
void ApplyEnabledAll();
// Repaints the window soon (at the next dispatch of its WM_PAINT).
void Invalidate(WindowRec* window);

// Frees the graveyard when no handler is running.
void CollectDestroyed();
void DestroyEverything();
void DestroyAllMenus();

// Marks the time game code runs; destroyed windows are freed only when the
// outermost scope ends.
struct HandlerScope {
  HandlerScope() { ++S().handlerDepth; }
  ~HandlerScope() {
    --S().handlerDepth;
    CollectDestroyed();
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// Runs a handler of game code. The handler is copied first, so it survives
// its window's destruction or its own replacement while it runs.
template <typename Handler, typename... Args>
void RunHandler(Handler handler, Args&&... args) {
  if (!handler) return;
  HandlerScope scope;
  handler(std::forward<Args>(args)...);
}

// Twips for a whole number of pixels, as the interface reports geometry.
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

}  // namespace win32
