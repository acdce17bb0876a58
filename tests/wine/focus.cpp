// pmk_focus.exe: another program beside the game, for the Wine tests of the
// keyboard focus. Run in the game's Wine prefix.
//
//   pmk_focus window TITLE
//       Shows a framed window titled TITLE with an edit field, makes it the
//       foreground window with the keyboard focus in the field, and runs
//       until it is closed. Prints "ready" once it has both.
//   pmk_focus report
//       Prints the foreground window's title on the first line and the
//       class of the window with the keyboard focus in the foreground
//       window's thread on the second (each "-" when there is none), and
//       exits with 0.
//   pmk_focus box TITLE
//       Prints the text of each static control of the message box titled
//       TITLE, one a line, and exits with 0 (1 when there is no such box).
//   pmk_focus dpi DPI
//       Sends WM_DPICHANGED for DPI to every visible window of the game's
//       class, suggesting for each a rectangle twice its size at the
//       screen's origin, as the system does when a monitor's scale changes;
//       prints how many it sent it to and exits with 0.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "-";
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

int Report() {
  const HWND foreground = ::GetForegroundWindow();
  std::string title = "-", focus = "-";
  if (foreground != nullptr) {
    wchar_t text[256] = {};
    ::GetWindowTextW(foreground, text, 256);
    title = Utf8(text);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(foreground, nullptr);
    if (::GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr) {
      wchar_t name[256] = {};
      ::GetClassNameW(info.hwndFocus, name, 256);
      focus = Utf8(name);
    }
  }
  std::printf("%s\n%s\n", title.c_str(), focus.c_str());
  return 0;
}

BOOL CALLBACK PrintStatic(HWND child, LPARAM) {
  wchar_t name[64] = {};
  ::GetClassNameW(child, name, 64);
  if (::lstrcmpiW(name, L"Static") == 0) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(child, text, 1024);
    if (text[0] != L'\0') std::printf("%s\n", Utf8(text).c_str());
  }
  return TRUE;
}

int Box(const wchar_t* title) {
  const HWND box = ::FindWindowW(L"#32770", title);
  if (box == nullptr) return 1;
  ::EnumChildWindows(box, PrintStatic, 0);
  return 0;
}

struct DpiNews {
  WORD dpi;
  int sent;
};

BOOL CALLBACK SendDpi(HWND window, LPARAM context) {
  auto* news = reinterpret_cast<DpiNews*>(context);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  RECT r{};
  if (::lstrcmpW(name, L"PmkWindow") != 0 || !::IsWindowVisible(window) ||
      !::GetWindowRect(window, &r))
    return TRUE;
  RECT suggested{0, 0, 2 * (r.right - r.left), 2 * (r.bottom - r.top)};
  constexpr UINT kDpiChanged = 0x02E0;
  ::SendMessageW(window, kDpiChanged, MAKEWPARAM(news->dpi, news->dpi),
                 reinterpret_cast<LPARAM>(&suggested));
  ++news->sent;
  return TRUE;
}

int Dpi(const char* value) {
  DpiNews news{static_cast<WORD>(std::atoi(value)), 0};
  ::EnumWindows(SendDpi, reinterpret_cast<LPARAM>(&news));
  std::printf("%d\n", news.sent);
  return 0;
}

HWND g_edit = nullptr;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  // The focus that the window gets when it is activated goes on to the
  // field, as in an editor.
  if (message == WM_SETFOCUS && g_edit != nullptr) {
    ::SetFocus(g_edit);
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

int Window(const wchar_t* title) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"PmkFocusWindow";
  if (::RegisterClassW(&wc) == 0) return 1;
  const HWND hwnd =
      ::CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 100,
                        100, 400, 200, nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) return 1;
  const HWND edit = g_edit = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
      10, 10, 360, 24, hwnd, nullptr, instance, nullptr);
  ::ShowWindow(hwnd, SW_SHOW);
  ::SetForegroundWindow(hwnd);
  ::SetFocus(edit);
  bool ready = false;
  MSG msg;
  for (;;) {
    if (!ready && ::GetForegroundWindow() == hwnd && ::GetFocus() == edit) {
      ready = true;
      std::printf("ready\n");
      std::fflush(stdout);
    }
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "report") == 0) return Report();
  if (argc == 3 && std::strcmp(argv[1], "dpi") == 0) return Dpi(argv[2]);
  if (argc == 3) {
    wchar_t title[256] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, title, 255);
    if (std::strcmp(argv[1], "window") == 0) return Window(title);
    if (std::strcmp(argv[1], "box") == 0) return Box(title);
  }
  std::fprintf(stderr,
               "usage: pmk_focus window TITLE | pmk_focus report | "
               "pmk_focus box TITLE | pmk_focus dpi DPI\n");
  return 2;
}
