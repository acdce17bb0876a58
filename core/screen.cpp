#include "core/screen.h"

#include <cmath>

namespace pmk {

std::int32_t ScreenBottom() {
  // The work area's bottom, wherever the panels stand.
  const std::int32_t pixels = platform::PrimaryWorkArea().bottom;
  // nearbyint in the default rounding mode takes halves to the even
  // neighbour: 737 px at 7.5 twips per pixel is 5528, 739 px is 5542.
  return static_cast<std::int32_t>(
      std::nearbyint(pixels * platform::TwipsPerPixelY()));
}

std::int32_t ScreenLeft() {
  // The work area's left edge, as the line is its bottom: a dock on the
  // left moves the whole strip right of it.
  const int left = platform::PrimaryWorkArea().left;
  return static_cast<std::int32_t>(
      std::nearbyint(left * platform::TwipsPerPixelX()));
}

StripAnchor ScreenAnchor() { return {ScreenLeft(), ScreenBottom()}; }

namespace {
void (*g_afterPump)() = nullptr;
}  // namespace

void SetAfterPump(void (*afterPump)()) { g_afterPump = afterPump; }

void Wait(std::int32_t ms) {
  const platform::DWORD start = platform::GetTickCount();
  for (;;) {
    platform::DoEvents();
    if (g_afterPump != nullptr) g_afterPump();
    if (ms <= 0) return;
    // Unsigned subtraction measures the elapsed time across the tick
    // count's wrap as well.
    const platform::DWORD elapsed = platform::GetTickCount() - start;
    const auto duration = static_cast<platform::DWORD>(ms);
    if (elapsed >= duration) return;
    // Sleeps until an event comes or the rest of the wait has passed, so the
    // wait costs no processor time and still never ends early.
    platform::WaitForEvents(duration - elapsed);
  }
}

bool SetTopmost(platform::HWND window) {
  return platform::SetWindowPos(window, platform::HWND_TOPMOST, 0, 0, 0, 0,
                                platform::SWP_NOMOVE | platform::SWP_NOSIZE |
                                    platform::SWP_SHOWWINDOW) != 0;
}

}  // namespace pmk
