// pmk_cover.exe: a plain always-on-top window over the bottom-left corner
// of the screen (400 x 200, green), shown without taking the focus, as
// another program's window that covers the strip would be; for the Wine
// test of a second start, which must bring the game's windows above it.
// Runs until it is ended.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = ::CreateSolidBrush(RGB(0, 0xC0, 0));
  wc.lpszClassName = L"PmkCover";
  if (::RegisterClassW(&wc) == 0) return 1;
  const int bottom = ::GetSystemMetrics(SM_CYSCREEN);
  HWND cover = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"PmkCover",
                                 L"", WS_POPUP, 0, bottom - 200, 400, 200,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  if (cover == nullptr) return 1;
  ::ShowWindow(cover, SW_SHOWNOACTIVATE);
  ::UpdateWindow(cover);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0)
    ::DispatchMessageW(&message);
  return 0;
}
