// Windows of the headless backend: the hooks that keep the stacking order
// and the log, and the snapshots tests read.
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

}  // namespace headless::internal

namespace platform::hooks {

using headless::internal::AddLog;
using headless::internal::S;

bool CreateNativeWindow(WindowRec* w) {
  headless::internal::Raise(w);
  AddLog(w, "create", w->kind == WindowKind::Dialog ? "dialog" : "popup");
  return true;
}

void DestroyNativeWindow(WindowRec* w) {
  AddLog(w, "destroy");
  headless::internal::Unstack(w);
  std::erase(S().modalStack, w);
}

void FreeNativeWindow(WindowRec*) {}
void HandlersReturned() { detail::CollectDestroyed(); }
void CaptionChanged(WindowRec*) {}
void PlaceWindow(WindowRec* w) { headless::internal::LogMove(w); }
void SizeWindow(WindowRec* w) { headless::internal::LogSize(w); }

// Headless windows have no frame: a Dialog's outer size is its client size
// and its frame's corner is the client area's.
void OuterSize(const WindowRec* w, int* width, int* height) {
  *width = w->width;
  *height = w->height;
}
void FrameExtra(const WindowRec*, int* width, int* height) {
  *width = *height = 0;
}

// Showing a hidden window puts it on top of its band, as mapping a window
// does on X.
void ShowNativeWindow(WindowRec* w, bool visible) {
  if (w->visible == visible) return;
  if (visible) headless::internal::Raise(w);
  headless::internal::SetVisible(w, visible);
}
bool IsShown(const WindowRec* w) { return w->visible; }
void EnabledChanged(WindowRec*) {}
void Repaint(WindowRec*) {}
void PictureChanged(WindowRec* w) {
  AddLog(w, "picture", w->picture ? w->picture->name : std::string());
}
void IconChanged(WindowRec*) {}
void CursorChanged(WindowRec*) {}

// Top-most windows form a band above the others; a window put beneath
// another joins that one's band.
bool ShowAndStack(WindowRec* w, const WindowPos& pos) {
  switch (pos.order) {
    case WindowPos::Order::Topmost:
      w->topmost = true;
      headless::internal::Raise(w);
      AddLog(w, "topmost");
      break;
    case WindowPos::Order::Top:
      headless::internal::Raise(w);
      break;
    case WindowPos::Order::Under:
      if (pos.under != w) {
        headless::internal::Unstack(w);
        w->topmost = pos.under->topmost;
        auto& stack = S().stack;
        stack.insert(std::find(stack.begin(), stack.end(), pos.under), w);
      }
      break;
    case WindowPos::Order::Keep:
      break;
  }
  if (pos.show) headless::internal::SetVisible(w, true);
  if (pos.hide) headless::internal::SetVisible(w, false);
  return true;
}

// An injected fault refuses the region.
bool ApplyMask(WindowRec*, HRGN, bool) {
  if (S().failSetWindowRgn == 0) return true;
  --S().failSetWindowRgn;
  return false;
}

void MaskApplied(WindowRec* w) {
  AddLog(w, "region",
         w->region ? std::to_string(w->region->rects.size())
                   : std::string("none"));
}

}  // namespace platform::hooks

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
  for (const platform::Drawing& d : w->drawings) {
    if (d.kind == platform::Drawing::Kind::Text) {
      info.texts.push_back({d.x1, d.y1, d.text});
    } else {
      info.lines.push_back({d.x1, d.y1, d.x2, d.y2, d.rgb, d.width});
    }
  }
  for (const platform::ControlRec* c : w->controls) {
    info.controls.push_back(ControlInfo{internal::KindName(c->kind), c->left,
                                        c->top, c->width, c->height, c->text,
                                        c->isDefault});
  }
  return info;
}

std::vector<WindowInfo> Windows() {
  std::vector<WindowInfo> all;
  for (WindowRec* w : platform::detail::Handles().windows) {
    all.push_back(Info(w));
  }
  return all;
}

platform::HWND FindWindow(const std::string& name, int tag) {
  for (WindowRec* w : platform::detail::Handles().windows) {
    if (w->name == name && (tag == -1 || w->tag == tag)) return w;
  }
  return nullptr;
}

bool HitTest(platform::HWND window, int x, int y) {
  const WindowRec* w = LiveWindow(window);
  if (!w || !w->visible) return false;
  // 64-bit: no overflow for points or windows far off screen.
  return platform::detail::InOutline(w, static_cast<long long>(x) - w->left,
                                     static_cast<long long>(y) - w->top);
}

platform::HWND WindowAt(int x, int y) {
  const auto& stack = S().stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (HitTest(*it, x, y)) return *it;
  }
  return nullptr;
}

}  // namespace headless
