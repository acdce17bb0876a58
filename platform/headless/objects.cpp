// Pictures, cursors and menus of the headless backend.
#include <algorithm>

#include "platform/headless/internal.h"

namespace headless::internal {
namespace {

using platform::CursorRec;
using platform::MenuRec;
using platform::PictureRec;

// Pictures bigger than this are refused rather than allocated.
constexpr long long kMaxPicturePixels = 1LL << 24;

// Drops every reference a window or control holds to the picture or the
// cursor, so nothing points at a freed record.
void ForgetPicture(PictureRec* picture) {
  for (WindowRec* w : S().windows) {
    if (w->picture == picture) w->picture = nullptr;
    if (w->icon == picture) w->icon = nullptr;
    for (platform::ControlRec* c : w->controls) {
      if (c->picture == picture) c->picture = nullptr;
    }
  }
}

void ForgetCursor(CursorRec* cursor) {
  for (WindowRec* w : S().windows) {
    if (w->cursor == cursor) w->cursor = nullptr;
    for (platform::ControlRec* c : w->controls) {
      if (c->cursor == cursor) c->cursor = nullptr;
    }
  }
}

// Destroys a menu and, as DestroyMenu on Windows does, its submenus; the
// items of other menus that pointed at any of them lose their submenu.
void DestroyMenuTree(MenuRec* menu) {
  if (!S().liveMenus.erase(menu)) return;  // dead, or met before in a cycle
  for (MenuRec::Item& item : menu->items) {
    if (item.submenu) DestroyMenuTree(item.submenu);
  }
  delete menu;
}

void ForgetDeadSubmenus() {
  for (MenuRec* menu : S().liveMenus) {
    for (MenuRec::Item& item : menu->items) {
      if (item.submenu && !S().liveMenus.count(item.submenu)) {
        item.submenu = nullptr;
      }
    }
  }
}

MenuRec::Item* MenuItem(platform::HMENU menu, int item) {
  MenuRec* m = LiveMenu(menu);
  if (!m || item < 0 || item >= static_cast<int>(m->items.size())) {
    return nullptr;
  }
  return &m->items[item];
}

}  // namespace

void DestroyAllMenus() {
  for (MenuRec* menu : S().liveMenus) delete menu;
  S().liveMenus.clear();
}

void DestroyAllPicturesAndCursors() {
  for (PictureRec* picture : S().livePictures) {
    ForgetPicture(picture);
    delete picture;
  }
  S().livePictures.clear();
  for (CursorRec* cursor : S().liveCursors) {
    ForgetCursor(cursor);
    delete cursor;
  }
  S().liveCursors.clear();
}

}  // namespace headless::internal

namespace headless {

std::vector<std::string> MenuCaptions(platform::HMENU menu) {
  std::vector<std::string> captions;
  if (platform::MenuRec* m = internal::LiveMenu(menu)) {
    for (const auto& item : m->items) captions.push_back(item.caption);
  }
  return captions;
}

}  // namespace headless

namespace platform {

using headless::internal::LiveCursor;
using headless::internal::LiveMenu;
using headless::internal::LivePicture;
using headless::internal::S;

// Missing pixels are transparent, extra ones are dropped; a negative size
// counts as 0, a huge one is refused.
HPICTURE CreatePicture(int width, int height,
                       const std::vector<std::uint32_t>& argb,
                       const std::string& name) {
  width = std::max(0, width);
  height = std::max(0, height);
  const long long pixels = static_cast<long long>(width) * height;
  if (pixels > headless::internal::kMaxPicturePixels) return nullptr;
  auto* p = new PictureRec{width, height, argb, name};
  p->argb.resize(static_cast<std::size_t>(pixels), 0u);
  S().livePictures.insert(p);
  return p;
}

void DestroyPicture(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  if (!p) return;
  headless::internal::ForgetPicture(p);
  S().livePictures.erase(p);
  delete p;
}

int PictureWidth(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  return p ? p->width : 0;
}
int PictureHeight(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  return p ? p->height : 0;
}
const std::string& PictureName(HPICTURE picture) {
  static const std::string kNone;
  PictureRec* p = LivePicture(picture);
  return p ? p->name : kNone;
}

HCURSOR CreateCursor(HPICTURE picture, int hotX, int hotY) {
  PictureRec* p = LivePicture(picture);
  if (!p) return nullptr;
  auto* c = new CursorRec{p->width, p->height, hotX, hotY, false};
  S().liveCursors.insert(c);
  return c;
}

HCURSOR GetStandardCursor(StandardCursor which) {
  static CursorRec arrow{16, 16, 0, 0, true};
  static CursorRec cross{16, 16, 8, 8, true};
  return which == StandardCursor::Cross ? &cross : &arrow;
}

void DestroyCursor(HCURSOR cursor) {
  CursorRec* c = LiveCursor(cursor);
  if (!c || c->standard) return;
  headless::internal::ForgetCursor(c);
  S().liveCursors.erase(c);
  delete c;
}

HMENU CreatePopupMenu() {
  auto* menu = new MenuRec;
  S().liveMenus.insert(menu);
  return menu;
}

int AppendMenuItem(HMENU menu, const std::string& caption,
                   ClickHandler onChoose) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return -1;
  m->items.push_back({caption, false, std::move(onChoose), nullptr});
  return static_cast<int>(m->items.size()) - 1;
}

void AppendMenuSeparator(HMENU menu) {
  if (MenuRec* m = LiveMenu(menu)) m->items.push_back({"-", true, {}, nullptr});
}

void AppendSubmenu(HMENU menu, const std::string& caption, HMENU submenu) {
  if (MenuRec* m = LiveMenu(menu)) {
    m->items.push_back({caption, false, {}, LiveMenu(submenu)});
  }
}

void SetMenuItemCaption(HMENU menu, int item, const std::string& caption) {
  MenuRec::Item* it = headless::internal::MenuItem(menu, item);
  if (it && !it->separator) it->caption = caption;
}

const std::string& GetMenuItemCaption(HMENU menu, int item) {
  static const std::string kNone;
  MenuRec::Item* it = headless::internal::MenuItem(menu, item);
  return it ? it->caption : kNone;
}

void DestroyMenu(HMENU menu) {
  if (!LiveMenu(menu)) return;
  headless::internal::DestroyMenuTree(menu);
  headless::internal::ForgetDeadSubmenus();
}

}  // namespace platform
