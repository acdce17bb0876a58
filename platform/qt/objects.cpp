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

#include "platform/common/scale.h"
#include "platform/qt/desktop.h"
#include "platform/qt/internal.h"

namespace qtb {
namespace {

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
  for (platform::MenuRec* menu : platform::detail::Handles().liveMenus) {
    QMenu* shown = menu->native->menu;
    if (shown->font() != font) shown->setFont(font);
  }
}

}  // namespace
}  // namespace qtb

namespace platform::hooks {

// The pixels move into the image: the record keeps none of its own.
void CreateNativePicture(PictureRec* p) {
  p->native = new NativePicture;
  if (p->width > 0 && p->height > 0) {
    // Format_ARGB32 stores each pixel as one native 32-bit 0xAARRGGBB,
    // exactly the game's encoding. The image is the picture at the game's
    // scale, so it is painted one image pixel per device pixel.
    const int s = platform::Scale();
    if (s != 1) {
      p->argb = platform::detail::ScalePixels(p->width, p->height, p->argb, s);
    }
    const int width = p->width * s, height = p->height * s;
    QImage& image = p->native->image;
    image = QImage(width, height, QImage::Format_ARGB32);
    for (int row = 0; row < height; ++row) {
      std::memcpy(image.scanLine(row),
                  p->argb.data() + static_cast<std::size_t>(row) * width,
                  static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
  }
  std::vector<std::uint32_t>().swap(p->argb);
}

void FreeNativePicture(PictureRec* p) {
  delete p->native;
  p->native = nullptr;
}

bool CreateNativeCursor(CursorRec* c, const PictureRec* p) {
  if (p->native->image.isNull() || !qtb::HaveApp()) return false;
  // The image is already scaled; the hot spot goes with it.
  const int s = platform::Scale();
  c->native = new NativeCursor{
      QCursor(QPixmap::fromImage(p->native->image), c->hotX * s, c->hotY * s)};
  return true;
}

// The standard cursors are made on first use and freed with the rest before
// the QApplication goes (Qt frees their shared data then).
void PrepareStandardCursor(CursorRec* c, StandardCursor which) {
  if (c->native) return;
  c->native = new NativeCursor{QCursor(
      which == StandardCursor::Cross ? Qt::CrossCursor : Qt::ArrowCursor)};
}

void FreeNativeCursor(CursorRec* c) {
  delete c->native;
  c->native = nullptr;
}

bool CreateNativeMenu(MenuRec* m) {
  if (!qtb::HaveApp()) return false;
  m->native = new NativeMenu{new QMenu, {}};
  return true;
}

// A submenu that is dead, or the menu itself, shows as a disabled item.
void MenuItemAdded(MenuRec* m, int id) {
  const MenuRec::Item& item = m->items[static_cast<std::size_t>(id)];
  QMenu* menu = m->native->menu;
  QAction* action = nullptr;
  if (item.separator) {
    action = menu->addSeparator();
  } else if (item.submenu) {
    QMenu* sub = item.submenu->native->menu;
    sub->setTitle(qtb::ToQString(item.caption));
    action = menu->addMenu(sub);
  } else {
    action = menu->addAction(qtb::ToQString(item.caption));
    if (item.opensMenu) action->setEnabled(false);
  }
  m->native->actions.emplace_back(action);
}

void MenuCaptionChanged(MenuRec* m, int id) {
  QAction* action = m->native->actions[static_cast<std::size_t>(id)];
  if (action) {
    action->setText(
        qtb::ToQString(m->items[static_cast<std::size_t>(id)].caption));
  }
}

// A menu that is open (its exec is on the stack) goes once it has closed.
void FreeNativeMenu(MenuRec* m) {
  QMenu* menu = m->native->menu;
  if (menu->isVisible()) {
    menu->hide();
    menu->deleteLater();
  } else {
    delete menu;
  }
  delete m->native;
  m->native = nullptr;
}

// The item behind the chosen action, in any live menu.
MenuChoice TrackMenu(MenuRec* m) {
  qtb::UseTextFont();
  const QAction* chosen = m->native->menu->exec(QCursor::pos());
  // The closed menu leaves the screen now, not at the loop's next pass.
  qtb::FlushNow();
  if (chosen == nullptr) return {};
  for (MenuRec* menu : detail::Handles().liveMenus) {
    const auto& actions = menu->native->actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
      if (actions[i] == chosen) return {menu, static_cast<int>(i)};
    }
  }
  return {};
}

}  // namespace platform::hooks

namespace platform {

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
  // Closed: off the screen now.
  qtb::FlushNow();
}

}  // namespace platform

namespace qtb {

QWidget* WidgetOf(platform::HWND window) {
  WindowRec* w = LiveWindow(window);
  return w ? Widget(w) : nullptr;
}
QWidget* WidgetOf(platform::HCTL control) {
  ControlRec* c = LiveControl(control);
  return c ? c->native->widget : nullptr;
}
QMenu* MenuOf(platform::HMENU menu) {
  platform::MenuRec* m = LiveMenu(menu);
  return m ? m->native->menu : nullptr;
}

}  // namespace qtb
