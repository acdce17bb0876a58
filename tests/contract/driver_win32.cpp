// The contract tests' driver on the Windows backend (under Wine in CI):
// input through SendInput, as the system delivers a player's (so disabled
// windows and outlines count), answers from thread timers that the modal
// loop and the menu's own loop dispatch, and the screen as the system
// keeps it: the stacking order and the window regions.
#include "platform/win32/win32.h"
#include "tests/contract/driver.h"

namespace contract {
namespace {

std::function<void()> g_modalAction;
std::vector<::WORD> g_menuKeys;  // empty: dismiss the menu

::HWND SystemWindow(platform::HWND window) {
  platform::WindowRec* w = platform::detail::LiveWindow(window);
  return w ? w->native->hwnd : nullptr;
}

void CALLBACK RunModalAction(::HWND, ::UINT, ::UINT_PTR id, ::DWORD) {
  ::KillTimer(nullptr, id);
  std::function<void()> action = std::move(g_modalAction);
  g_modalAction = nullptr;
  if (action) action();
}

// Fires until the menu is up, then answers with keys as a player would.
void CALLBACK AnswerMenu(::HWND, ::UINT, ::UINT_PTR id, ::DWORD) {
  ::HWND menu = ::FindWindowW(L"#32768", nullptr);
  if (menu == nullptr || !::IsWindowVisible(menu)) return;
  ::KillTimer(nullptr, id);
  if (g_menuKeys.empty()) {
    ::EndMenu();
    return;
  }
  for (::WORD key : g_menuKeys) {
    ::PostMessageW(menu, WM_KEYDOWN, key, 1);
    ::PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
  }
}

void Mouse(::DWORD flags) {
  ::INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof input);
}

// Dispatches until the input sent has been taken from the queue, within a
// generous limit.
void DispatchInput() {
  for (int round = 0; round < 200; ++round) {
    platform::DoEvents();
    if ((HIWORD(::GetQueueStatus(QS_INPUT)) & QS_INPUT) == 0) return;
    platform::WaitForEvents(10);
  }
}

}  // namespace

bool Start() {
  static const bool started = platform::Init(0, nullptr);
  return started;
}

void Settle() { platform::DoEvents(); }

std::string Name() { return "Windows"; }

void Press(platform::HWND window, int x, int y, int button) {
  ::POINT at{x, y};
  ::ClientToScreen(SystemWindow(window), &at);
  ::SetCursorPos(at.x, at.y);
  const ::DWORD down = button == platform::kRightButton ? MOUSEEVENTF_RIGHTDOWN
                       : button == platform::kMiddleButton
                           ? MOUSEEVENTF_MIDDLEDOWN
                           : MOUSEEVENTF_LEFTDOWN;
  Mouse(down);
  DispatchInput();
  // The up flags are the down flags shifted once.
  Mouse(down << 1);
  DispatchInput();
}

void Click(platform::HWND window, int x, int y) {
  Press(window, x, y, platform::kLeftButton);
}

void CloseBox(platform::HWND window) {
  ::SendMessageW(SystemWindow(window), WM_CLOSE, 0, 0);
}

void WhenModal(std::function<void()> action) {
  g_modalAction = std::move(action);
  ::SetTimer(nullptr, 0, 10, RunModalAction);
}

// Keys down the menu to each caption of the path (separators are passed
// over), right into each submenu, and Enter on the last.
void ChooseInNextMenu(platform::HMENU menu, std::vector<std::string> path) {
  g_menuKeys.clear();
  platform::MenuRec* m = platform::detail::LiveMenu(menu);
  for (std::size_t level = 0; m && level < path.size(); ++level) {
    if (level > 0) g_menuKeys.push_back(VK_RIGHT);  // selects the first
    int before = 0;
    platform::MenuRec* next = nullptr;
    for (const auto& item : m->items) {
      if (item.caption == path[level]) {
        next = item.submenu;
        break;
      }
      if (!item.separator) ++before;
    }
    for (int i = level == 0 ? -1 : 0; i < before; ++i) {
      g_menuKeys.push_back(VK_DOWN);
    }
    m = next;
  }
  if (!path.empty()) g_menuKeys.push_back(VK_RETURN);
  ::SetTimer(nullptr, 0, 10, AnswerMenu);
}

bool KnowsStacking() { return true; }

bool Above(platform::HWND upper, platform::HWND lower) {
  const ::HWND up = SystemWindow(upper);
  for (::HWND h = ::GetWindow(SystemWindow(lower), GW_HWNDPREV); h != nullptr;
       h = ::GetWindow(h, GW_HWNDPREV)) {
    if (h == up) return true;
  }
  return false;
}

// The window's region as the system keeps it; none is the whole window.
bool Covers(platform::HWND window, int x, int y) {
  const ::HWND h = SystemWindow(window);
  ::RECT r{};
  ::GetWindowRect(h, &r);
  if (x < 0 || y < 0 || x >= r.right - r.left || y >= r.bottom - r.top) {
    return false;
  }
  ::HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  const int kind = ::GetWindowRgn(h, region);
  const bool in = kind == ERROR || ::PtInRegion(region, x, y);
  ::DeleteObject(region);
  return in;
}

// The broadcast a taskbar's move makes: the system sends it to every
// top-level window, in this thread directly.
bool TellOfScreenChange() {
  ::DWORD_PTR result = 0;
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0,
                        SMTO_ABORTIFHUNG, 5000, &result);
  return true;
}

bool MessageQueued() {
  return (HIWORD(::GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0;
}

// Wine 8 tells no window events of another process's foreground window,
// so the backend cannot be shown one here.
bool OtherWindow(Other) { return false; }
bool CanBeSeen(platform::HWND window) {
  return platform::IsWindowVisible(window);
}

bool SeenOnScreen(platform::HWND window) {
  const ::HWND h = SystemWindow(window);
  ::RECT r{};
  ::GetWindowRect(h, &r);
  return ::IsWindowVisible(h) && r.right > 0 && r.bottom > 0 &&
         r.left < ::GetSystemMetrics(SM_CXSCREEN) &&
         r.top < ::GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace contract
