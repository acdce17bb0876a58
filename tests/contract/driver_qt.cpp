// The contract tests' driver on the Qt backend: input sent through Qt's
// window system interface, answers from timers in the blocking calls' own
// event loops, and the screen as Qt has it (offscreen) or as the X server
// has it (xcb): its stacking order and its SHAPE regions.
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/qt/test_access.h"
#include "tests/contract/driver.h"
#include "tests/contract/x11_screen.h"

namespace contract {
namespace {

// The X server's connection, or null off X.
void* XDisplay() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

unsigned long XWindow(platform::HWND window) {
  return static_cast<unsigned long>(qtb::WidgetOf(window)->winId());
}

Qt::MouseButton ToQt(int button) {
  switch (button) {
    case platform::kRightButton:
      return Qt::RightButton;
    case platform::kMiddleButton:
      return Qt::MiddleButton;
    default:
      return Qt::LeftButton;
  }
}

void SendKey(QWidget* to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// Chooses the item of the open menu by its captions from the top, once the
// menu is up: every caption but the last opens a submenu.
void ChooseSoon(std::vector<std::string> path) {
  QTimer::singleShot(0, qApp, [path] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      ChooseSoon(path);  // not up yet
      return;
    }
    if (path.empty()) {
      menu->close();
      return;
    }
    for (QAction* action : menu->actions()) {
      if (action->text() != QString::fromStdString(path.front())) continue;
      menu->setActiveAction(action);
      if (path.size() > 1) {
        SendKey(menu, Qt::Key_Right);  // opens the submenu
        ChooseSoon({path.begin() + 1, path.end()});
      } else {
        SendKey(menu, Qt::Key_Return);
      }
      return;
    }
    ADD_FAILURE() << "no item " << path.front();
    menu->close();
  });
}

}  // namespace

bool Start() {
  static const bool started = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static char name[] = "contract_qt_test";
    static char* argv[] = {name, nullptr};
    return platform::Init(1, argv);
  }();
  return started;
}

void Settle() {
  platform::DoEvents();
  if (void* display = XDisplay()) x11::Sync(display);
}

std::string Name() {
  return "Qt (" + QGuiApplication::platformName().toStdString() + ")";
}

void Click(platform::HWND window, int x, int y) {
  QTest::mouseClick(qtb::WidgetOf(window)->windowHandle(), Qt::LeftButton, {},
                    QPoint(x, y));
  platform::DoEvents();
}

void Press(platform::HWND window, int x, int y, int button) {
  QWindow* native = qtb::WidgetOf(window)->windowHandle();
  QTest::mousePress(native, ToQt(button), {}, QPoint(x, y));
  QTest::mouseRelease(native, ToQt(button), {}, QPoint(x, y));
  platform::DoEvents();
}

void CloseBox(platform::HWND window) { qtb::WidgetOf(window)->close(); }

void WhenModal(std::function<void()> action) {
  QTimer::singleShot(0, qApp, std::move(action));
}

void ChooseInNextMenu(platform::HMENU, std::vector<std::string> path) {
  ChooseSoon(std::move(path));
}

// Only the X server keeps an order of top-level windows.
bool KnowsStacking() { return XDisplay() != nullptr; }

bool Above(platform::HWND upper, platform::HWND lower) {
  Settle();
  const int up = x11::StackIndex(XDisplay(), XWindow(upper));
  const int low = x11::StackIndex(XDisplay(), XWindow(lower));
  return up >= 0 && low >= 0 && up > low;
}

// Offscreen: the widget's mask; on X: the window's bounding shape.
bool Covers(platform::HWND window, int x, int y) {
  QWidget* widget = qtb::WidgetOf(window);
  if (!widget->rect().contains(x, y)) return false;
  if (XDisplay() == nullptr) {
    return widget->mask().isEmpty() || widget->mask().contains(QPoint(x, y));
  }
  Settle();
  return x11::ShapeCovers(XDisplay(), XWindow(window), x, y);
}

bool TellOfScreenChange() { return false; }
bool MessageQueued() { return false; }

// A window of another client's on the test's X server; offscreen there is
// nobody else.
bool OtherWindow(Other state) {
  if (XDisplay() == nullptr) return false;
  if (state == Other::Gone) {
    x11::EndScreenWindow();
    return true;
  }
  return x11::ActiveScreenWindow(state == Other::Fullscreen) != 0;
}

bool CanBeSeen(platform::HWND window) {
  Settle();
  const unsigned long id = XWindow(window);
  if (!x11::Viewable(XDisplay(), id)) return false;
  const unsigned long other = x11::ScreenWindow();
  return other == 0 ||
         x11::StackIndex(XDisplay(), id) > x11::StackIndex(XDisplay(), other);
}

// Offscreen: the widget's record; on X: the server's, over a connection
// apart from Qt's (whose own requests would go out with the question).
bool SeenOnScreen(platform::HWND window) {
  QWidget* widget = qtb::WidgetOf(window);
  if (XDisplay() == nullptr) return widget->isVisible();
  void* own = x11::OwnDisplay();
  return own != nullptr && x11::Viewable(own, XWindow(window));
}

}  // namespace contract
