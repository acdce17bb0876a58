// Fullscreen windows on Windows. A video, a game or a slide show in the
// foreground that covers the whole primary monitor, where the strip
// stands, is not covered by the game's top-most windows: each shown Popup
// loses its top-most place and stands just beneath that window, and every
// later lift of one (SetWindowPos to the top-most band, a show) puts it there
// too. The system composites by the stacking order, so nothing of the
// strip shows over it; nothing else changes, and the game plays on. The
// version window, menus and message boxes keep their places. When the
// window leaves the foreground or no longer covers the monitor, the Popups
// are top-most again, in the order they stood.
//
// Told by window events (SetWinEventHook, out of context: delivered
// through this thread's message queue, so the game's waits wake for them):
// EVENT_SYSTEM_FOREGROUND for every change of the foreground window, and
// EVENT_OBJECT_LOCATIONCHANGE of the foreground window's own thread alone
// (hooked anew at each change), for a window that goes fullscreen or
// leaves it in place. The shell's ABN_FULLSCREENAPP would tell the same
// only to a registered application bar, which needs the shell's taskbar
// to run (and Wine's has none), and it comes late on some systems.
#include <algorithm>
#include <vector>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

const ::HWND kSystemTopmost = reinterpret_cast<::HWND>(-1);

// Whether the window is another program's, shown, and covers the whole
// primary monitor; the desktop's own windows do too, and are left out.
bool CoversPrimaryMonitor(::HWND hwnd) {
  if (hwnd == nullptr || !::IsWindowVisible(hwnd) || ::IsIconic(hwnd) ||
      hwnd == S().owner || FromSystem(hwnd) != nullptr ||
      hwnd == ::GetShellWindow() || hwnd == ::GetDesktopWindow()) {
    return false;
  }
  wchar_t name[16] = {};
  if (::GetClassNameW(hwnd, name, 16) > 0 &&
      (::lstrcmpW(name, L"Progman") == 0 ||
       ::lstrcmpW(name, L"WorkerW") == 0)) {
    return false;
  }
  const ::HMONITOR primary =
      ::MonitorFromPoint(::POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  ::MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::RECT r{};
  if (!::GetMonitorInfoW(primary, &monitor) || !::GetWindowRect(hwnd, &r) ||
      ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) != primary) {
    return false;
  }
  const ::RECT& m = monitor.rcMonitor;
  return r.left <= m.left && r.top <= m.top && r.right >= m.right &&
         r.bottom >= m.bottom;
}

// The game's shown Popups, from the bottom of the stacking order up.
std::vector<::HWND> ShownPopupsBottomUp() {
  std::vector<::HWND> popups;
  ::EnumWindows(
      [](::HWND hwnd, ::LPARAM into) -> ::BOOL {
        const WindowRec* w = FromSystem(hwnd);
        if (w != nullptr && w->kind == platform::WindowKind::Popup &&
            ::IsWindowVisible(hwnd)) {
          reinterpret_cast<std::vector<::HWND>*>(into)->push_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<::LPARAM>(&popups));
  std::reverse(popups.begin(), popups.end());  // EnumWindows: top first
  return popups;
}

constexpr ::UINT kKeepPlace = platform::SWP_NOMOVE | platform::SWP_NOSIZE |
                              SWP_NOACTIVATE | SWP_NOOWNERZORDER;

void LookAtForeground();

void CALLBACK OnWindowEvent(::HWINEVENTHOOK, ::DWORD event, ::HWND hwnd,
                            ::LONG object, ::LONG child, ::DWORD, ::DWORD) {
  if (object != OBJID_WINDOW || child != CHILDID_SELF || hwnd == nullptr) {
    return;
  }
  if (event == EVENT_OBJECT_LOCATIONCHANGE && hwnd != ::GetForegroundWindow() &&
      hwnd != S().fullscreen) {
    return;
  }
  LookAtForeground();
}

// Follows the location changes of the foreground window's thread.
void HookForegroundThread(::HWND foreground) {
  auto& s = S();
  ::DWORD process = 0;
  const ::DWORD thread = foreground != nullptr
                             ? ::GetWindowThreadProcessId(foreground, &process)
                             : 0;
  if (thread == s.locationThread && s.locationHook != nullptr) return;
  if (s.locationHook != nullptr) ::UnhookWinEvent(s.locationHook);
  s.locationHook = nullptr;
  s.locationThread = thread;
  if (thread == 0) return;
  s.locationHook = ::SetWinEventHook(
      EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr,
      &OnWindowEvent, process, thread, WINEVENT_OUTOFCONTEXT);
}

void LookAtForeground() {
  auto& s = S();
  const ::HWND foreground = ::GetForegroundWindow();
  HookForegroundThread(foreground);
  const ::HWND fullscreen =
      CoversPrimaryMonitor(foreground) ? foreground : nullptr;

  if (fullscreen == s.fullscreen) return;
  s.fullscreen = fullscreen;
  // From the bottom up: each goes just beneath the fullscreen window, or
  // to the top, over the one before, so they keep their order.
  for (::HWND popup : ShownPopupsBottomUp()) {
    ::SetWindowPos(popup, fullscreen != nullptr ? fullscreen : kSystemTopmost,
                   0, 0, 0, 0, kKeepPlace);
  }
}

}  // namespace

void StartFullscreenWatch() {
  auto& s = S();
  if (s.foregroundHook == nullptr) {
    s.foregroundHook =
        ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND,
                          nullptr, &OnWindowEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  }
  // A window may be fullscreen already.
  LookAtForeground();
}

void EndFullscreenWatch() {
  auto& s = S();
  if (s.foregroundHook != nullptr) ::UnhookWinEvent(s.foregroundHook);
  if (s.locationHook != nullptr) ::UnhookWinEvent(s.locationHook);
  s.foregroundHook = s.locationHook = nullptr;
  s.locationThread = 0;
  s.fullscreen = nullptr;
}

::HWND LiftedTo(const WindowRec* w, ::HWND asked) {
  const ::HWND fullscreen = S().fullscreen;
  if (fullscreen == nullptr || w->kind != platform::WindowKind::Popup ||
      (asked != nullptr && asked != kSystemTopmost)) {
    return asked;
  }
  if (!::IsWindow(fullscreen)) {
    S().fullscreen = nullptr;
    return asked;
  }
  return fullscreen;
}

void KeepBeneathFullscreen(const WindowRec* w) {
  if (Hwnd(w) == nullptr) return;
  const ::HWND to = LiftedTo(w, kSystemTopmost);
  if (to != kSystemTopmost) ::SetWindowPos(Hwnd(w), to, 0, 0, 0, 0, kKeepPlace);
}

}  // namespace win32
