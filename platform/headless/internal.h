// The headless backend's state, shared by the files of platform/headless
// and nobody else. Windows, controls, pictures, cursors and menus are the
// common records (platform/common/records.h) with nothing native behind
// them; this backend adds the stacking order, modal windows, the virtual
// clock, scripted input and the log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/hooks.h"
#include "platform/common/records.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace headless::internal {

using platform::WindowRec;

// One scripted input. Ticks are compared by their distance from now, so the
// queue keeps working when the clock wraps.
struct Input {
  enum class Kind { Press, Click, Action, Enter };
  Kind kind;
  std::uint32_t tick;
  std::uint64_t seq;  // order of queuing, breaks ties between equal ticks
  platform::HWND window = nullptr;  // PressWindow/ClickWindow: relative point
  int x = 0, y = 0, button = 0;
  std::function<void()> action;
};

struct State {
  Config config;
  std::uint32_t now = 1000;
  std::uint64_t idleReturns = 0;
  int cursorX = 0, cursorY = 0;

  std::vector<WindowRec*> stack;       // live, bottom to top
  std::vector<WindowRec*> modalStack;  // innermost last

  std::vector<Input> queue;
  std::uint64_t nextSeq = 0;

  std::function<std::string(const MenuInfo&)> menuHook;
  std::function<void(platform::HWND)> modalHook;
  std::function<void(const std::string&, const std::string&)> messageBoxHook;

  std::vector<LogEntry> log;
  int failExtCreateRegion = 0;
  int failSetWindowRgn = 0;
  std::uint32_t lastRegionByteLength = 0;
};

State& S();

// The records' registry, handler scopes and liveness checks.
using namespace platform::detail;

// Appends to the log at the current tick; `window` may be null.
void AddLog(const WindowRec* window, const std::string& what,
            const std::string& detail = "");

// Puts the window at the top of its band (top-most or ordinary).
void Raise(WindowRec* window);

// Destroys every window, menu, cursor, picture and region.
void DestroyEverything();

// A control's kind as Info names it: "label", "image", "button", "zone".
std::string KindName(platform::ControlKind kind);

}  // namespace headless::internal
