// The headless backend's records and its one state object, shared by the
// files of platform/headless and nobody else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/records.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace platform {

struct PictureRec {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  std::string name;
};

struct CursorRec {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  bool standard = false;  // owned by the backend, never destroyed
};

struct ControlRec {
  WindowRec* parent = nullptr;
  std::string kind;              // "label", "image", "button", "zone"
  int left, top, width, height;  // pixels, relative to the client area
  std::string text;
  bool isDefault = false;
  HPICTURE picture = nullptr;
  HCURSOR cursor = nullptr;
  MouseDownHandler onDown;
  ClickHandler onClick;
};

struct WindowRec {
  WindowKind kind = WindowKind::Popup;
  std::string name, caption;
  int tag = -1;
  int left = 0, top = 0, width = 0, height = 0;  // pixels
  bool visible = false, enabled = true, topmost = false;
  HRGN region = nullptr;  // owned; null: the whole rectangle
  HPICTURE picture = nullptr, icon = nullptr;
  HCURSOR cursor = nullptr;
  std::uint32_t backColor = 0xFFFFFF;
  std::vector<headless::DrawnText> texts;
  std::vector<headless::DrawnLine> lines;
  std::vector<ControlRec*> controls;  // creation order
  MouseDownHandler onDown;
  ClickHandler onClick, onClose;
};

struct MenuRec {
  struct Item {
    std::string caption;  // "-" for a separator
    bool separator = false;
    ClickHandler onChoose;
    HMENU submenu = nullptr;
  };
  std::vector<Item> items;  // an item's id is its index
};

}  // namespace platform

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

  std::vector<WindowRec*> windows;  // live, in creation order
  std::vector<WindowRec*> stack;    // live, bottom to top
  std::unordered_set<WindowRec*> liveWindows;
  std::unordered_set<platform::ControlRec*> liveControls;
  std::unordered_set<platform::PictureRec*> livePictures;
  std::unordered_set<platform::CursorRec*> liveCursors;
  std::unordered_set<platform::MenuRec*> liveMenus;
  // Destroyed windows wait here until no handler runs, so a handler's own
  // window (and its address) stays put until the handler has returned.
  std::vector<WindowRec*> graveyard;
  int handlerDepth = 0;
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

// Handle checks: the record for a live handle, null for null or dead ones.
WindowRec* LiveWindow(platform::HWND window);
platform::ControlRec* LiveControl(platform::HCTL control);
platform::PictureRec* LivePicture(platform::HPICTURE picture);
platform::CursorRec* LiveCursor(platform::HCURSOR cursor);
platform::MenuRec* LiveMenu(platform::HMENU menu);

// Appends to the log at the current tick; `window` may be null.
void AddLog(const WindowRec* window, const std::string& what,
            const std::string& detail = "");

// Puts the window at the top of its band (top-most or ordinary).
void Raise(WindowRec* window);

// Frees the graveyard when no handler is running.
void CollectDestroyed();

// Marks the time game code runs (a handler, or the dispatch of one input);
// destroyed windows are freed only when the outermost scope ends.
struct HandlerScope {
  HandlerScope() { ++S().handlerDepth; }
  ~HandlerScope() {
    --S().handlerDepth;
    CollectDestroyed();
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// Runs a handler of game code. The handler is copied first, so it survives
// its window's destruction or its own replacement while it runs.
template <typename Handler, typename... Args>
void RunHandler(Handler handler, Args&&... args) {
  if (!handler) return;
  HandlerScope scope;
  handler(std::forward<Args>(args)...);
}

// Destroys every window, menu, cursor, picture and region.
void DestroyEverything();
void DestroyAllMenus();
void DestroyAllPicturesAndCursors();

}  // namespace headless::internal
