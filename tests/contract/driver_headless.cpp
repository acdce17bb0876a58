// The contract tests' driver on the headless backend: scripted input, the
// hooks of the blocking calls, and the records as the screen.
#include "platform/headless/headless.h"
#include "tests/contract/driver.h"

namespace contract {

bool Start() { return true; }

// A fresh backend for every test: nothing left, the clock where it starts.
void Settle() { headless::Reset(); }

std::string Name() { return "headless"; }

void Click(platform::HWND window, int x, int y) {
  headless::ClickWindow(window, x, y);
  platform::DoEvents();
}

void Press(platform::HWND window, int x, int y, int button) {
  headless::PressWindow(window, x, y, button);
  platform::DoEvents();
}

void CloseBox(platform::HWND window) { headless::CloseBox(window); }

void WhenModal(std::function<void()> action) {
  headless::OnModal([action](platform::HWND) { action(); });
}

void ChooseInNextMenu(platform::HMENU, std::vector<std::string> path) {
  const std::string choice = path.empty() ? std::string() : path.back();
  headless::OnMenu([choice](const headless::MenuInfo&) { return choice; });
}

bool KnowsStacking() { return true; }

bool Above(platform::HWND upper, platform::HWND lower) {
  return headless::Info(upper).zOrder > headless::Info(lower).zOrder;
}

bool Covers(platform::HWND window, int x, int y) {
  const headless::WindowInfo info = headless::Info(window);
  return headless::HitTest(window, info.left + x, info.top + y);
}

bool TellOfScreenChange() { return false; }
bool MessageQueued() { return headless::PendingInput() != 0; }

// Headless windows have no other program beside them.
bool OtherWindow(Other) { return false; }
bool CanBeSeen(platform::HWND window) {
  return platform::IsWindowVisible(window);
}

bool SeenOnScreen(platform::HWND window) {
  const headless::WindowInfo info = headless::Info(window);
  return info.visible && info.left + info.width > 0 &&
         info.top + info.height > 0;
}

}  // namespace contract
