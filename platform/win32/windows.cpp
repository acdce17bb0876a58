// Windows of the Windows backend: one system window per game window, with
// its geometry kept here in device pixels, its outline, its place in the
// stacking order and the modal loop.
#include <algorithm>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

constexpr ::DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN;
// A tool window gets no taskbar button.
constexpr ::DWORD kPopupExStyle = WS_EX_TOOLWINDOW;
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
  if (w->hwnd == nullptr) return;
  const ::SIZE outer = OuterSize(w);
  ::SetWindowPos(w->hwnd, nullptr, 0, 0, outer.cx, outer.cy,
                 platform::SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void ApplyEnabled(WindowRec* w) {
  if (w->hwnd == nullptr) return;
  const auto& modal = S().modalStack;
  const bool on = w->enabled && (modal.empty() || modal.back() == w);
  ::EnableWindow(w->hwnd, on ? TRUE : FALSE);
}

void ApplyEnabledAll() {
  for (WindowRec* w : S().windows) ApplyEnabled(w);
}

void Invalidate(WindowRec* w) {
  if (w->hwnd != nullptr) ::InvalidateRect(w->hwnd, nullptr, FALSE);
}

void CollectDestroyed() {
  if (S().handlerDepth > 0) return;
  std::vector<WindowRec*> dead;
  dead.swap(S().graveyard);
  for (WindowRec* window : dead) {
    for (ControlRec* control : window->controls) delete control;
    delete window;
  }
}

void DestroyEverything() {
  while (!S().windows.empty()) platform::DestroyWindow(S().windows.back());
  DestroyAllMenus();
  for (platform::CursorRec* c :
       std::vector(S().liveCursors.begin(), S().liveCursors.end())) {
    platform::DestroyCursor(c);
  }
  for (platform::PictureRec* p :
       std::vector(S().livePictures.begin(), S().livePictures.end())) {
    platform::DestroyPicture(p);
  }
  platform::detail::ReleaseAllRegions();
  CollectDestroyed();
}

}  // namespace win32

namespace platform {

using win32::LiveWindow;
using win32::S;

HWND CreateWindow(WindowKind kind, const std::string& name) {
  auto& s = S();
  auto* w = new WindowRec;
  w->kind = kind;
  w->name = name;
  const bool dialog = kind == WindowKind::Dialog;
  const ::SIZE outer = win32::OuterSize(w);
  // Without a system window (the system's handles ran out) the record
  // still works; shaping it then fails, which the game reports.
  w->hwnd = ::CreateWindowExW(
      dialog ? win32::kDialogExStyle : win32::kPopupExStyle,
      win32::kWindowClass, L"",
      dialog ? win32::kDialogStyle : win32::kPopupStyle, 0, 0, outer.cx,
      outer.cy, dialog ? s.owner : nullptr, nullptr, s.instance, nullptr);
  if (w->hwnd != nullptr) {
    ::SetWindowLongPtrW(w->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  s.windows.push_back(w);
  s.liveWindows.insert(w);
  win32::ApplyEnabled(w);
  return w;
}

void DestroyWindow(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  auto& s = S();
  s.liveWindows.erase(w);
  std::erase(s.windows, w);
  const bool wasModal = std::erase(s.modalStack, w) != 0;
  for (ControlRec* control : w->controls) s.liveControls.erase(control);
  if (w->hwnd != nullptr) {
    // Messages sent while it goes find no record any more.
    ::SetWindowLongPtrW(w->hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(w->hwnd);  // its buttons go with it
    w->hwnd = nullptr;
  }
  if (w->icon != nullptr) ::DestroyIcon(w->icon);
  w->icon = nullptr;
  detail::ReleaseRegion(w->region);
  w->region = nullptr;
  w->visible = false;
  s.graveyard.push_back(w);
  if (wasModal) win32::ApplyEnabledAll();
  win32::CollectDestroyed();
}

bool IsWindow(HWND window) { return LiveWindow(window) != nullptr; }

void SetWindowTag(HWND window, int tag) {
  if (WindowRec* w = LiveWindow(window)) w->tag = tag;
}
int GetWindowTag(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->tag : -1;
}
const std::string& GetWindowName(HWND window) {
  static const std::string kNone;
  WindowRec* w = LiveWindow(window);
  return w ? w->name : kNone;
}
void SetWindowCaption(HWND window, const std::string& caption) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->caption = caption;
  if (w->hwnd != nullptr) {
    ::SetWindowTextW(w->hwnd, win32::Widen(caption).c_str());
  }
}

void MoveWindowTwips(HWND window, double left, double top) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->left = TwipsToPixelsX(left);
  w->top = TwipsToPixelsY(top);
  if (w->hwnd != nullptr) {
    ::SetWindowPos(w->hwnd, nullptr, w->left, w->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
void SetWindowWidthTwips(HWND window, double width) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->width = std::max(0, TwipsToPixelsX(width));
  win32::ApplySize(w);
}
void SetWindowHeightTwips(HWND window, double height) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->height = std::max(0, TwipsToPixelsY(height));
  win32::ApplySize(w);
}

double WindowLeftTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? win32::PixelsToTwipsX(w->left) : 0.0;
}
double WindowTopTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? win32::PixelsToTwipsY(w->top) : 0.0;
}
double WindowWidthTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? win32::PixelsToTwipsX(w->width) : 0.0;
}
double WindowHeightTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? win32::PixelsToTwipsY(w->height) : 0.0;
}
double WindowOuterWidthTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? win32::PixelsToTwipsX(win32::OuterSize(w).cx) : 0.0;
}
double WindowOuterHeightTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? win32::PixelsToTwipsY(win32::OuterSize(w).cy) : 0.0;
}

void ShowWindow(HWND window, bool visible) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->visible = visible;
  // Shown without taking the focus from whatever the player works in.
  if (w->hwnd != nullptr) {
    ::ShowWindow(w->hwnd, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
}
bool IsWindowVisible(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w && w->visible;
}
void EnableWindow(HWND window, bool enabled) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->enabled = enabled;
  win32::ApplyEnabled(w);
}

void SetWindowBackColor(HWND window, std::uint32_t rgb) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->hasBackColor = true;
  w->backColor = rgb & 0xFFFFFFu;
  win32::Invalidate(w);
}
void SetWindowPicture(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->picture = win32::LivePicture(picture);
  win32::Invalidate(w);
}
HPICTURE GetWindowPicture(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->picture : nullptr;
}

void SetMouseDownHandler(HWND window, MouseDownHandler handler) {
  if (WindowRec* w = LiveWindow(window)) w->onDown = std::move(handler);
}
void SetClickHandler(HWND window, ClickHandler handler) {
  if (WindowRec* w = LiveWindow(window)) w->onClick = std::move(handler);
}
void SetCloseHandler(HWND window, ClickHandler handler) {
  if (WindowRec* w = LiveWindow(window)) w->onClose = std::move(handler);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                  unsigned flags) {
  WindowRec* w = LiveWindow(window);
  if (!w || w->hwnd == nullptr) return 0;
  ::HWND after = nullptr;  // HWND_TOP
  if (insertAfter == HWND_TOPMOST) {
    after = win32::kSystemTopmost;
  } else if (WindowRec* other = LiveWindow(insertAfter)) {
    after = other->hwnd;
  } else if (insertAfter != nullptr) {
    return 0;
  }
  if (!(flags & SWP_NOMOVE)) {
    w->left = x;
    w->top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // The system's cx and cy are the frame's size.
    const ::SIZE frame = win32::OuterSize(w);
    w->width = std::max(0, cx - static_cast<int>(frame.cx - w->width));
    w->height = std::max(0, cy - static_cast<int>(frame.cy - w->height));
  }
  if (flags & SWP_SHOWWINDOW) w->visible = true;
  if (flags & SWP_HIDEWINDOW) w->visible = false;
  // The game's windows never take the focus when they are lifted.
  return ::SetWindowPos(w->hwnd, after, x, y, cx, cy, flags | SWP_NOACTIVATE) !=
                 0
             ? 1
             : 0;
}

void ShowModal(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  // Keeps the record in place until this call returns, even if a handler
  // destroys the window.
  win32::HandlerScope scope;
  auto& s = S();
  s.modalStack.push_back(w);
  win32::ApplyEnabledAll();
  w->visible = true;
  if (w->hwnd != nullptr) {
    ::ShowWindow(w->hwnd, SW_SHOW);
    ::SetForegroundWindow(w->hwnd);
    // The keyboard goes to the default button, so Enter presses it.
    ::HWND focus = w->hwnd;
    for (ControlRec* c : w->controls) {
      if (c->isDefault && c->button != nullptr) focus = c->button;
    }
    ::SetFocus(focus);
  }
  while (LiveWindow(window) == w && w->visible) {
    DoEvents();
    if (LiveWindow(window) != w || !w->visible) break;
    WaitForEvents(INFINITE);
  }
  std::erase(s.modalStack, w);
  win32::ApplyEnabledAll();
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  WindowRec* w = LiveWindow(window);
  if (w && region != nullptr && region == w->region) return 1;
  if (region != nullptr && (!detail::IsRegion(region) || region->owned)) {
    return 0;
  }
  if (!w || w->hwnd == nullptr) {
    detail::ReleaseRegion(region);
    return 0;
  }
  ::HRGN system = nullptr;
  if (region != nullptr) {
    // The record was checked by the common parser when it was made; the
    // system gets the very same bytes.
    system = ::ExtCreateRegion(
        nullptr, static_cast<::DWORD>(region->record.size()),
        reinterpret_cast<const ::RGNDATA*>(region->record.data()));
    if (system == nullptr) {
      detail::ReleaseRegion(region);
      return 0;
    }
  }
  // On success the system owns its region; on failure it is ours to free.
  if (::SetWindowRgn(w->hwnd, system, redraw ? TRUE : FALSE) == 0) {
    if (system != nullptr) ::DeleteObject(system);
    detail::ReleaseRegion(region);
    return 0;
  }
  detail::AdoptRegion(region);
  detail::ReleaseRegion(w->region);
  w->region = region;
  return 1;
}

}  // namespace platform
