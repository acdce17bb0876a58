// The window calls of platform.h as records: creation and destruction,
// tags, names and captions, geometry in twips over whole device pixels,
// showing, handlers, SetWindowPos and SetWindowRgn. The toolkit acts
// through the hooks.
#include <algorithm>

#include "platform/common/hooks.h"
#include "platform/common/records.h"

namespace platform {

using detail::Handles;
using detail::LiveWindow;

// The record joins the list and the live set before the hook runs, so the handle is already
// registered while the native window is made. If the hook fails, both entries are undone and the
// caller gets null.
HWND CreateWindow(WindowKind kind, const std::string& name) {
  auto* w = new WindowRec;
  w->kind = kind;
  w->name = name;
  auto& handles = Handles();
  handles.windows.push_back(w);
  handles.liveWindows.insert(w);
  if (!hooks::CreateNativeWindow(w)) {
    handles.windows.pop_back();
    handles.liveWindows.erase(w);
    delete w;
    return nullptr;
  }
  return w;
}

// The handle and its controls leave the live sets first, so they no longer count as live during
// the teardown, and a second call returns at once. The record is not deleted here: it moves to the
// graveyard before CollectDestroyed is called.
void DestroyWindow(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  auto& handles = Handles();
  handles.liveWindows.erase(w);
  std::erase(handles.windows, w);
  for (ControlRec* control : w->controls) handles.liveControls.erase(control);
  detail::ReleaseRegion(w->region);
  w->region = nullptr;
  // Handlers are dropped before the native window goes, so its teardown finds none to call.
  w->onDown = nullptr;
  w->onClick = nullptr;
  w->onClose = nullptr;
  hooks::DestroyNativeWindow(w);
  w->visible = false;
  handles.graveyard.push_back(w);
  detail::CollectDestroyed();
}

bool IsWindow(HWND window) { return LiveWindow(window) != nullptr; }

void SetWindowTag(HWND window, int tag) {
  if (WindowRec* w = LiveWindow(window)) w->tag = tag;
}
int GetWindowTag(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->tag : -1;
}
// The static empty string gives a dead handle something to refer to that outlives the call. For a
// live window the reference points into its record, so copy the name if the window may be
// destroyed.
const std::string& GetWindowName(HWND window) {
  static const std::string kNone;
  WindowRec* w = LiveWindow(window);
  return w ? w->name : kNone;
}
void SetWindowCaption(HWND window, const std::string& caption) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->caption = caption;
  hooks::CaptionChanged(w);
}

void MoveWindowTwips(HWND window, double left, double top) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  // The record keeps whole pixels, so reading a position back gives the rounded value: at 15 twips
  // per pixel, 100 twips is stored as 7 pixels and read as 105.
  w->left = TwipsToPixelsX(left);
  w->top = TwipsToPixelsY(top);
  hooks::PlaceWindow(w);
}
void SetWindowWidthTwips(HWND window, double width) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->width = std::max(0, TwipsToPixelsX(width));
  hooks::SizeWindow(w);
}
void SetWindowHeightTwips(HWND window, double height) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->height = std::max(0, TwipsToPixelsY(height));
  hooks::SizeWindow(w);
}
double WindowLeftTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->left * TwipsPerPixelX() : 0.0;
}
double WindowTopTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->top * TwipsPerPixelY() : 0.0;
}
double WindowWidthTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->width * TwipsPerPixelX() : 0.0;
}
double WindowHeightTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->height * TwipsPerPixelY() : 0.0;
}
double WindowOuterWidthTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return 0.0;
  int width = 0, height = 0;
  // The outer size is asked of the toolkit each time, as the record holds only the size inside the
  // frame.
  hooks::OuterSize(w, &width, &height);
  return width * TwipsPerPixelX();
}
double WindowOuterHeightTwips(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return 0.0;
  int width = 0, height = 0;
  hooks::OuterSize(w, &width, &height);
  return height * TwipsPerPixelY();
}

void ShowWindow(HWND window, bool visible) {
  if (WindowRec* w = LiveWindow(window)) hooks::ShowNativeWindow(w, visible);
}
bool IsWindowVisible(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w && hooks::IsShown(w);
}
void EnableWindow(HWND window, bool enabled) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->enabled = enabled;
  hooks::EnabledChanged(w);
}
void SetWindowBackColor(HWND window, std::uint32_t rgb) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->hasBackColor = true;
  // Keeps the low 24 bits: 0xFF102030 becomes 0x102030.
  w->backColor = rgb & 0xFFFFFFu;
  hooks::Repaint(w);
}
void SetWindowPicture(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->picture = detail::LivePicture(picture);
  hooks::PictureChanged(w);
}
HPICTURE GetWindowPicture(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->picture : nullptr;
}
void SetWindowIcon(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->icon = detail::LivePicture(picture);
  hooks::IconChanged(w);
}
void SetWindowCursor(HWND window, HCURSOR cursor) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->cursor = detail::LiveCursor(cursor);
  hooks::CursorChanged(w);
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

// HWND_TOPMOST makes the window top-most and lifts it; a null insertAfter
// (HWND_TOP) lifts it; a live window handle puts it just beneath that
// window. Any other handle fails, unless SWP_NOZORDER leaves the order
// alone. Place and size are the record's before the rest is the toolkit's.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                  unsigned flags) {
  constexpr unsigned kNoZOrder = 0x0004;
  constexpr unsigned kHideWindow = 0x0080;
  WindowRec* w = LiveWindow(window);
  if (!w) return 0;
  hooks::WindowPos pos;
  // The order is settled before anything changes, so a dead insertAfter fails with the window's
  // place and size untouched.
  if ((flags & kNoZOrder) == 0) {
    using Order = hooks::WindowPos::Order;
    if (insertAfter == HWND_TOPMOST) {
      pos.order = Order::Topmost;
    } else if (insertAfter == nullptr) {
      pos.order = Order::Top;
    } else {
      pos.order = Order::Under;
      pos.under = LiveWindow(insertAfter);
      if (!pos.under) return 0;
    }
  }
  pos.show = (flags & SWP_SHOWWINDOW) != 0;
  pos.hide = (flags & kHideWindow) != 0;
  pos.insertAfter = insertAfter;
  pos.x = x;
  pos.y = y;
  pos.cx = cx;
  pos.cy = cy;
  pos.flags = flags;
  if ((flags & SWP_NOMOVE) == 0) {
    w->left = x;
    w->top = y;
    hooks::PlaceWindow(w);
  }
  if ((flags & SWP_NOSIZE) == 0) {
    int frameX = 0, frameY = 0;
    hooks::FrameExtra(w, &frameX, &frameY);
    // cx and cy include the frame, while the record's size does not: cx 200 with a frameX of 6
    // stores 194, and a size smaller than the frame stores 0.
    w->width = std::max(0, cx - frameX);
    w->height = std::max(0, cy - frameY);
    hooks::SizeWindow(w);
  }
  // A failure here is reported, but the place and size set above stay in the record.
  return hooks::ShowAndStack(w, pos) ? 1 : 0;
}

// A null region removes the outline.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  WindowRec* w = LiveWindow(window);
  // Setting the window's own region again must be caught here: it is already owned, so the next
  // test would refuse it.
  if (w && region != nullptr && region == w->region) {
    hooks::MaskApplied(w);
    return 1;
  }
  if (region != nullptr && (!detail::IsRegion(region) || region->owned)) {
    return 0;
  }
  // From here the call owns the region: if the window is dead or the mask fails, the region is
  // freed and the caller must not use or delete it. A live window keeps its earlier region.
  if (!w || !hooks::ApplyMask(w, region, redraw != 0)) {
    detail::ReleaseRegion(region);
    return 0;
  }
  detail::AdoptRegion(region);
  // The old region is freed only once the new mask is in place. With a null region AdoptRegion
  // does nothing and the window ends up with none.
  detail::ReleaseRegion(w->region);
  w->region = region;
  hooks::MaskApplied(w);
  return 1;
}

void ShowModal(HWND window) {
  // w is not touched after RunModal returns, so this function does not need the window to outlive
  // the modal run.
  if (WindowRec* w = LiveWindow(window)) hooks::RunModal(w);
}

}  // namespace platform
