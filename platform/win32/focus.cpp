// The keyboard focus on Windows. The game's own windows never take it from
// the program the player works in: only the popup menu, the version window
// and the message box do, while they are open, and they give it back to the
// window that had it when they close.
#include "platform/win32/win32.h"

namespace win32 {
namespace {

bool OfThisProcess(::HWND hwnd) {
  ::DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  return process == ::GetCurrentProcessId();
}

}  // namespace

FocusLoan::FocusLoan() : previous_(::GetForegroundWindow()) {}

FocusLoan::~FocusLoan() {
  // The player may have gone to another program meanwhile: that one keeps
  // the focus. Otherwise the foreground is the game's (what closed, its
  // owner or another of its windows the system chose) or nobody's.
  const ::HWND now = ::GetForegroundWindow();
  if (now != nullptr && !OfThisProcess(now)) return;
  if (previous_ == nullptr || previous_ == now || !::IsWindow(previous_) ||
      !::IsWindowVisible(previous_)) {
    return;
  }
  // Allowed: the game's process is in the foreground.
  ::SetForegroundWindow(previous_);
}

::HWND MenuOwner() {
  const ::HWND pressed = S().pressedWindow;
  if (pressed != nullptr && ::IsWindowVisible(pressed) &&
      FromSystem(pressed) != nullptr) {
    return pressed;
  }
  return S().owner;
}

}  // namespace win32
