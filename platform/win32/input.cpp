// The window procedure of every game window: painting, the mouse on the
// window and its click zones, the cursor, buttons and the close box.
#include <algorithm>
#include <string_view>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// The forms toolkit's shift mask: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftMask(::WPARAM keys) {
  return ((keys & MK_SHIFT) ? 1 : 0) | ((keys & MK_CONTROL) ? 2 : 0) |
         (::GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

using platform::detail::InControl;
using platform::detail::InOutline;

// A push button that the window paints itself, the system having made no
// BUTTON window for it (paint.cpp).
bool PaintedButton(const ControlRec* c) {
  return c != nullptr && c->kind == ControlKind::Button &&
         c->native->button == nullptr;
}

// The click zone, label or painted button that takes a client point: the
// last made that covers it, within the window. A label handles nothing, so
// a press on one does nothing and does not reach the window.
ControlRec* ZoneAt(WindowRec* w, int x, int y) {
  if (!InOutline(w, x, y)) return nullptr;
  for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it) {
    ControlRec* c = *it;
    const bool takesMouse = c->kind == ControlKind::Zone ||
                            c->kind == ControlKind::Label || PaintedButton(c);
    if (takesMouse && InControl(c, x, y)) {
      return c;
    }
  }
  return nullptr;
}

ControlRec* ButtonById(WindowRec* w, int id) {
  for (ControlRec* c : w->controls) {
    if (c->kind == ControlKind::Button && c->native->id == id) return c;
  }
  return nullptr;
}

ControlRec* DefaultButton(WindowRec* w) {
  for (ControlRec* c : w->controls) {
    if (c->kind == ControlKind::Button && c->isDefault) return c;
  }
  return nullptr;
}

void Press(WindowRec* w, int button, ::WPARAM keys, ::LPARAM at) {
  const int x = static_cast<short>(LOWORD(at));
  const int y = static_cast<short>(HIWORD(at));
  const int shift = ShiftMask(keys);
  ControlRec* zone = ZoneAt(w, x, y);
  if (button == platform::kLeftButton) {
    // The release comes here wherever it happens; a release on the same
    // target is a click. A menu or modal window opened by the handler
    // takes the capture and so cancels the click.
    ::SetCapture(Hwnd(w));
    w->native->pressed = true;
    w->native->pressedZone = zone;
    if (PaintedButton(zone)) Invalidate(w);  // it shows pushed
  }
  // A popup menu that the handler opens belongs to this window.
  const ::HWND outer = S().pressedWindow;
  S().pressedWindow = Hwnd(w);
  if (zone != nullptr) {
    RunHandler(zone->onDown, button, shift, PixelsToTwipsX(x - zone->left),
               PixelsToTwipsY(y - zone->top));
  } else {
    RunHandler(w->onDown, button, shift, PixelsToTwipsX(x), PixelsToTwipsY(y));
  }
  S().pressedWindow = outer;
}

void Release(WindowRec* w, ::LPARAM at) {
  if (!w->native->pressed) return;
  ControlRec* zone = w->native->pressedZone;
  w->native->pressed = false;
  w->native->pressedZone = nullptr;
  ::ReleaseCapture();
  if (PaintedButton(zone)) Invalidate(w);
  const int x = static_cast<short>(LOWORD(at));
  const int y = static_cast<short>(HIWORD(at));
  if (!InOutline(w, x, y) || ZoneAt(w, x, y) != zone) return;
  if (zone != nullptr) {
    if (LiveControl(zone)) RunHandler(zone->onClick);
  } else {
    RunHandler(w->onClick);
  }
}

void SetCursorAt(WindowRec* w) {
  ::POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(Hwnd(w), &p);
  platform::CursorRec* cursor = w->cursor;
  if (ControlRec* zone = ZoneAt(w, p.x, p.y)) {
    if (zone->cursor != nullptr) cursor = zone->cursor;
  }
  ::SetCursor(cursor != nullptr && cursor->native != nullptr
                  ? cursor->native->cursor
                  : ::LoadCursorW(nullptr, IDC_ARROW));
}

void Command(WindowRec* w, int id) {
  ControlRec* button = ButtonById(w, id);
  // Enter on a window without a focused button asks for IDOK.
  if (button == nullptr && id == IDOK) button = DefaultButton(w);
  if (button != nullptr) RunHandler(button->onClick);
}

// The message box open on this thread, shown by MessageBox: its system's
// dialog class, "#32770".
::HWND MessageBoxWindow() {
  ::HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](::HWND hwnd, ::LPARAM into) -> ::BOOL {
        wchar_t name[16] = {};
        if (::IsWindowVisible(hwnd) && ::GetClassNameW(hwnd, name, 16) > 0 &&
            std::wstring_view(name) == L"#32770") {
          *reinterpret_cast<::HWND*>(into) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<::LPARAM>(&found));
  return found;
}

// A press on a game window that an open modal window disables brings the
// modal window back: restored if minimised, on top and active, so the
// player is never left with a game that waits for a window nobody can
// see. The press does nothing else: the disabled window never gets it.
void BringBackModal() {
  const auto& modal = S().modalStack;
  if (modal.empty()) return;
  ::HWND hwnd =
      modal.back() != nullptr ? Hwnd(modal.back()) : MessageBoxWindow();
  if (hwnd == nullptr) return;
  if (::IsIconic(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
  ::SetWindowPos(
      hwnd, nullptr /* HWND_TOP */, 0, 0, 0, 0,
      platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_SHOWWINDOW);
  ::SetForegroundWindow(hwnd);
}

bool IsModal(const WindowRec* w) {
  const auto& modal = S().modalStack;
  return std::find(modal.begin(), modal.end(), w) != modal.end();
}

bool IsPress(::UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
         message == WM_MBUTTONDOWN || message == WM_XBUTTONDOWN;
}

void Close(WindowRec* w) {
  if (w->kind != platform::WindowKind::Dialog) return;  // no close box
  RunHandler(w->onClose);
  // The handler may have destroyed the window; otherwise it is hidden,
  // which ends a ShowModal on it.
  if (LiveWindow(w)) platform::ShowWindow(w, false);
}

}  // namespace

::LRESULT CALLBACK WindowProc(::HWND hwnd, ::UINT message, ::WPARAM wParam,
                              ::LPARAM lParam) {
  // A new resolution, a monitor come or gone, or a taskbar that took or
  // gave back room: the system tells every top-level window, the hidden
  // owner among them. A message posted to the owner wakes the game's wait,
  // even when the news was handled inside a pump of the game's own, so the
  // next pass of its loop reads the new work area and moves the strip.
  if (hwnd == S().owner &&
      (message == WM_DISPLAYCHANGE ||
       (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA))) {
    ::PostMessageW(hwnd, WM_NULL, 0, 0);
    return 0;
  }
  WindowRec* w = FromSystem(hwnd);
  if (w == nullptr) {
    if (hwnd == S().owner && message == WM_CLOSE) return 0;
    if (hwnd == S().owner && message == ComeForwardMessage() && message != 0) {
      ComeForward();
      return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT paints every pixel
    case WM_PAINT: {
      ::PAINTSTRUCT ps;
      ::HDC dc = ::BeginPaint(hwnd, &ps);
      if (dc != nullptr) Paint(w, dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // A click on a cell does not take the focus from the player's work.
      if (w->kind == platform::WindowKind::Popup) return MA_NOACTIVATE;
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursorAt(w);
        return TRUE;
      }
      // A disabled window is told of a press on it this way alone.
      if (LOWORD(lParam) == static_cast<::WORD>(HTERROR) &&
          IsPress(HIWORD(lParam))) {
        BringBackModal();
        return TRUE;
      }
      break;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      // The minimised modal window itself, a small title bar at the
      // bottom of the screen: a press on it brings it back too, rather
      // than opening its system menu.
      if (::IsIconic(hwnd) && IsModal(w)) {
        BringBackModal();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      Press(w, platform::kLeftButton, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      Press(w, platform::kRightButton, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      Press(w, platform::kMiddleButton, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      Release(w, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<::HWND>(lParam) != hwnd) {
        if (PaintedButton(w->native->pressedZone)) Invalidate(w);
        w->native->pressed = false;
        w->native->pressedZone = nullptr;
      }
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) Command(w, LOWORD(wParam));
      return 0;
    case DM_GETDEFID:
      // Asked by IsDialogMessage when Enter is pressed.
      if (ControlRec* def = DefaultButton(w)) {
        return MAKELRESULT(def->native->id, DC_HASDEFID);
      }
      return 0;
    case WM_CLOSE:
      Close(w);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace win32
