// Start-up, shutdown, the event pump, time, screen metrics and the
// executable's folder on Windows.
#include <cstdio>

#include "platform/common/scale.h"
#include "platform/win32/win32.h"
// After windows.h.
#include <commctrl.h>

namespace win32 {

State& S() {
  static State state;
  return state;
}

WindowRec* FromSystem(::HWND hwnd) {
  auto* w =
      reinterpret_cast<WindowRec*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return LiveWindow(w);
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(),
                                      static_cast<int>(utf16.size()), nullptr,
                                      0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(),
                        static_cast<int>(utf16.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

void LoadCommonControls() {
  auto& s = S();
  if (s.commonControlsTried) return;
  s.commonControlsTried = true;
  // The process's activation context comes from the manifest, so this is
  // the version 6 library even when loaded this late; otherwise only the
  // system folder is searched, never the game's own folder, where anyone
  // may have put a file of that name. It stays loaded: its BUTTON class
  // serves every push button made after it.
  ::HMODULE library =
      ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return;
  using Init = ::BOOL(WINAPI*)(const ::INITCOMMONCONTROLSEX*);
  // Through void (*)(), which converts to any function type without a
  // warning.
  const auto init = reinterpret_cast<Init>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(library, "InitCommonControlsEx")));
  if (init == nullptr) return;
  const ::INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  init(&controls);
}

double PixelsToTwipsX(int pixels) {
  return pixels * platform::TwipsPerPixelX();
}
double PixelsToTwipsY(int pixels) {
  return pixels * platform::TwipsPerPixelY();
}

::UINT ComeForwardMessage() {
  static const ::UINT message = ::RegisterWindowMessageW(L"PMK_COME_FORWARD");
  return message;
}

namespace {

::BOOL CALLBACK CollectOurs(::HWND hwnd, ::LPARAM list) {
  ::DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd))
    reinterpret_cast<std::vector<::HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

}  // namespace

// EnumWindows lists the windows from the top down; each is lifted in turn
// from the lowest, the always-on-top ones within their band.
void ComeForward() {
  std::vector<::HWND> ours;
  ::EnumWindows(CollectOurs, reinterpret_cast<::LPARAM>(&ours));
  for (auto it = ours.rbegin(); it != ours.rend(); ++it) {
    // The game's own windows (borderless, no caption) stand always on top;
    // a framed one (the version window, a message box) goes to the top of
    // the other windows.
    const bool framed =
        (::GetWindowLongPtrW(*it, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    const bool topmost =
        (::GetWindowLongPtrW(*it, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // The system's HWND_TOPMOST (-1), HWND_NOTOPMOST (-2), SWP_NOSIZE (1)
    // and SWP_NOMOVE (2): the platform interface's names stand for these
    // here. A window always on top already is first let down from its band
    // and then lifted to the band's top: one that believes itself on top
    // is not moved otherwise (Wine, for one, skips it).
    constexpr ::UINT kKeep = 0x0001 | 0x0002 | SWP_NOACTIVATE;
    if (framed) {
      ::SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, kKeep);
      continue;
    }
    if (topmost)
      ::SetWindowPos(*it, reinterpret_cast<::HWND>(-2), 0, 0, 0, 0, kKeep);
    ::SetWindowPos(*it, reinterpret_cast<::HWND>(-1), 0, 0, 0, 0, kKeep);
  }
}

}  // namespace win32

namespace platform {

using win32::S;

namespace {

// Through void (*)(), which converts to any function type without a
// warning; null where the system has no such call.
template <typename Call>
Call User32Call(const char* name) {
  const ::HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Call>(
      reinterpret_cast<void (*)()>(::GetProcAddress(user32, name)));
}

// Per-monitor awareness, version 2 (Windows 10 1703 and later), as the
// manifest declares it: the system never stretches the game's windows,
// whatever monitor they stand on and whatever its scale becomes. Where the
// system has no such awareness, system awareness. Both calls fail
// harmlessly once the manifest has set the awareness.
void DeclareDpiAwareness() {
  using SetContext = ::BOOL(WINAPI*)(::HANDLE);
  const auto set = User32Call<SetContext>("SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (set != nullptr && set(reinterpret_cast<::HANDLE>(-4))) return;
  ::SetProcessDPIAware();
}

// Whether the thread runs per-monitor aware (version 1 or 2): the system
// then stretches none of its windows when a DPI changes, and the game must
// scale itself. A system-aware program is stretched by the system, and
// WM_DPICHANGED is then no news to follow. Windows 10 1607 and later tell.
bool PerMonitorAware() {
  using GetContext = ::HANDLE(WINAPI*)();
  using GetAwareness = int(WINAPI*)(::HANDLE);
  const auto context = User32Call<GetContext>("GetThreadDpiAwarenessContext");
  const auto awareness =
      User32Call<GetAwareness>("GetAwarenessFromDpiAwarenessContext");
  // DPI_AWARENESS_PER_MONITOR_AWARE
  return context != nullptr && awareness != nullptr &&
         awareness(context()) == 2;
}

// The DPI of the primary monitor, where the game stands: that of the
// hidden owner, which stands at the origin (Windows 10 1607 and later), or
// else the system's.
int PrimaryDpi(::HWND owner, int systemDpi) {
  using ForWindow = ::UINT(WINAPI*)(::HWND);
  const auto forWindow = User32Call<ForWindow>("GetDpiForWindow");
  const int dpi = forWindow != nullptr ? static_cast<int>(forWindow(owner)) : 0;
  return dpi > 0 ? dpi : systemDpi;
}

}  // namespace

bool Init(int /*argc*/, char** /*argv*/) {
  auto& s = S();
  if (s.instance != nullptr) return true;
  // The outlines are pixel masks: the game wants real device pixels, and
  // scales its windows, pictures and outlines itself by a whole number
  // from the DPI, so the system must not stretch its windows on a
  // high-DPI screen.
  DeclareDpiAwareness();
  s.perMonitorDpi = PerMonitorAware();
  // One-millisecond timer resolution, so that a wait for an animation
  // frame wakes when its time has come rather than on the next 15.6 ms
  // tick.
  s.timerPeriod = ::timeBeginPeriod(1) == TIMERR_NOERROR;
  s.instance = ::GetModuleHandleW(nullptr);

  if (::HDC screen = ::GetDC(nullptr)) {
    s.dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
    s.dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
  }
  if (s.dpiX <= 0) s.dpiX = 96;
  if (s.dpiY <= 0) s.dpiY = 96;

  ::WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = win32::WindowProc;
  wc.hInstance = s.instance;
  // The cursor is set per window and per click zone on WM_SETCURSOR.
  wc.hCursor = nullptr;
  wc.hbrBackground = nullptr;  // WM_PAINT paints every pixel
  wc.lpszClassName = win32::kWindowClass;
  if (::RegisterClassExW(&wc) == 0) return false;
  s.owner = ::CreateWindowExW(0, win32::kWindowClass, L"PMK", WS_POPUP, 0, 0, 0,
                              0, nullptr, nullptr, s.instance, nullptr);
  if (s.owner == nullptr) return false;
  // The primary monitor's DPI sets the whole-number scale the game draws
  // at, unless PMK_SCALE does; a new DPI of that monitor comes with the
  // next stage (see WM_DPICHANGED in input.cpp).
  s.dpiX = s.dpiY = PrimaryDpi(s.owner, s.dpiY);
  detail::InitScale(s.dpiY);
  win32::StartFullscreenWatch();
  return true;
}

// A mutex of the session's own (Local\) namespace marks the running game;
// the system closes it with the process, also when it crashes. A second
// start broadcasts the registered message, which only the running game's
// hidden owner window answers.
bool ClaimDesktop() {
  static ::HANDLE claim = nullptr;  // kept open while the game runs
  if (claim != nullptr) return true;
  ::HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Local\\PMK_S");
  if (mutex == nullptr) return true;  // cannot tell: play
  if (::GetLastError() != ERROR_ALREADY_EXISTS) {
    claim = mutex;
    return true;
  }
  ::CloseHandle(mutex);
  if (win32::ComeForwardMessage() != 0)
    ::PostMessageW(reinterpret_cast<::HWND>(0xffff),  // HWND_BROADCAST
                   win32::ComeForwardMessage(), 0, 0);
  return false;
}

void Shutdown() {
  auto& s = S();
  if (s.instance == nullptr) return;
  win32::EndFullscreenWatch();
  win32::DestroyEverything();
  win32::FreeFonts();
  if (s.owner != nullptr) ::DestroyWindow(s.owner);
  s.owner = nullptr;
  ::UnregisterClassW(win32::kWindowClass, s.instance);
  if (s.timerPeriod) ::timeEndPeriod(1);
  s.timerPeriod = false;
  s.instance = nullptr;
}

void ExitProcess(int code) {
  std::fflush(nullptr);
  // The system closes every window of the process and ends the timer
  // period with it.
  ::ExitProcess(static_cast<::UINT>(code));
}

// ---------------------------------------------------------------------------
// The event pump

void DoEvents() {
  ::MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // the game ends by its own state
    // The innermost modal window gets the dialog keys: Enter presses its
    // default button, Tab moves between its buttons.
    const auto& modal = S().modalStack;
    if (!modal.empty() && modal.back() != nullptr &&
        win32::Hwnd(modal.back()) != nullptr &&
        ::IsDialogMessageW(win32::Hwnd(modal.back()), &msg)) {
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void WaitForEvents(DWORD timeoutMs) {
  // Sleeps in the system until input, a paint or a posted message is in
  // the queue (also one that an earlier peek already saw), or the time is
  // up. INFINITE has the same value here and in the system.
  ::MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

DWORD GetTickCount() {
  // The multimedia clock: milliseconds since the system started, 32 bits
  // wrapping like GetTickCount, but at the 1 ms resolution set in Init
  // rather than the 10-16 ms steps of GetTickCount itself.
  return static_cast<DWORD>(::timeGetTime());
}

LocalTime GetLocalTime() {
  ::SYSTEMTIME t;
  ::GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// ---------------------------------------------------------------------------
// Screen metrics

namespace {

// The primary monitor's work area: the monitor less the taskbar and the
// application bars docked on it, wherever they stand (a taskbar on the left
// moves its left edge).
::RECT WorkArea() {
  ::MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                        &info)) {
    return info.rcWork;
  }
  ::RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN),
            ::GetSystemMetrics(SM_CYSCREEN)};
  }
  return work;
}

}  // namespace

// The primary monitor is the one whose top-left corner is the origin of
// the screen's coordinates.
Rect PrimaryMonitor() {
  return {0, 0, ::GetSystemMetrics(SM_CXSCREEN),
          ::GetSystemMetrics(SM_CYSCREEN)};
}

// A taskbar at the top of the screen moves the work area's top down, one
// on the left its left edge right.
Rect PrimaryWorkArea() {
  const ::RECT work = WorkArea();
  return {work.left, work.top, work.right, work.bottom};
}

double TwipsPerPixelX() { return detail::ScaledTwipsPerPixel(); }
double TwipsPerPixelY() { return detail::ScaledTwipsPerPixel(); }

void GetCursorPos(int* x, int* y) {
  ::POINT p{};
  ::GetCursorPos(&p);
  if (x) *x = p.x;
  if (y) *y = p.y;
}

// ---------------------------------------------------------------------------
// The executable's folder

std::string ExeFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const ::DWORD n = ::GetModuleFileNameW(nullptr, path.data(),
                                           static_cast<::DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return ".";
  // A program in a drive's root keeps the separator: "C:\".
  const bool root = slash == 2 && path[1] == L':';
  return win32::Narrow(path.substr(0, root ? slash + 1 : slash));
}

}  // namespace platform
