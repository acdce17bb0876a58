// Pictures, cursors and menus as records; the toolkit makes and shows them
// through the hooks.
#include <algorithm>

#include "platform/common/hooks.h"
#include "platform/common/records.h"

namespace platform {
namespace detail {
namespace {

// Pictures bigger than this are refused rather than allocated.
constexpr long long kMaxPicturePixels = 1LL << 24;

CursorRec& Standard(StandardCursor which) {
  static CursorRec arrow{16, 16, 0, 0, true, nullptr};
  static CursorRec cross{16, 16, 8, 8, true, nullptr};
  return which == StandardCursor::Cross ? cross : arrow;
}

// Drops every reference a window or control holds to the picture or the
// cursor, so nothing points at a freed record; what showed the picture
// shows nothing instead.
void ForgetPicture(PictureRec* picture) {
  for (WindowRec* w : Handles().windows) {
    bool shown = false;
    if (w->picture == picture) {
      w->picture = nullptr;
      shown = true;
    }
    if (w->icon == picture) w->icon = nullptr;
    for (ControlRec* c : w->controls) {
      if (c->picture == picture) {
        c->picture = nullptr;
        shown = true;
      }
    }
    if (shown) hooks::Repaint(w);
  }
}

void ForgetCursor(CursorRec* cursor) {
  for (WindowRec* w : Handles().windows) {
    if (w->cursor == cursor) w->cursor = nullptr;
    for (ControlRec* c : w->controls) {
      if (c->cursor == cursor) c->cursor = nullptr;
    }
  }
}

// Destroys a menu and, as DestroyMenu on Windows does, its submenus.
void DestroyMenuTree(MenuRec* menu) {
  if (!Handles().liveMenus.erase(menu)) return;  // dead, or met in a cycle
  for (MenuRec::Item& item : menu->items) {
    if (item.submenu) DestroyMenuTree(item.submenu);
  }
  hooks::FreeNativeMenu(menu);
  delete menu;
}

// Items of other menus that pointed at a destroyed submenu lose it.
void ForgetDeadSubmenus() {
  for (MenuRec* menu : Handles().liveMenus) {
    for (MenuRec::Item& item : menu->items) {
      if (item.submenu && !Handles().liveMenus.count(item.submenu)) {
        item.submenu = nullptr;
      }
    }
  }
}

int Append(MenuRec* m, MenuRec::Item item) {
  m->items.push_back(std::move(item));
  const int id = static_cast<int>(m->items.size()) - 1;
  hooks::MenuItemAdded(m, id);
  return id;
}

}  // namespace

void DestroyAllMenus() {
  while (!Handles().liveMenus.empty()) {
    DestroyMenuTree(*Handles().liveMenus.begin());
  }
}

void DestroyAllPicturesAndCursors() {
  for (PictureRec* picture : Handles().livePictures) {
    ForgetPicture(picture);
    hooks::FreeNativePicture(picture);
    delete picture;
  }
  Handles().livePictures.clear();
  for (CursorRec* cursor : Handles().liveCursors) {
    ForgetCursor(cursor);
    hooks::FreeNativeCursor(cursor);
    delete cursor;
  }
  Handles().liveCursors.clear();
  for (StandardCursor which : {StandardCursor::Arrow, StandardCursor::Cross}) {
    ForgetCursor(&Standard(which));
    hooks::FreeNativeCursor(&Standard(which));
  }
}

}  // namespace detail

using detail::Handles;
using detail::LiveMenu;
using detail::LivePicture;

// Missing pixels are transparent, extra ones are dropped; a negative size
// counts as 0, a huge one is refused.
HPICTURE CreatePicture(int width, int height,
                       const std::vector<std::uint32_t>& argb,
                       const std::string& name) {
  width = std::max(0, width);
  height = std::max(0, height);
  const long long pixels = static_cast<long long>(width) * height;
  if (pixels > detail::kMaxPicturePixels) return nullptr;
  auto* p = new PictureRec{width, height, argb, name, nullptr};
  p->argb.resize(static_cast<std::size_t>(pixels), 0u);
  hooks::CreateNativePicture(p);
  Handles().livePictures.insert(p);
  return p;
}

void DestroyPicture(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  if (!p) return;
  Handles().livePictures.erase(p);
  detail::ForgetPicture(p);
  hooks::FreeNativePicture(p);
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
  auto* c = new CursorRec{p->width, p->height, hotX, hotY, false, nullptr};
  if (!hooks::CreateNativeCursor(c, p)) {
    delete c;
    return nullptr;
  }
  Handles().liveCursors.insert(c);
  return c;
}

HCURSOR GetStandardCursor(StandardCursor which) {
  CursorRec* c = &detail::Standard(which);
  hooks::PrepareStandardCursor(c, which);
  return c;
}

void DestroyCursor(HCURSOR cursor) {
  CursorRec* c = detail::LiveCursor(cursor);
  if (!c || c->standard) return;
  Handles().liveCursors.erase(c);
  detail::ForgetCursor(c);
  hooks::FreeNativeCursor(c);
  delete c;
}

HMENU CreatePopupMenu() {
  auto* menu = new MenuRec;
  if (!hooks::CreateNativeMenu(menu)) {
    delete menu;
    return nullptr;
  }
  Handles().liveMenus.insert(menu);
  return menu;
}

int AppendMenuItem(HMENU menu, const std::string& caption,
                   ClickHandler onChoose) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return -1;
  return detail::Append(m,
                        {caption, false, std::move(onChoose), nullptr, false});
}

void AppendMenuSeparator(HMENU menu) {
  if (MenuRec* m = LiveMenu(menu))
    detail::Append(m, {"-", true, {}, nullptr, false});
}

// A menu cannot be its own submenu: the item then opens nothing.
void AppendSubmenu(HMENU menu, const std::string& caption, HMENU submenu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  MenuRec* sub = LiveMenu(submenu);
  detail::Append(m, {caption, false, {}, sub != m ? sub : nullptr, true});
}

// A separator keeps its caption.
void SetMenuItemCaption(HMENU menu, int item, const std::string& caption) {
  MenuRec::Item* it = detail::MenuItem(menu, item);
  if (!it || it->separator) return;
  it->caption = caption;
  hooks::MenuCaptionChanged(LiveMenu(menu), item);
}

const std::string& GetMenuItemCaption(HMENU menu, int item) {
  static const std::string kNone;
  MenuRec::Item* it = detail::MenuItem(menu, item);
  return it ? it->caption : kNone;
}

void DestroyMenu(HMENU menu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  detail::DestroyMenuTree(m);
  detail::ForgetDeadSubmenus();
}

// The chosen item's handler runs after the menu has closed, outside the
// toolkit's menu code, so it may open a modal window or destroy menus.
void TrackPopupMenu(HMENU menu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  const hooks::MenuChoice choice = hooks::TrackMenu(m);
  if (MenuRec::Item* item = detail::MenuItem(choice.menu, choice.item)) {
    detail::RunHandler(item->onChoose);
  }
}

}  // namespace platform
