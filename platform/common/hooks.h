// What a backend supplies under the common core. platform/common defines
// every call of platform.h that needs no toolkit (handles and their
// liveness, tags and names, geometry as recorded, handler scopes, region
// ownership, the flags of SetWindowPos, controls, drawings, pictures,
// cursors and menus as records) and calls these hooks where the toolkit
// has to act. Each backend defines every hook once, in its own folder; the
// executable links one backend, so the hooks are plain functions.
//
// The calls of platform.h that are all toolkit are defined by each backend
// directly: Init, Shutdown, ExitProcess, PrimaryMonitor, PrimaryWorkArea,
// TwipsPerPixelX/Y, GetCursorPos, GetTickCount, DoEvents, WaitForEvents,
// GetLocalTime, ExeFolder and MessageBox.
//
// A hook is called with the record already changed (a window's new place,
// a control's new text), unless it says otherwise.
#pragma once

#include <string>

#include "platform/common/records.h"
#include "platform/platform.h"

namespace platform::hooks {

// ---------------------------------------------------------------------------
// Windows

// Makes the native window of a new record, hidden, at (0, 0) and of the
// record's size. False: no window can be made (the record is dropped and
// CreateWindow returns null).
bool CreateNativeWindow(WindowRec* window);
// The handle has just died (its region released, its handlers cleared):
// hides or destroys what shows. The record waits for FreeNativeWindow.
void DestroyNativeWindow(WindowRec* window);
// Frees what the record and its controls still hold, once no handler
// runs; the records themselves are deleted after.
void FreeNativeWindow(WindowRec* window);
// Every handler of game code has returned (the outermost HandlerScope
// ended): a backend that may free windows now calls CollectDestroyed.
void HandlersReturned();

void CaptionChanged(WindowRec* window);
void PlaceWindow(WindowRec* window);  // left and top changed
void SizeWindow(WindowRec* window);   // width or height changed
// The frame's size around a client area of the record's size, in pixels.
void OuterSize(const WindowRec* window, int* width, int* height);
// How much larger than the window's size SetWindowPos's cx and cy are (the
// frame, where the toolkit counts it).
void FrameExtra(const WindowRec* window, int* width, int* height);
void ShowNativeWindow(WindowRec* window, bool visible);
bool IsShown(const WindowRec* window);
void EnabledChanged(WindowRec* window);
void Repaint(WindowRec* window);  // colour, drawings or an image changed
void PictureChanged(WindowRec* window);
void IconChanged(WindowRec* window);
void CursorChanged(WindowRec* window);

// SetWindowPos after its flags are read and its place and size are in the
// record: what remains is showing, hiding and the stacking order.
struct WindowPos {
  enum class Order { Keep, Top, Topmost, Under };
  Order order = Order::Keep;
  WindowRec* under = nullptr;  // Order::Under: the live window to go beneath
  bool show = false, hide = false;
  // The call as given, for a backend that passes it on to the system.
  HWND insertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned flags = 0;
};
bool ShowAndStack(WindowRec* window, const WindowPos& pos);

// The outline: `region` (live, not yet owned) or null for none. False:
// refused (the caller releases the region).
bool ApplyMask(WindowRec* window, HRGN region, bool redraw);
// SetWindowRgn succeeded, with a new region or the one the window had.
void MaskApplied(WindowRec* window);

// Shows the window modally and returns once it is hidden or destroyed.
void RunModal(WindowRec* window);

// ---------------------------------------------------------------------------
// Controls, drawing and text

// Called with the record complete and registered.
void CreateNativeControl(ControlRec* control);
void ControlTextChanged(ControlRec* control);
// A drawing was appended to the record, or all were cleared.
void Drew(WindowRec* window);
void DrawingCleared(WindowRec* window);
// Text extents in pixels: the widest line and the height of all lines
// ("\n" ends a line).
int TextWidthPx(const Font& font, const std::string& text);
int TextHeightPx(const Font& font, const std::string& text);

// ---------------------------------------------------------------------------
// Pictures and cursors

// Called with the record complete (argb holds width * height pixels),
// which the backend may keep or take.
void CreateNativePicture(PictureRec* picture);
void FreeNativePicture(PictureRec* picture);
// False: the cursor cannot be made (CreateCursor returns null).
bool CreateNativeCursor(CursorRec* cursor, const PictureRec* picture);
// Called for a standard cursor each time it is asked for.
void PrepareStandardCursor(CursorRec* cursor, StandardCursor which);
// Also called for the standard cursors when everything is destroyed.
void FreeNativeCursor(CursorRec* cursor);

// ---------------------------------------------------------------------------
// Menus

// False: no menu can be made (CreatePopupMenu returns null).
bool CreateNativeMenu(MenuRec* menu);
// The item `item` was appended (a separator, an item or a submenu).
void MenuItemAdded(MenuRec* menu, int item);
void MenuCaptionChanged(MenuRec* menu, int item);
void FreeNativeMenu(MenuRec* menu);
// Opens the menu and blocks until it closes. The item chosen, if any: its
// handler runs once the hook has returned, if its menu is still alive.
struct MenuChoice {
  MenuRec* menu = nullptr;
  int item = -1;
};
MenuChoice TrackMenu(MenuRec* menu);

}  // namespace platform::hooks
