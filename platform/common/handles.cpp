// The handle registry: liveness checks, handler scopes, the graveyard of
// destroyed windows, hit tests on the records, and the end of everything.
#include <vector>

#include "platform/common/hooks.h"
#include "platform/common/records.h"

namespace platform::detail {
namespace {

// Compares the pointer with the set's entries and never reads through it, so a handle whose record
// has been deleted can still be asked about.
template <typename Rec>
Rec* Live(const std::unordered_set<Rec*>& live, Rec* rec) {
  return rec != nullptr && live.count(rec) != 0 ? rec : nullptr;
}

}  // namespace

Registry& Handles() {
  static Registry registry;
  return registry;
}

WindowRec* LiveWindow(HWND window) {
  return Live(Handles().liveWindows, window);
}
ControlRec* LiveControl(HCTL control) {
  return Live(Handles().liveControls, control);
}
PictureRec* LivePicture(HPICTURE picture) {
  return Live(Handles().livePictures, picture);
}
CursorRec* LiveCursor(HCURSOR cursor) {
  if (cursor != nullptr && cursor->standard) return cursor;
  return Live(Handles().liveCursors, cursor);
}
MenuRec* LiveMenu(HMENU menu) { return Live(Handles().liveMenus, menu); }

MenuRec::Item* MenuItem(HMENU menu, int item) {
  MenuRec* m = LiveMenu(menu);
  // The negative test comes first. The pointer returned points into the items vector, so it holds
  // only until that vector grows or shrinks.
  if (!m || item < 0 || item >= static_cast<int>(m->items.size())) {
    return nullptr;
  }
  return &m->items[static_cast<std::size_t>(item)];
}

HandlerScope::~HandlerScope() {
  // Lowered before the hook runs, so that when the outermost scope ends the hook already sees
  // depth 0.
  --Handles().handlerDepth;
  hooks::HandlersReturned();
}

void CollectDestroyed() {
  // A handler still running may be using a destroyed window's record, so nothing is freed until
  // the depth is back to 0.
  if (Handles().handlerDepth > 0) return;
  std::vector<WindowRec*> dead;
  // Emptying the shared list first keeps the loop steady even if the hook adds to the graveyard.
  dead.swap(Handles().graveyard);
  for (WindowRec* window : dead) {
    hooks::FreeNativeWindow(window);
    for (ControlRec* control : window->controls) delete control;
    delete window;
  }
}

bool InOutline(const WindowRec* w, long long x, long long y) {
  // The right and bottom edges lie outside: a width of 100 covers x from 0 to 99.
  if (x < 0 || y < 0 || x >= w->width || y >= w->height) return false;
  if (!w->region) return true;
  for (const Rect& r : w->region->rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

bool InControl(const ControlRec* c, long long x, long long y) {
  // Subtracting from the long long x avoids the int overflow that left + width could cause.
  return x >= c->left && y >= c->top && x - c->left < c->width &&
         y - c->top < c->height;
}

void DestroyAllMenus();
void DestroyAllPicturesAndCursors();

void DestroyEverything() {
  // Copy: DestroyWindow edits the list.
  const std::vector<WindowRec*> windows = Handles().windows;
  // Windows go first, since their records point to regions and their controls to pictures and
  // cursors.
  for (WindowRec* window : windows) platform::DestroyWindow(window);
  DestroyAllMenus();
  DestroyAllPicturesAndCursors();
  ReleaseAllRegions();
}

}  // namespace platform::detail
