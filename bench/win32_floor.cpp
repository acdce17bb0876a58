// The floor under pmk.exe's start-up under Wine: the least a Win32 program
// does to show one 80 x 21 popup where the game's start button stands, at
// the bottom-left corner of a 1024 x 768 screen, painted white. It imports
// GDI32, KERNEL32, USER32 and msvcrt only; built with PMK_FLOOR_WINMM, it
// also sets the 1 ms timer resolution first, as the game does, which loads
// WINMM. bench/CMakeLists.txt cross-builds both with MinGW-w64.
#include <windows.h>
#ifdef PMK_FLOOR_WINMM
#include <mmsystem.h>
#endif

namespace {

LRESULT CALLBACK FloorProc(HWND hwnd, UINT message, WPARAM wparam,
                           LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      FillRect(dc, &ps.rcPaint,
               static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef PMK_FLOOR_WINMM
  timeBeginPeriod(1);
#endif
  WNDCLASSW wc{};
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"PmkFloor";
  if (RegisterClassW(&wc) == 0) return 1;
  // As the game's start button: a topmost tool window without a frame.
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"PmkFloor",
                              L"", WS_POPUP, 0, 747, 80, 21, nullptr, nullptr,
                              instance, nullptr);
  if (hwnd == nullptr) return 1;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
