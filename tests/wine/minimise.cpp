// pmk_minimise.exe: minimises every shown window of the game that has a
// caption (the version window, the only one), as "Show desktop" does on
// Windows, for the Wine test of a modal window's bring-back. Run in the
// game's Wine prefix; exits with 0 when it minimised one, 1 otherwise.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>

int main() {
  int count = 0;
  ::EnumWindows(
      [](HWND hwnd, LPARAM into) -> BOOL {
        wchar_t name[32] = {};
        const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
        if (::IsWindowVisible(hwnd) && ::GetClassNameW(hwnd, name, 32) > 0 &&
            std::wcscmp(name, L"PmkWindow") == 0 &&
            (style & WS_CAPTION) == WS_CAPTION) {
          // Posted: the game gets it before any input that follows.
          ::ShowWindowAsync(hwnd, SW_MINIMIZE);
          ++*reinterpret_cast<int*>(into);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count > 0 ? 0 : 1;
}
