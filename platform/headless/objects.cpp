// Pictures, cursors and menus of the headless backend: records only, and
// the captions tests read.
#include "platform/headless/internal.h"

namespace headless {

std::vector<std::string> MenuCaptions(platform::HMENU menu) {
  std::vector<std::string> captions;
  if (platform::MenuRec* m = internal::LiveMenu(menu)) {
    for (const auto& item : m->items) captions.push_back(item.caption);
  }
  return captions;
}

}  // namespace headless

// Pictures, cursors and menus are records only.
namespace platform::hooks {

void CreateNativePicture(PictureRec*) {}
void FreeNativePicture(PictureRec*) {}
bool CreateNativeCursor(CursorRec*, const PictureRec*) { return true; }
void PrepareStandardCursor(CursorRec*, StandardCursor) {}
void FreeNativeCursor(CursorRec*) {}
bool CreateNativeMenu(MenuRec*) { return true; }
void MenuItemAdded(MenuRec*, int) {}
void MenuCaptionChanged(MenuRec*, int) {}
void FreeNativeMenu(MenuRec*) {}

}  // namespace platform::hooks
