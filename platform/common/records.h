// The records behind the handles of platform.h, the same on every backend,
// and the registry that tells live handles from dead ones. Game code never
// includes this; a backend reads and writes the records and keeps what its
// toolkit needs behind each record's `native` slot (hooks.h).
//
// Regions (regions.h): SetWindowRgn (windows.cpp) leaves a dead region, or
// one that another window owns, alone. Any other region is the window's
// from then on: when the call fails it is released at once; on success it
// is marked as owned and the window's previous region is released.
// Destroying a window releases its region the same way.
//
// Windows: DestroyWindow makes the handle dead at once (IsWindow answers
// false, every call ignores it), but the record, with its controls and its
// native window, waits in the graveyard until no handler of game code is
// running, so a handler that destroys its own window returns into live
// objects.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/regions.h"
#include "platform/platform.h"

namespace platform {

// What a backend keeps per record, defined by each backend (hooks.h).
struct NativeWindow;
struct NativeControl;
struct NativeMenu;
struct NativePicture;
struct NativeCursor;

struct PictureRec {
  int width = 0, height = 0;
  // width * height, rows from the top; a backend that keeps the pixels in
  // its own form may take them (CreateNativePicture).
  std::vector<std::uint32_t> argb;
  std::string name;
  NativePicture* native = nullptr;
};

struct CursorRec {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  bool standard = false;  // owned by the backend, never destroyed
  NativeCursor* native = nullptr;
};

enum class ControlKind { Label, Image, Button, Zone };

struct ControlRec {
  ControlKind kind = ControlKind::Label;
  WindowRec* parent = nullptr;
  int left = 0, top = 0, width = 0, height = 0;  // pixels, client area
  std::string text;  // a label's or button's text, an image's picture name
  Font font;
  std::uint32_t rgb = 0;  // a label's text colour, 0xRRGGBB
  bool isDefault = false;
  HPICTURE picture = nullptr;
  HCURSOR cursor = nullptr;
  MouseDownHandler onDown;
  ClickHandler onClick;
  NativeControl* native = nullptr;
};

// Text or a line drawn on a window, kept through repaints until cleared
// and painted in the order drawn. Pixels relative to the client area, as
// asked for (a backend clips what its toolkit cannot take).
struct Drawing {
  enum class Kind { Text, Line };
  Kind kind = Kind::Line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a text uses (x1, y1), its top left
  std::string text;
  Font font;
  std::uint32_t rgb = 0;
  int width = 1;  // a line's, in pixels, as asked for
};

struct WindowRec {
  WindowKind kind = WindowKind::Popup;
  std::string name, caption;
  int tag = -1;
  // Device pixels as last set. For a Dialog, left and top are its frame's
  // corner, width and height its client area's.
  int left = 0, top = 0, width = 0, height = 0;
  // Shown or hidden as last asked; hooks::IsShown answers for the screen
  // (a toolkit's close box hides a window too).
  bool visible = false;
  bool enabled = true;    // as the game asked
  bool topmost = false;   // in the band of top-most windows, where kept
  HRGN region = nullptr;  // owned; null: the whole rectangle
  HPICTURE picture = nullptr, icon = nullptr;
  HCURSOR cursor = nullptr;
  // Without a colour of its own a Popup is white and a Dialog takes the
  // system's dialog colour, as a forms toolkit's dialog does.
  bool hasBackColor = false;
  std::uint32_t backColor = 0xFFFFFF;
  std::vector<Drawing> drawings;
  std::vector<ControlRec*> controls;  // creation order
  MouseDownHandler onDown;
  ClickHandler onClick, onClose;
  NativeWindow* native = nullptr;
};

struct MenuRec {
  struct Item {
    std::string caption;  // "-" for a separator
    bool separator = false;
    ClickHandler onChoose;
    HMENU submenu = nullptr;  // null once the submenu is destroyed
    bool opensMenu = false;   // appended by AppendSubmenu
  };
  std::vector<Item> items;  // an item's id is its index
  NativeMenu* native = nullptr;
};

namespace detail {

// Every live handle, and the windows waiting to be freed.
struct Registry {
  std::vector<WindowRec*> windows;  // live, in creation order
  std::unordered_set<WindowRec*> liveWindows;
  std::unordered_set<ControlRec*> liveControls;
  std::unordered_set<PictureRec*> livePictures;
  std::unordered_set<CursorRec*> liveCursors;  // not the standard ones
  std::unordered_set<MenuRec*> liveMenus;
  std::vector<WindowRec*> graveyard;  // destroyed, not yet freed
  int handlerDepth = 0;               // handlers of game code running
};
Registry& Handles();

// Handle checks: the record for a live handle, null for null or dead ones.
WindowRec* LiveWindow(HWND window);
ControlRec* LiveControl(HCTL control);
PictureRec* LivePicture(HPICTURE picture);
CursorRec* LiveCursor(HCURSOR cursor);  // standard cursors are always live
MenuRec* LiveMenu(HMENU menu);
// The item of a live menu, or null.
MenuRec::Item* MenuItem(HMENU menu, int item);

// Frees the graveyard when no handler is running.
void CollectDestroyed();

// Marks the time game code runs; windows destroyed meanwhile are freed once
// no handler runs any more (when exactly is the backend's: hooks.h).
struct HandlerScope {
  HandlerScope() { ++Handles().handlerDepth; }
  ~HandlerScope();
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

// Whether a point relative to the window lies in its outline (its
// rectangle, cut to its region when it has one).
bool InOutline(const WindowRec* window, long long x, long long y);
// Whether a point relative to the client area lies in the control.
bool InControl(const ControlRec* control, long long x, long long y);

// Destroys every window, menu, cursor, picture and region (backend reset
// and shutdown).
void DestroyEverything();

}  // namespace detail
}  // namespace platform
