// The window procedure of every game window: painting, the mouse on the
// window and its click zones, the cursor, buttons and the close box.
#include <algorithm>
#include <string_view>

#include "platform/common/scale.h"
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

// A message to one of the game's windows, as the steps below take it.
struct Message {
  ::HWND hwnd;
  WindowRec* w;
  ::UINT message;
  ::WPARAM wParam;
  ::LPARAM lParam;
};

// What a step did: handled, with the result for the system, or left to
// DefWindowProc.
struct Handled {
  bool done;
  ::LRESULT result;
};
constexpr Handled kPass{false, 0};
constexpr Handled Done(::LRESULT result = 0) { return {true, result}; }

// The messages of the hidden owner, which is no window of the game's.
// A new resolution, a monitor come or gone, or a taskbar that took or gave
// back room: the system tells every top-level window, the hidden owner
// among them. A message posted to the owner wakes the game's wait, even
// when the news was handled inside a pump of the game's own, so the next
// pass of its loop reads the new work area and moves the strip.
Handled OwnerMessage(const Message& m) {
  if (m.message == WM_DISPLAYCHANGE ||
      (m.message == WM_SETTINGCHANGE && m.wParam == SPI_SETWORKAREA)) {
    ::PostMessageW(m.hwnd, WM_NULL, 0, 0);
    return Done();
  }
  if (m.message == WM_CLOSE) return Done();
  if (m.message == ComeForwardMessage() && m.message != 0) {
    ComeForward();
    return Done();
  }
  return kPass;
}

Handled OnPaint(const Message& m) {
  ::PAINTSTRUCT ps;
  ::HDC dc = ::BeginPaint(m.hwnd, &ps);
  if (dc != nullptr) Paint(m.w, dc);
  ::EndPaint(m.hwnd, &ps);
  return Done();
}

// A click on a cell does not take the focus from the player's work.
Handled OnMouseActivate(const Message& m) {
  return m.w->kind == platform::WindowKind::Popup ? Done(MA_NOACTIVATE) : kPass;
}

Handled OnSetCursor(const Message& m) {
  if (LOWORD(m.lParam) == HTCLIENT) {
    SetCursorAt(m.w);
    return Done(TRUE);
  }
  // A disabled window is told of a press on it this way alone.
  if (LOWORD(m.lParam) == static_cast<::WORD>(HTERROR) &&
      IsPress(HIWORD(m.lParam))) {
    BringBackModal();
    return Done(TRUE);
  }
  return kPass;
}

// The minimised modal window itself, a small title bar at the bottom of the
// screen: a press on it brings it back too, rather than opening its system
// menu.
Handled OnNonClientPress(const Message& m) {
  if (::IsIconic(m.hwnd) && IsModal(m.w)) {
    BringBackModal();
    return Done();
  }
  return kPass;
}

Handled OnLeftPress(const Message& m) {
  Press(m.w, platform::kLeftButton, m.wParam, m.lParam);
  return Done();
}
Handled OnRightPress(const Message& m) {
  Press(m.w, platform::kRightButton, m.wParam, m.lParam);
  return Done();
}
Handled OnMiddlePress(const Message& m) {
  Press(m.w, platform::kMiddleButton, m.wParam, m.lParam);
  return Done();
}
Handled OnLeftRelease(const Message& m) {
  Release(m.w, m.lParam);
  return Done();
}

Handled OnCaptureChanged(const Message& m) {
  if (reinterpret_cast<::HWND>(m.lParam) != m.hwnd) {
    if (PaintedButton(m.w->native->pressedZone)) Invalidate(m.w);
    m.w->native->pressed = false;
    m.w->native->pressedZone = nullptr;
  }
  return Done();
}

Handled OnCommand(const Message& m) {
  if (HIWORD(m.wParam) == BN_CLICKED) Command(m.w, LOWORD(m.wParam));
  return Done();
}

// Asked by IsDialogMessage when Enter is pressed.
Handled OnGetDefaultId(const Message& m) {
  if (ControlRec* def = DefaultButton(m.w))
    return Done(MAKELRESULT(def->native->id, DC_HASDEFID));
  return Done();
}

Handled OnClose(const Message& m) {
  Close(m.w);
  return Done();
}

// The monitor's scale changed, or the window went to a monitor of another
// scale. Each window keeps its place and its size in device pixels rather
// than the rectangle the system suggests: the strip stays whole, every
// window where it stood beside the others, and as the process is
// per-monitor aware nothing is stretched, so every picture stays sharp.
// The new DPI (the same on both axes; wParam's high word is the vertical)
// of the primary monitor, where the strip stands, is the game's pending
// scale: the next stage is built at it. A window that stands elsewhere (the
// version window moved to another monitor) says nothing of the strip's,
// and a system-aware game (an older Windows) is stretched by the system
// instead.
Handled OnDpiChanged(const Message& m) {
  ::MONITORINFO info{};
  info.cbSize = sizeof info;
  const ::HMONITOR monitor =
      ::MonitorFromWindow(m.hwnd, MONITOR_DEFAULTTONEAREST);
  if (S().perMonitorDpi && monitor != nullptr &&
      ::GetMonitorInfoW(monitor, &info) &&
      (info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    platform::detail::NoteScreenDpi(HIWORD(m.wParam));
  }
  return Done();
}

struct Step {
  ::UINT message;
  Handled (*handle)(const Message&);
};

// WM_DPICHANGED is 0x02E0 (Windows 8.1 and later headers).
constexpr ::UINT kDpiChanged = 0x02E0;

constexpr Step kSteps[] = {
    // WM_PAINT paints every pixel.
    {WM_ERASEBKGND, [](const Message&) { return Done(1); }},
    {WM_PAINT, OnPaint},
    {WM_MOUSEACTIVATE, OnMouseActivate},
    {WM_SETCURSOR, OnSetCursor},
    {WM_NCLBUTTONDOWN, OnNonClientPress},
    {WM_NCRBUTTONDOWN, OnNonClientPress},
    {WM_NCMBUTTONDOWN, OnNonClientPress},
    {WM_LBUTTONDOWN, OnLeftPress},
    {WM_RBUTTONDOWN, OnRightPress},
    {WM_MBUTTONDOWN, OnMiddlePress},
    {WM_LBUTTONUP, OnLeftRelease},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_COMMAND, OnCommand},
    {DM_GETDEFID, OnGetDefaultId},
    {WM_CLOSE, OnClose},
    {kDpiChanged, OnDpiChanged},
};

}  // namespace

::LRESULT CALLBACK WindowProc(::HWND hwnd, ::UINT message, ::WPARAM wParam,
                              ::LPARAM lParam) {
  Message m{hwnd, FromSystem(hwnd), message, wParam, lParam};
  Handled handled = kPass;
  if (hwnd == S().owner) {
    handled = OwnerMessage(m);
  } else if (m.w != nullptr) {
    for (const Step& step : kSteps) {
      if (step.message != message) continue;
      handled = step.handle(m);
      break;
    }
  }
  return handled.done ? handled.result
                      : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace win32
