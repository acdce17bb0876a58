// Pictures, cursors, popup menus and message boxes of the Qt backend.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/qt/desktop.h"
#include "platform/qt/internal.h"

namespace qtb {
namespace {

using platform::CursorRec;
using platform::MenuRec;
using platform::PictureRec;

// Pictures bigger than this are refused rather than allocated.
constexpr long long kMaxPicturePixels = 1LL << 24;

// The standard cursors, made on first use and freed with the rest before
// the QApplication goes (Qt frees their shared data then).
CursorRec* g_arrow = nullptr;
CursorRec* g_cross = nullptr;

// Destroys a menu and, as DestroyMenu on Windows does, its submenus.
void DestroyMenuTree(MenuRec* menu) {
  if (!S().liveMenus.erase(menu)) return;  // dead, or met before in a cycle
  for (MenuRec::Item& item : menu->items) {
    if (item.submenu) DestroyMenuTree(item.submenu);
  }
  // A menu that is open (its exec is on the stack) goes once it has closed.
  if (menu->menu->isVisible()) {
    menu->menu->hide();
    menu->menu->deleteLater();
  } else {
    delete menu->menu;
  }
  delete menu;
}

// Items of other menus that pointed at a destroyed submenu lose it.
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

// The handler of the item behind a chosen action, in any live menu.
platform::ClickHandler HandlerOf(const QAction* chosen) {
  if (chosen == nullptr) return nullptr;
  for (MenuRec* menu : S().liveMenus) {
    for (const MenuRec::Item& item : menu->items) {
      if (item.action == chosen) return item.onChoose;
    }
  }
  return nullptr;
}

// Message texts come with CR LF line ends; a line break each.
QString MessageText(const std::string& text) {
  QString s = ToQString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Menus and message boxes write their texts in the game's Japanese face.
// Qt's default face has no Japanese, and Qt fills a run of Japanese script,
// with the digits and signs next to it, from a fallback face: "スコア:120"
// would show other digits than the date before it. The Japanese face covers
// every character of a caption, so one face draws it all.
QFont TextFont() { return MakeFont({"ＭＳ Ｐゴシック", 9.0, false}); }

// Set when a menu is opened rather than when it is made: the faces are
// chosen with the first font (EnsureFonts), after start-up. Every live menu
// takes it, so the submenus of the one opened have it too.
void UseTextFont() {
  const QFont font = TextFont();
  for (MenuRec* menu : S().liveMenus) {
    if (menu->menu->font() != font) menu->menu->setFont(font);
  }
}

}  // namespace

void ForgetPicture(PictureRec* picture) {
  for (WindowRec* w : S().windows) {
    if (w->picture == picture) {
      w->picture = nullptr;
      w->widget->update();
    }
    if (w->icon == picture) w->icon = nullptr;
  }
}

void ForgetCursor(CursorRec* cursor) {
  for (WindowRec* w : S().windows) {
    if (w->cursor == cursor) w->cursor = nullptr;
  }
}

void DestroyAllMenus() {
  while (!S().liveMenus.empty()) DestroyMenuTree(*S().liveMenus.begin());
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
  for (CursorRec** standard : {&g_arrow, &g_cross}) {
    if (*standard) ForgetCursor(*standard);
    delete std::exchange(*standard, nullptr);
  }
}

}  // namespace qtb

namespace platform {

using qtb::LiveMenu;
using qtb::LivePicture;
using qtb::S;

// Missing pixels are transparent, extra ones are dropped; a negative size
// counts as 0, a huge one is refused.
HPICTURE CreatePicture(int width, int height,
                       const std::vector<std::uint32_t>& argb,
                       const std::string& name) {
  width = std::max(0, width);
  height = std::max(0, height);
  const long long pixels = static_cast<long long>(width) * height;
  if (pixels > qtb::kMaxPicturePixels) return nullptr;
  auto* p = new PictureRec;
  p->name = name;
  if (pixels > 0) {
    // Format_ARGB32 stores each pixel as one native 32-bit 0xAARRGGBB,
    // exactly the game's encoding.
    p->image = QImage(width, height, QImage::Format_ARGB32);
    p->image.fill(0u);
    const std::size_t given =
        std::min(argb.size(), static_cast<std::size_t>(pixels));
    for (std::size_t row = 0; row * width < given; ++row) {
      const std::size_t count =
          std::min<std::size_t>(width, given - row * width);
      std::memcpy(p->image.scanLine(static_cast<int>(row)),
                  argb.data() + row * width, count * sizeof(std::uint32_t));
    }
  }
  S().livePictures.insert(p);
  return p;
}

void DestroyPicture(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  if (!p) return;
  qtb::ForgetPicture(p);
  S().livePictures.erase(p);
  delete p;
}

int PictureWidth(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  return p ? p->image.width() : 0;
}
int PictureHeight(HPICTURE picture) {
  PictureRec* p = LivePicture(picture);
  return p ? p->image.height() : 0;
}
const std::string& PictureName(HPICTURE picture) {
  static const std::string kNone;
  PictureRec* p = LivePicture(picture);
  return p ? p->name : kNone;
}

HCURSOR CreateCursor(HPICTURE picture, int hotX, int hotY) {
  PictureRec* p = LivePicture(picture);
  if (!p || p->image.isNull() || !qtb::HaveApp()) return nullptr;
  auto* c =
      new CursorRec{QCursor(QPixmap::fromImage(p->image), hotX, hotY), false};
  S().liveCursors.insert(c);
  return c;
}

HCURSOR GetStandardCursor(StandardCursor which) {
  CursorRec*& slot =
      which == StandardCursor::Cross ? qtb::g_cross : qtb::g_arrow;
  if (slot == nullptr) {
    slot =
        new CursorRec{QCursor(which == StandardCursor::Cross ? Qt::CrossCursor
                                                             : Qt::ArrowCursor),
                      true};
  }
  return slot;
}

void DestroyCursor(HCURSOR cursor) {
  CursorRec* c = qtb::LiveCursor(cursor);
  if (!c || c->standard) return;
  qtb::ForgetCursor(c);
  S().liveCursors.erase(c);
  delete c;
}

HMENU CreatePopupMenu() {
  if (!qtb::HaveApp()) return nullptr;
  auto* menu = new MenuRec;
  menu->menu = new QMenu;
  S().liveMenus.insert(menu);
  return menu;
}

int AppendMenuItem(HMENU menu, const std::string& caption,
                   ClickHandler onChoose) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return -1;
  QAction* action = m->menu->addAction(qtb::ToQString(caption));
  m->items.push_back({caption, false, action, std::move(onChoose), nullptr});
  return static_cast<int>(m->items.size()) - 1;
}

void AppendMenuSeparator(HMENU menu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  QAction* action = m->menu->addSeparator();
  m->items.push_back({"-", true, action, {}, nullptr});
}

void AppendSubmenu(HMENU menu, const std::string& caption, HMENU submenu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  MenuRec* sub = LiveMenu(submenu);
  QAction* action = nullptr;
  if (sub && sub != m) {
    sub->menu->setTitle(qtb::ToQString(caption));
    action = m->menu->addMenu(sub->menu);
  } else {
    action = m->menu->addAction(qtb::ToQString(caption));
    action->setEnabled(false);
    sub = nullptr;
  }
  m->items.push_back({caption, false, action, {}, sub});
}

void SetMenuItemCaption(HMENU menu, int item, const std::string& caption) {
  MenuRec::Item* it = qtb::MenuItem(menu, item);
  if (!it || it->separator) return;
  it->caption = caption;
  if (it->action) it->action->setText(qtb::ToQString(caption));
}

const std::string& GetMenuItemCaption(HMENU menu, int item) {
  static const std::string kNone;
  MenuRec::Item* it = qtb::MenuItem(menu, item);
  return it ? it->caption : kNone;
}

void DestroyMenu(HMENU menu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  qtb::DestroyMenuTree(m);
  qtb::ForgetDeadSubmenus();
}

// The chosen item's handler runs after the menu has closed, outside Qt's
// menu code, so it may open a modal window or destroy menus.
void TrackPopupMenu(HMENU menu) {
  MenuRec* m = LiveMenu(menu);
  if (!m) return;
  QMenu* shown = m->menu;
  qtb::UseTextFont();
  QAction* chosen = shown->exec(QCursor::pos());
  qtb::RunHandler(qtb::HandlerOf(chosen));
}

void MessageBox(const std::string& text, const std::string& title) {
  if (!qtb::HaveApp()) return;
  QMessageBox box(QMessageBox::NoIcon, qtb::ToQString(title),
                  qtb::MessageText(text), QMessageBox::Ok);
  // As the version window: a caption and a close box, nothing to minimise
  // or maximise, out of the taskbar.
  box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                     Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  qtb::desktop::PrepareDialog(&box);
  box.setTextFormat(Qt::PlainText);
  box.setFont(qtb::TextFont());
  // The style may decorate standard buttons with an icon; this one has none.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
  box.exec();
}

}  // namespace platform

namespace qtb {

QWidget* WidgetOf(platform::HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? w->widget : nullptr;
}
QWidget* WidgetOf(platform::HCTL control) {
  ControlRec* c = LiveControl(control);
  return c ? c->widget : nullptr;
}
QMenu* MenuOf(platform::HMENU menu) {
  platform::MenuRec* m = LiveMenu(menu);
  return m ? m->menu : nullptr;
}

}  // namespace qtb
