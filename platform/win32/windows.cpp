// Windows of the Windows backend: one system window per game window record,
// its outline, its place in the stacking order and the modal loop.
#include <algorithm>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

constexpr ::DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN;
// A tool window gets no taskbar button. A click on it does not activate
// it (nor does WM_MOUSEACTIVATE's answer, input.cpp): the player's program
// keeps the focus.
constexpr ::DWORD kPopupExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
// A fixed dialog frame with a caption and a close box, no minimise or
// maximise button. It is owned by the hidden owner window, which keeps it
// out of the taskbar without the tool window's small caption.
constexpr ::DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
constexpr ::DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

const ::HWND kSystemTopmost = reinterpret_cast<::HWND>(-1);

// The frame's size for a client area of width x height pixels.
::SIZE OuterSize(const WindowRec* w) {
  if (w->kind != platform::WindowKind::Dialog) return {w->width, w->height};
  ::RECT r{0, 0, w->width, w->height};
  ::AdjustWindowRectEx(&r, kDialogStyle, FALSE, kDialogExStyle);
  return {r.right - r.left, r.bottom - r.top};
}

void ApplySize(WindowRec* w) {
  if (Hwnd(w) == nullptr) return;
  const ::SIZE outer = OuterSize(w);
  ::SetWindowPos(Hwnd(w), nullptr, 0, 0, outer.cx, outer.cy,
                 platform::SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void ApplyEnabled(WindowRec* w) {
  if (Hwnd(w) == nullptr) return;
  const auto& modal = S().modalStack;
  const bool on = w->enabled && (modal.empty() || modal.back() == w);
  ::EnableWindow(Hwnd(w), on ? TRUE : FALSE);
}

void ApplyEnabledAll() {
  for (WindowRec* w : Handles().windows) ApplyEnabled(w);
}

void Invalidate(WindowRec* w) {
  if (Hwnd(w) != nullptr) ::InvalidateRect(Hwnd(w), nullptr, FALSE);
}

void DestroyEverything() {
  platform::detail::DestroyEverything();
  platform::detail::CollectDestroyed();
}

}  // namespace win32

namespace platform::hooks {

using detail::LiveWindow;
using win32::Hwnd;
using win32::S;

bool CreateNativeWindow(WindowRec* w) {
  auto& s = S();
  w->native = new NativeWindow;
  const bool dialog = w->kind == WindowKind::Dialog;
  const ::SIZE outer = win32::OuterSize(w);
  // Without a system window (the system's handles ran out) the record
  // still works; shaping it then fails, which the game reports.
  w->native->hwnd = ::CreateWindowExW(
      dialog ? win32::kDialogExStyle : win32::kPopupExStyle,
      win32::kWindowClass, L"",
      dialog ? win32::kDialogStyle : win32::kPopupStyle, 0, 0, outer.cx,
      outer.cy, dialog ? s.owner : nullptr, nullptr, s.instance, nullptr);
  if (Hwnd(w) != nullptr) {
    ::SetWindowLongPtrW(Hwnd(w), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  win32::ApplyEnabled(w);
  return true;
}

void DestroyNativeWindow(WindowRec* w) {
  const bool wasModal = std::erase(S().modalStack, w) != 0;
  if (Hwnd(w) != nullptr) {
    // Messages sent while it goes find no record any more.
    ::SetWindowLongPtrW(Hwnd(w), GWLP_USERDATA, 0);
    ::DestroyWindow(Hwnd(w));  // its buttons go with it
    w->native->hwnd = nullptr;
  }
  if (w->native->icon != nullptr) ::DestroyIcon(w->native->icon);
  w->native->icon = nullptr;
  if (wasModal) win32::ApplyEnabledAll();
}

void FreeNativeWindow(WindowRec* w) {
  for (ControlRec* c : w->controls) delete c->native;
  delete w->native;
}

void HandlersReturned() { detail::CollectDestroyed(); }

void CaptionChanged(WindowRec* w) {
  if (Hwnd(w) != nullptr) {
    ::SetWindowTextW(Hwnd(w), win32::Widen(w->caption).c_str());
  }
}

void PlaceWindow(WindowRec* w) {
  if (Hwnd(w) != nullptr) {
    ::SetWindowPos(Hwnd(w), nullptr, w->left, w->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
void SizeWindow(WindowRec* w) { win32::ApplySize(w); }

void OuterSize(const WindowRec* w, int* width, int* height) {
  const ::SIZE outer = win32::OuterSize(w);
  *width = outer.cx;
  *height = outer.cy;
}
// The system's cx and cy are the frame's size.
void FrameExtra(const WindowRec* w, int* width, int* height) {
  const ::SIZE outer = win32::OuterSize(w);
  *width = outer.cx - w->width;
  *height = outer.cy - w->height;
}

void ShowNativeWindow(WindowRec* w, bool visible) {
  w->visible = visible;
  // Shown without taking the focus from whatever the player works in.
  if (Hwnd(w) != nullptr) {
    ::ShowWindow(Hwnd(w), visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (visible) win32::KeepBeneathFullscreen(w);
  }
}
bool IsShown(const WindowRec* w) { return w->visible; }
void EnabledChanged(WindowRec* w) { win32::ApplyEnabled(w); }
void Repaint(WindowRec* w) { win32::Invalidate(w); }
void PictureChanged(WindowRec* w) { win32::Invalidate(w); }

// The system does the stacking, told as the game told it.
bool ShowAndStack(WindowRec* w, const WindowPos& pos) {
  if (Hwnd(w) == nullptr) return false;
  ::HWND after = nullptr;  // HWND_TOP
  if (pos.order == WindowPos::Order::Topmost) {
    after = win32::kSystemTopmost;
  } else if (pos.order == WindowPos::Order::Under) {
    after = Hwnd(pos.under);
  }
  if (pos.show) w->visible = true;
  if (pos.hide) w->visible = false;
  // A Popup lifted to the top while a fullscreen window is in the
  // foreground stands just beneath it instead.
  if (pos.order == WindowPos::Order::Topmost ||
      pos.order == WindowPos::Order::Top) {
    after = win32::LiftedTo(w, after);
  }
  // The game's windows never take the focus when they are lifted.
  return ::SetWindowPos(Hwnd(w), after, pos.x, pos.y, pos.cx, pos.cy,
                        pos.flags | SWP_NOACTIVATE) != 0;
}

bool ApplyMask(WindowRec* w, HRGN region, bool redraw) {
  if (Hwnd(w) == nullptr) return false;
  ::HRGN system = nullptr;
  if (region != nullptr) {
    // The record was checked by the common parser when it was made; the
    // system gets the very same bytes, and the same whole-number scale as
    // its transform (none at scale 1).
    const auto scale = static_cast<::FLOAT>(region->scale);
    const ::XFORM xform{scale, 0.0f, 0.0f, scale, 0.0f, 0.0f};
    system = ::ExtCreateRegion(
        region->scale == 1 ? nullptr : &xform,
        static_cast<::DWORD>(region->record.size()),
        reinterpret_cast<const ::RGNDATA*>(region->record.data()));
    if (system == nullptr) return false;
  }
  // On success the system owns its region; on failure it is ours to free.
  if (::SetWindowRgn(Hwnd(w), system, redraw ? TRUE : FALSE) == 0) {
    if (system != nullptr) ::DeleteObject(system);
    return false;
  }
  return true;
}
void MaskApplied(WindowRec*) {}

void RunModal(WindowRec* w) {
  // Keeps the record in place until this call returns, even if a handler
  // destroys the window.
  win32::HandlerScope scope;
  // It takes the keys while it is open; the window that had them gets them
  // back once the loop has ended and the game's windows take input again.
  const win32::FocusLoan loan;
  auto& s = S();
  s.modalStack.push_back(w);
  win32::ApplyEnabledAll();
  w->visible = true;
  if (Hwnd(w) != nullptr) {
    ::ShowWindow(Hwnd(w), SW_SHOW);
    ::SetForegroundWindow(Hwnd(w));
    // The keyboard goes to the default button, so Enter presses it.
    ::HWND focus = Hwnd(w);
    for (ControlRec* c : w->controls) {
      if (c->isDefault && c->native->button != nullptr) {
        focus = c->native->button;
      }
    }
    ::SetFocus(focus);
  }
  while (LiveWindow(w) == w && w->visible) {
    DoEvents();
    if (LiveWindow(w) != w || !w->visible) break;
    WaitForEvents(INFINITE);
  }
  std::erase(s.modalStack, w);
  win32::ApplyEnabledAll();
}

}  // namespace platform::hooks
