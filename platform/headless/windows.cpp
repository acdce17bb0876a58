// Windows of the headless backend: records with geometry in device pixels,
// a stacking order, outlines and the snapshots tests read.
//
// Log entries written here (detail in brackets): "create" [popup|dialog],
// "destroy", "show" and "hide" (on a change of visibility only), "move"
// [left,top in pixels] and "size" [width,height in pixels] on every call,
// "region" [rectangle count, "none" when removed], "picture" [picture name,
// "" for none], "topmost".
#include <algorithm>

#include "platform/headless/internal.h"

namespace headless::internal {

namespace {

void Unstack(WindowRec* window) {
  auto& stack = S().stack;
  stack.erase(std::remove(stack.begin(), stack.end(), window), stack.end());
}

void LogSize(const WindowRec* w) {
  AddLog(w, "size", std::to_string(w->width) + "," + std::to_string(w->height));
}

void LogMove(const WindowRec* w) {
  AddLog(w, "move", std::to_string(w->left) + "," + std::to_string(w->top));
}

void SetVisible(WindowRec* w, bool visible) {
  if (w->visible == visible) return;
  w->visible = visible;
  AddLog(w, visible ? "show" : "hide");
}

}  // namespace

void Raise(WindowRec* window) {
  Unstack(window);
  auto& stack = S().stack;
  // Top-most windows stand above every ordinary one.
  auto at = window->topmost
                ? stack.end()
                : std::find_if(stack.begin(), stack.end(),
                               [](WindowRec* w) { return w->topmost; });
  stack.insert(at, window);
}

void CollectDestroyed() {
  if (S().handlerDepth > 0) return;
  std::vector<WindowRec*> dead;
  dead.swap(S().graveyard);
  for (WindowRec* window : dead) {
    for (platform::ControlRec* control : window->controls) delete control;
    delete window;
  }
}

}  // namespace headless::internal

namespace platform {

using headless::internal::AddLog;
using headless::internal::LiveWindow;
using headless::internal::S;

HWND CreateWindow(WindowKind kind, const std::string& name) {
  auto* w = new WindowRec;
  w->kind = kind;
  w->name = name;
  S().windows.push_back(w);
  S().liveWindows.insert(w);
  headless::internal::Raise(w);
  AddLog(w, "create", kind == WindowKind::Dialog ? "dialog" : "popup");
  return w;
}

void DestroyWindow(HWND window) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  AddLog(w, "destroy");
  auto& s = S();
  s.liveWindows.erase(w);
  s.windows.erase(std::find(s.windows.begin(), s.windows.end(), w));
  headless::internal::Unstack(w);
  std::erase(s.modalStack, w);
  for (ControlRec* control : w->controls) s.liveControls.erase(control);
  detail::ReleaseRegion(w->region);
  w->region = nullptr;
  w->visible = false;
  s.graveyard.push_back(w);
  headless::internal::CollectDestroyed();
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
  if (WindowRec* w = LiveWindow(window)) w->caption = caption;
}

// Headless windows have no frame: a Dialog's outer size is its client size
// and its frame's corner is the client area's.
void MoveWindowTwips(HWND window, double left, double top) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->left = TwipsToPixelsX(left);
  w->top = TwipsToPixelsY(top);
  headless::internal::LogMove(w);
}
void SetWindowWidthTwips(HWND window, double width) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->width = std::max(0, TwipsToPixelsX(width));
  headless::internal::LogSize(w);
}
void SetWindowHeightTwips(HWND window, double height) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->height = std::max(0, TwipsToPixelsY(height));
  headless::internal::LogSize(w);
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
double WindowOuterWidthTwips(HWND window) { return WindowWidthTwips(window); }
double WindowOuterHeightTwips(HWND window) { return WindowHeightTwips(window); }

// Showing a hidden window puts it on top of its band, as mapping a window
// does on X.
void ShowWindow(HWND window, bool visible) {
  WindowRec* w = LiveWindow(window);
  if (!w || w->visible == visible) return;
  if (visible) headless::internal::Raise(w);
  headless::internal::SetVisible(w, visible);
}
bool IsWindowVisible(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w && w->visible;
}
void EnableWindow(HWND window, bool enabled) {
  if (WindowRec* w = LiveWindow(window)) w->enabled = enabled;
}
void SetWindowBackColor(HWND window, std::uint32_t rgb) {
  if (WindowRec* w = LiveWindow(window)) w->backColor = rgb & 0xFFFFFFu;
}
void SetWindowPicture(HWND window, HPICTURE picture) {
  WindowRec* w = LiveWindow(window);
  if (!w) return;
  w->picture = headless::internal::LivePicture(picture);
  AddLog(w, "picture", w->picture ? w->picture->name : std::string());
}
HPICTURE GetWindowPicture(HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->picture : nullptr;
}
void SetWindowIcon(HWND window, HPICTURE picture) {
  if (WindowRec* w = LiveWindow(window)) {
    w->icon = headless::internal::LivePicture(picture);
  }
}
void SetWindowCursor(HWND window, HCURSOR cursor) {
  if (WindowRec* w = LiveWindow(window)) {
    w->cursor = headless::internal::LiveCursor(cursor);
  }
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
// (HWND_TOP) lifts it within its band; a live window handle puts it just
// beneath that window, in that window's band. Anything else fails.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                  unsigned flags) {
  constexpr unsigned kNoZOrder = 0x0004;
  constexpr unsigned kHideWindow = 0x0080;
  WindowRec* w = LiveWindow(window);
  if (!w) return 0;
  const bool zOrder = (flags & kNoZOrder) == 0;
  WindowRec* after = nullptr;
  if (zOrder && insertAfter != HWND_TOPMOST && insertAfter != nullptr) {
    after = LiveWindow(insertAfter);
    if (!after) return 0;
  }
  if ((flags & SWP_NOMOVE) == 0) {
    w->left = x;
    w->top = y;
    headless::internal::LogMove(w);
  }
  if ((flags & SWP_NOSIZE) == 0) {
    w->width = std::max(0, cx);
    w->height = std::max(0, cy);
    headless::internal::LogSize(w);
  }
  if (zOrder && insertAfter == HWND_TOPMOST) {
    w->topmost = true;
    headless::internal::Raise(w);
    AddLog(w, "topmost");
  } else if (zOrder && insertAfter == nullptr) {
    headless::internal::Raise(w);
  } else if (after && after != w) {
    headless::internal::Unstack(w);
    w->topmost = after->topmost;
    auto& stack = S().stack;
    stack.insert(std::find(stack.begin(), stack.end(), after), w);
  }
  if (flags & SWP_SHOWWINDOW) headless::internal::SetVisible(w, true);
  if (flags & kHideWindow) headless::internal::SetVisible(w, false);
  return 1;
}

// A region that is dead or already belongs to another window is refused and
// left alone; any other region belongs to the window from here on, and is
// released at once when the call fails. A null region removes the outline.
int SetWindowRgn(HWND window, HRGN region, BOOL /*redraw*/) {
  WindowRec* w = LiveWindow(window);
  if (w && region != nullptr && region == w->region) {
    AddLog(w, "region", std::to_string(region->rects.size()));
    return 1;
  }
  if (region != nullptr && (!detail::IsRegion(region) || region->owned)) {
    return 0;
  }
  if (S().failSetWindowRgn > 0 || !w) {
    if (S().failSetWindowRgn > 0) --S().failSetWindowRgn;
    detail::ReleaseRegion(region);
    return 0;
  }
  detail::AdoptRegion(region);
  detail::ReleaseRegion(w->region);
  w->region = region;
  AddLog(w, "region",
         region ? std::to_string(region->rects.size()) : std::string("none"));
  return 1;
}

}  // namespace platform

namespace headless {

using internal::LiveWindow;
using internal::S;
using platform::WindowRec;

WindowInfo Info(platform::HWND window) {
  WindowInfo info{};
  info.tag = -1;
  const WindowRec* w = LiveWindow(window);
  if (!w) return info;
  const auto& stack = S().stack;
  info.handle = window;
  info.name = w->name;
  info.tag = w->tag;
  info.kind = w->kind;
  info.caption = w->caption;
  info.left = w->left;
  info.top = w->top;
  info.width = w->width;
  info.height = w->height;
  info.visible = w->visible;
  info.enabled = w->enabled;
  info.topmost = w->topmost;
  info.zOrder = static_cast<int>(std::find(stack.begin(), stack.end(), w) -
                                 stack.begin());
  info.hasRegion = w->region != nullptr;
  if (w->region) info.region = w->region->rects;
  info.picture = w->picture ? w->picture->name : std::string();
  info.backColor = w->backColor;
  info.texts = w->texts;
  info.lines = w->lines;
  for (const platform::ControlRec* c : w->controls) {
    info.controls.push_back(ControlInfo{c->kind, c->left, c->top, c->width,
                                        c->height, c->text, c->isDefault});
  }
  return info;
}

std::vector<WindowInfo> Windows() {
  std::vector<WindowInfo> all;
  for (WindowRec* w : S().windows) all.push_back(Info(w));
  return all;
}

platform::HWND FindWindow(const std::string& name, int tag) {
  for (WindowRec* w : S().windows) {
    if (w->name == name && (tag == -1 || w->tag == tag)) return w;
  }
  return nullptr;
}

bool HitTest(platform::HWND window, int x, int y) {
  const WindowRec* w = LiveWindow(window);
  if (!w || !w->visible) return false;
  // 64-bit: no overflow for points or windows far off screen.
  const long long lx = static_cast<long long>(x) - w->left;
  const long long ly = static_cast<long long>(y) - w->top;
  if (lx < 0 || ly < 0 || lx >= w->width || ly >= w->height) return false;
  if (!w->region) return true;
  for (const platform::Rect& r : w->region->rects) {
    if (lx >= r.left && lx < r.right && ly >= r.top && ly < r.bottom) {
      return true;
    }
  }
  return false;
}

platform::HWND WindowAt(int x, int y) {
  const auto& stack = S().stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (HitTest(*it, x, y)) return *it;
  }
  return nullptr;
}

}  // namespace headless
