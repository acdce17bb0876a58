// Scripted input and the blocking calls of the headless backend: the input
// queue, DoEvents and WaitForEvents on the virtual clock, modal windows,
// popup menus and message boxes.
//
// Inputs are kept in the order (tick, queuing order). The clock is 32 bits
// and wraps, so ticks are compared by their distance from now as an
// unsigned 32-bit value: an input is due when it lies at most 2^31 - 1 ms in
// the past, and among due inputs the oldest goes first.
#include <stdexcept>

#include "platform/common/hooks.h"
#include "platform/headless/internal.h"

namespace headless::internal {
namespace {

using platform::ControlRec;
using platform::MenuRec;

constexpr std::uint32_t kHalfRange = 0x80000000u;

std::uint32_t Age(std::uint32_t tick) { return S().now - tick; }
bool IsDue(std::uint32_t tick) { return Age(tick) < kHalfRange; }

void Queue(Input input) {
  if (input.tick == kNow) input.tick = S().now;
  input.seq = S().nextSeq++;
  S().queue.push_back(std::move(input));
}

// The position in the queue of the next due input queued before `limit`,
// or -1.
std::ptrdiff_t NextDue(std::uint64_t limit) {
  const auto& queue = S().queue;
  std::ptrdiff_t best = -1;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const Input& in = queue[i];
    if (in.seq >= limit || !IsDue(in.tick)) continue;
    if (best < 0) {
      best = static_cast<std::ptrdiff_t>(i);
      continue;
    }
    const Input& b = queue[best];
    const auto age = Age(in.tick), bestAge = Age(b.tick);
    if (age > bestAge || (age == bestAge && in.seq < b.seq)) {
      best = static_cast<std::ptrdiff_t>(i);
    }
  }
  return best;
}

WindowRec* ActiveModal() {
  return S().modalStack.empty() ? nullptr : S().modalStack.back();
}

// A press at a screen pixel: the window whose outline covers it takes it,
// unless it is disabled or another window is modal (then nothing happens).
// Click zones, buttons and labels, the last created on top, come before the
// window; a label handles nothing, so a press on one does nothing.
void Deliver(int sx, int sy, int button, bool click) {
  S().cursorX = sx;
  S().cursorY = sy;
  WindowRec* w = LiveWindow(WindowAt(sx, sy));
  if (!w || !w->enabled) return;
  if (WindowRec* modal = ActiveModal(); modal && modal != w) return;
  const long long lx = static_cast<long long>(sx) - w->left;
  const long long ly = static_cast<long long>(sy) - w->top;
  const double tx = platform::TwipsPerPixelX();
  const double ty = platform::TwipsPerPixelY();
  const bool left = click && button == platform::kLeftButton;
  for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it) {
    ControlRec* c = *it;
    if ((c->kind != platform::ControlKind::Zone &&
         c->kind != platform::ControlKind::Button &&
         c->kind != platform::ControlKind::Label) ||
        !platform::detail::InControl(c, lx, ly)) {
      continue;
    }
    RunHandler(c->onDown, button, 0, (lx - c->left) * tx, (ly - c->top) * ty);
    if (left && LiveControl(c)) RunHandler(c->onClick);
    return;
  }
  RunHandler(w->onDown, button, 0, lx * tx, ly * ty);
  if (left && LiveWindow(w)) RunHandler(w->onClick);
}

void PressDefaultButton() {
  WindowRec* modal = ActiveModal();
  if (!modal || !modal->visible || !modal->enabled) return;
  for (ControlRec* c : modal->controls) {
    if (c->kind == platform::ControlKind::Button && c->isDefault) {
      RunHandler(c->onClick);
      return;
    }
  }
}

void Dispatch(Input& in) {
  HandlerScope scope;  // keeps destroyed windows in place until done
  switch (in.kind) {
    case Input::Kind::Action:
      RunHandler(in.action);
      return;
    case Input::Kind::Enter:
      PressDefaultButton();
      return;
    case Input::Kind::Press:
    case Input::Kind::Click: {
      int x = in.x, y = in.y;
      if (in.window) {  // relative to a window, which must still exist
        const WindowRec* w = LiveWindow(in.window);
        if (!w) return;
        x += w->left;
        y += w->top;
      }
      Deliver(x, y, in.button, in.kind == Input::Kind::Click);
      return;
    }
  }
}

// The item with that caption: first among the menu's own items, then in
// its submenus, depth first. Captions of submenus are not items.
platform::hooks::MenuChoice FindItem(MenuRec* menu, const std::string& caption,
                                     std::unordered_set<const MenuRec*>& seen) {
  if (!seen.insert(menu).second) return {};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const auto& item = menu->items[i];
    if (!item.separator && !item.submenu && item.caption == caption) {
      return {menu, static_cast<int>(i)};
    }
  }
  for (const auto& item : menu->items) {
    if (item.submenu) {
      const auto found = FindItem(item.submenu, caption, seen);
      if (found.menu) return found;
    }
  }
  return {};
}

}  // namespace
}  // namespace headless::internal

namespace headless {

using internal::Input;
using internal::S;
using platform::WindowRec;

void PressAt(int screenX, int screenY, int button, std::uint32_t tick) {
  internal::Queue(
      {Input::Kind::Press, tick, 0, nullptr, screenX, screenY, button, {}});
}
void ClickAt(int screenX, int screenY, int button, std::uint32_t tick) {
  internal::Queue(
      {Input::Kind::Click, tick, 0, nullptr, screenX, screenY, button, {}});
}
void PressWindow(platform::HWND window, int x, int y, int button,
                 std::uint32_t tick) {
  if (!window) return;
  internal::Queue({Input::Kind::Press, tick, 0, window, x, y, button, {}});
}
void ClickWindow(platform::HWND window, int x, int y, std::uint32_t tick) {
  if (!window) return;
  internal::Queue(
      {Input::Kind::Click, tick, 0, window, x, y, platform::kLeftButton, {}});
}
void At(std::uint32_t tick, std::function<void()> action) {
  internal::Queue(
      {Input::Kind::Action, tick, 0, nullptr, 0, 0, 0, std::move(action)});
}
// Enter goes to the innermost modal window; with none, it does nothing.
void PressEnter(std::uint32_t tick) {
  internal::Queue({Input::Kind::Enter, tick, 0, nullptr, 0, 0, 0, {}});
}
std::size_t PendingInput() { return S().queue.size(); }

void OnMenu(std::function<std::string(const MenuInfo&)> hook) {
  S().menuHook = std::move(hook);
}
void OnModal(std::function<void(platform::HWND)> hook) {
  S().modalHook = std::move(hook);
}
void OnMessageBox(
    std::function<void(const std::string& text, const std::string& title)>
        hook) {
  S().messageBoxHook = std::move(hook);
}

// Only a Dialog has a close box; on a Popup this does nothing.
void CloseBox(platform::HWND window) {
  WindowRec* w = internal::LiveWindow(window);
  if (!w || w->kind != platform::WindowKind::Dialog) return;
  internal::HandlerScope scope;
  internal::RunHandler(w->onClose);
  platform::ShowWindow(w, false);  // a no-op if the handler destroyed it
}

// A test that names a button the window does not have is wrong, so that
// throws std::logic_error instead of passing silently.
void ClickButton(platform::HWND window, const std::string& text) {
  WindowRec* w = internal::LiveWindow(window);
  if (w) {
    for (platform::ControlRec* c : w->controls) {
      if (c->kind == platform::ControlKind::Button && c->text == text) {
        internal::RunHandler(c->onClick);
        return;
      }
    }
  }
  throw std::logic_error("ClickButton: no button \"" + text + "\"");
}

}  // namespace headless

namespace platform {

using headless::internal::S;

void DoEvents() {
  // Only input queued before this call: what handlers queue for "now" waits
  // for the next call.
  const std::uint64_t limit = S().nextSeq;
  for (;;) {
    const std::ptrdiff_t at = headless::internal::NextDue(limit);
    if (at < 0) return;
    headless::internal::Input in = std::move(S().queue[at]);
    S().queue.erase(S().queue.begin() + at);
    headless::internal::Dispatch(in);
  }
}

void WaitForEvents(DWORD timeoutMs) {
  auto& s = S();
  if (s.queue.empty() && timeoutMs == INFINITE) {
    ++s.idleReturns;
    return;
  }
  DWORD step = timeoutMs;  // INFINITE is the largest distance there is
  for (const auto& in : s.queue) {
    if (headless::internal::IsDue(in.tick)) return;
    step = std::min<DWORD>(step, in.tick - s.now);
  }
  s.now += step;
}

// Logged with the title in place of a window name and the text as detail.
void MessageBox(const std::string& text, const std::string& title) {
  S().log.push_back({S().now, title, -1, "messagebox", text});
  headless::internal::RunHandler(S().messageBoxHook, text, title);
}

}  // namespace platform

namespace platform::hooks {

using headless::internal::S;

void RunModal(WindowRec* w) {
  headless::internal::HandlerScope scope;  // w stays in place throughout
  ShowWindow(w, true);
  headless::internal::AddLog(w, "modal", w->caption);
  S().modalStack.push_back(w);
  struct Pop {
    WindowRec* w;
    ~Pop() {
      auto& stack = S().modalStack;
      for (auto it = stack.end(); it != stack.begin();) {
        if (*--it == w) {
          stack.erase(it);
          return;
        }
      }
    }
  } pop{w};
  headless::internal::RunHandler(S().modalHook, w);
  while (headless::internal::LiveWindow(w) && w->visible) {
    if (S().queue.empty()) {
      throw std::logic_error("ShowModal: \"" + w->name +
                             "\" is still shown and no scripted input is "
                             "left that could close it");
    }
    WaitForEvents(INFINITE);
    DoEvents();
  }
}

MenuChoice TrackMenu(MenuRec* m) {
  const headless::MenuInfo info{m, headless::MenuCaptions(m), S().cursorX,
                                S().cursorY};
  std::string opened;
  for (const auto& caption : info.captions) {
    opened += (opened.empty() ? "" : "|") + caption;
  }
  headless::internal::AddLog(nullptr, "menu", opened);
  std::string choice;
  if (auto hook = S().menuHook) {
    headless::internal::HandlerScope scope;
    choice = hook(info);
  }
  if (choice.empty() || !headless::internal::LiveMenu(m)) return {};
  std::unordered_set<const MenuRec*> seen;
  const MenuChoice found = headless::internal::FindItem(m, choice, seen);
  if (!found.menu) {
    throw std::logic_error("TrackPopupMenu: no item \"" + choice + "\"");
  }
  return found;
}

}  // namespace platform::hooks
