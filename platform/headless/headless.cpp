// The headless backend's state: configuration, the virtual clock, screen
// metrics, the log, fault injection and start-up/shutdown. The hooks of
// windows live in windows.cpp, of controls, drawing, pictures, cursors and
// menus in objects.cpp; scripted input and blocking calls in input.cpp.
#include <algorithm>

#include "platform/common/catalogs.h"
#include "platform/common/scale.h"
#include "platform/headless/internal.h"

namespace headless::internal {

State& S() {
  static State state;
  return state;
}

void AddLog(const WindowRec* window, const std::string& what,
            const std::string& detail) {
  S().log.push_back(LogEntry{S().now, window ? window->name : std::string(),
                             window ? window->tag : -1, what, detail});
}

namespace {

// ExtCreateRegion (common/regions.cpp) asks here first: the byte length is kept
// for LastRegionByteLength, and a pending injected fault refuses the record.
bool OnCreateRegion(platform::DWORD byteLength) {
  S().lastRegionByteLength = byteLength;
  if (S().failExtCreateRegion > 0) {
    --S().failExtCreateRegion;
    return false;
  }
  return true;
}

[[maybe_unused]] const bool kRegionHookInstalled =
    (platform::detail::SetRegionCreateHook(&OnCreateRegion), true);

}  // namespace

void DestroyEverything() {
  platform::detail::DestroyEverything();
  S().modalStack.clear();
  platform::detail::CollectDestroyed();
}

}  // namespace headless::internal

namespace headless {

using internal::S;

void Reset(const Config& config) {
  internal::DestroyEverything();
  internal::State& s = S();
  s.config = config;
  platform::detail::SetScale(config.scale);
  platform::detail::UseCatalogFolder("");
  s.now = config.startTick;
  s.idleReturns = 0;
  s.cursorX = s.cursorY = 0;
  s.queue.clear();
  s.menuHook = nullptr;
  s.modalHook = nullptr;
  s.messageBoxHook = nullptr;
  s.log.clear();
  s.failExtCreateRegion = 0;
  s.failSetWindowRgn = 0;
  s.lastRegionByteLength = 0;
  platform::detail::SetRegionCreateHook(&internal::OnCreateRegion);
}

const Config& CurrentConfig() { return S().config; }
void SetWorkAreaHeight(int pixels) { S().config.workAreaHeight = pixels; }
void TellScreenDpi(double dpi) { platform::detail::NoteScreenDpi(dpi); }
void SetWorkAreaTop(int pixels) { S().config.workAreaTop = pixels; }
void SetWorkAreaLeft(int pixels) { S().config.workAreaLeft = pixels; }
void SetPrimaryMonitorOrigin(int x, int y) {
  S().config.primaryX = x;
  S().config.primaryY = y;
}
void SetLocalTime(const platform::LocalTime& time) {
  S().config.localTime = time;
}
void SetExeFolder(const std::string& folder) { S().config.exeFolder = folder; }

void UseCatalogs(const std::string& folder) {
  platform::detail::UseCatalogFolder(folder);
}

std::uint32_t Now() { return S().now; }
void SetTick(std::uint32_t tick) { S().now = tick; }
void Advance(std::uint32_t ms) { S().now += ms; }  // wraps like the real count
std::uint64_t IdleReturns() { return S().idleReturns; }

void SetCursorPos(int x, int y) {
  S().cursorX = x;
  S().cursorY = y;
}

const std::vector<LogEntry>& Log() { return S().log; }
void ClearLog() { S().log.clear(); }

void FailExtCreateRegion(int count) {
  S().failExtCreateRegion = std::max(0, count);
}
void FailSetWindowRgn(int count) { S().failSetWindowRgn = std::max(0, count); }
std::uint32_t LastRegionByteLength() { return S().lastRegionByteLength; }

Counts Alive() {
  // Regions released with their windows are gone, so every live region is
  // either still the caller's or belongs to a live window.
  const auto& handles = platform::detail::Handles();
  return Counts{static_cast<int>(handles.liveWindows.size()),
                platform::detail::LiveRegionCount(),
                static_cast<int>(handles.livePictures.size()),
                static_cast<int>(handles.liveCursors.size()),
                static_cast<int>(handles.liveMenus.size())};
}

}  // namespace headless

namespace platform {

using headless::internal::S;

bool Init(int, char**) { return true; }

bool ClaimDesktop() { return true; }

void Shutdown() {
  headless::internal::DestroyEverything();
  S().queue.clear();
}

void ExitProcess(int code) { throw ProgramExit{code}; }

Rect PrimaryMonitor() {
  const headless::Config& c = S().config;
  return {c.primaryX, c.primaryY, c.primaryX + c.screenWidth,
          c.primaryY + c.screenHeight};
}

// Panels only at the top and at the bottom and docks only on the left: the
// work area reaches the monitor's right edge.
Rect PrimaryWorkArea() {
  const headless::Config& c = S().config;
  const int top = c.primaryY + c.workAreaTop;
  return {c.primaryX + c.workAreaLeft, top, c.primaryX + c.screenWidth,
          top + c.workAreaHeight};
}

double TwipsPerPixelX() {
  const double given = S().config.twipsPerPixel;
  return given > 0 ? given : detail::ScaledTwipsPerPixel();
}
double TwipsPerPixelY() { return TwipsPerPixelX(); }

void GetCursorPos(int* x, int* y) {
  if (x) *x = S().cursorX;
  if (y) *y = S().cursorY;
}

DWORD GetTickCount() { return S().now; }
LocalTime GetLocalTime() { return S().config.localTime; }
std::string ExeFolder() { return S().config.exeFolder; }

}  // namespace platform
