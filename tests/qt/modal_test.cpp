// The blocking calls of the Qt backend: a modal window, the popup menu and
// the message box, each answered from inside its own event loop.
#include <QAbstractButton>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "tests/qt/fixture.h"

namespace {

using platform::HWND;

class QtModalTest : public qtt::QtBackendTest {
 protected:
  // The version window's shape: a Dialog with a default OK button that
  // destroys it, as the game's does.
  HWND VersionLike(int* okClicks) {
    HWND w = Make(platform::WindowKind::Dialog, "frm_Version", 263, 75);
    platform::CreateButton(w, 3075, 120, 795, 345, "OK",
                           {"ＭＳ Ｐゴシック", 9, false}, true, [w, okClicks] {
                             ++*okClicks;
                             platform::DestroyWindow(w);
                           });
    platform::CreateButton(w, 0, 0, 600, 345, "other",
                           {"ＭＳ Ｐゴシック", 9, false}, false, [] {});
    return w;
  }
};

void SendKey(QWidget* to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// Where the keyboard goes: the focus widget, else the active window.
QWidget* KeyboardTarget() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return QApplication::activeWindow();
}

// Runs `action` from the modal loop once `window` has the keyboard, as a
// player would press a key once the window is up. (Activation reaches Qt
// as an event of its own.) The rescue timer ends the wait on a fault.
void WhenActive(HWND window, std::function<void()> action) {
  qtt::Soon(
      [window, action] {
        if (platform::IsWindow(window) &&
            QApplication::activeWindow() != qtb::WidgetOf(window)) {
          WhenActive(window, action);
          return;
        }
        action();
      },
      5);
}

TEST_F(QtModalTest, EnterRightAfterOpeningRunsTheDefaultButton) {
  int okClicks = 0;
  HWND w = VersionLike(&okClicks);
  HWND other = Popup();
  int otherPresses = 0;
  platform::SetMouseDownHandler(
      other, [&](int, int, double, double) { ++otherPresses; });
  platform::ShowWindow(other, true);
  bool modalWhileOpen = false;
  WhenActive(w, [&] {
    modalWhileOpen = QApplication::activeModalWidget() == qtb::WidgetOf(w);
    // The other game windows take no input meanwhile.
    QTest::mouseClick(qtb::WidgetOf(other)->windowHandle(), Qt::LeftButton, {},
                      QPoint(5, 5));
    QWidget* target = KeyboardTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->window(), qtb::WidgetOf(w));
    SendKey(target, Qt::Key_Return);
  });
  qtt::Rescue rescue;
  platform::ShowModal(w);
  EXPECT_FALSE(rescue.Fired());
  EXPECT_TRUE(modalWhileOpen);
  EXPECT_EQ(otherPresses, 0);
  EXPECT_EQ(okClicks, 1);
  EXPECT_FALSE(platform::IsWindow(w));
  // Input reaches the other window again.
  QTest::mouseClick(qtb::WidgetOf(other)->windowHandle(), Qt::LeftButton, {},
                    QPoint(5, 5));
  EXPECT_EQ(otherPresses, 1);
}

// The close box and its handler are the contract's (tests/contract); here:
// the window is modal no longer once closed.
TEST_F(QtModalTest, CloseBoxEndsTheModality) {
  int okClicks = 0;
  HWND w = VersionLike(&okClicks);
  int closes = 0;
  platform::SetCloseHandler(w, [&] { ++closes; });
  qtt::Soon([&] { qtb::WidgetOf(w)->close(); });
  qtt::Rescue rescue;
  platform::ShowModal(w);
  EXPECT_FALSE(rescue.Fired());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(okClicks, 0);
  ASSERT_TRUE(platform::IsWindow(w));
  EXPECT_EQ(qtb::WidgetOf(w)->windowModality(), Qt::NonModal);
}

TEST_F(QtModalTest, EscapeClosesNothing) {
  int okClicks = 0;
  HWND w = VersionLike(&okClicks);
  bool visibleAfterEscape = false;
  qtt::Soon([&] {
    SendKey(qtb::WidgetOf(w), Qt::Key_Escape);
    visibleAfterEscape = platform::IsWindowVisible(w);
    qtb::WidgetOf(w)->close();
  });
  qtt::Rescue rescue;
  platform::ShowModal(w);
  EXPECT_FALSE(rescue.Fired());
  EXPECT_TRUE(visibleAfterEscape);
}

TEST_F(QtModalTest, OpeningTwiceWorksBothTimes) {
  for (int round = 0; round < 2; ++round) {
    int okClicks = 0;
    HWND w = VersionLike(&okClicks);
    WhenActive(w, [&] { SendKey(KeyboardTarget(), Qt::Key_Enter); });
    qtt::Rescue rescue;
    platform::ShowModal(w);
    EXPECT_FALSE(rescue.Fired());
    EXPECT_EQ(okClicks, 1) << round;
    platform::DoEvents();
  }
}

// Chooses an item of the open popup menu once it is up, by its captions
// from the top: every caption but the last opens a submenu.
void ChooseSoon(QStringList path) {
  qtt::Soon([path] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() != path.front()) continue;
      menu->setActiveAction(action);
      if (path.size() > 1) {
        SendKey(menu, Qt::Key_Right);  // opens the submenu
        ChooseSoon(path.mid(1));
      } else {
        SendKey(menu, Qt::Key_Return);
      }
      return;
    }
    ADD_FAILURE() << "no item " << path.front().toStdString();
    menu->close();
  });
}

class QtMenuTest : public qtt::QtBackendTest {
 protected:
  void SetUp() override {
    qtt::QtBackendTest::SetUp();
    root = platform::CreatePopupMenu();
    scores = platform::CreatePopupMenu();
    for (int i = 0; i < 5; ++i) {
      platform::AppendMenuItem(scores, "", [this, i] { chosen.push_back(i); });
    }
    platform::AppendSubmenu(root, "ハイスコア", scores);
    platform::AppendMenuSeparator(root);
    version = platform::AppendMenuItem(root, "バージョン情報",
                                       [this] { chosen.push_back(10); });
    platform::AppendMenuSeparator(root);
    platform::AppendMenuItem(root, "終了", [this] {
      // Runs after the menu has closed.
      menuOpenInHandler = QApplication::activePopupWidget() != nullptr;
      chosen.push_back(11);
    });
  }
  void TearDown() override {
    platform::DestroyMenu(root);
    qtt::QtBackendTest::TearDown();
  }
  platform::HMENU root = nullptr, scores = nullptr;
  int version = -1;
  std::vector<int> chosen;
  bool menuOpenInHandler = true;
};

// That the chosen item's handler has run is the contract's; here: it runs
// once the menu has closed.
TEST_F(QtMenuTest, TheChosenItemsHandlerRunsWithTheMenuClosed) {
  ChooseSoon({QString::fromUtf8("終了")});
  qtt::Rescue rescue;
  platform::TrackPopupMenu(root);
  EXPECT_FALSE(rescue.Fired());
  EXPECT_EQ(chosen, std::vector<int>{11});
  EXPECT_FALSE(menuOpenInHandler);
}

TEST_F(QtMenuTest, CaptionsAndSeparatorsAsAppended) {
  QMenu* menu = qtb::MenuOf(root);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->menu(), qtb::MenuOf(scores));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QString::fromUtf8("バージョン情報"));
  EXPECT_EQ(platform::GetMenuItemCaption(root, version), "バージョン情報");
  EXPECT_TRUE(actions[3]->isSeparator());
  platform::SetMenuItemCaption(root, version, "x");
  EXPECT_EQ(actions[2]->text(), QStringLiteral("x"));
}

// The faces that draw a text in a font, one per run of glyphs.
QStringList FacesOf(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    faces.append(run.rawFont().familyName() + QLatin1Char('/') +
                 QString::number(run.rawFont().pixelSize()));
  }
  return faces;
}

// A high-score caption mixes Japanese, Latin digits and full-width signs;
// the open menus draw all of it in one face at one size.
TEST_F(QtMenuTest, EachCaptionIsDrawnInOneFace) {
  const std::string caption = "１位：2004年07月09日 21:03:45  スコア:120";
  platform::SetMenuItemCaption(scores, 0, caption);
  QStringList rootFaces, scoreFaces;
  qtt::Soon([&] {
    rootFaces = FacesOf(qtb::MenuOf(root)->font(),
                        QString::fromUtf8("バージョン情報 1.0"));
    scoreFaces =
        FacesOf(qtb::MenuOf(scores)->font(), QString::fromUtf8(caption));
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  qtt::Rescue rescue;
  platform::TrackPopupMenu(root);
  EXPECT_FALSE(rescue.Fired());
  for (const QStringList& faces : {rootFaces, scoreFaces}) {
    ASSERT_FALSE(faces.isEmpty());
    EXPECT_EQ(faces.count(faces.front()), faces.size())
        << faces.join(QStringLiteral(", ")).toStdString();
  }
  if (qtb::ChosenFonts().gothic.isEmpty()) return;  // Qt's fallback then
  EXPECT_TRUE(scoreFaces.front().startsWith(qtb::ChosenFonts().gothic,
                                            Qt::CaseInsensitive))
      << scoreFaces.front().toStdString();
}

// A message box draws its text in that face too.
TEST_F(QtModalTest, MessageBoxTextInOneFace) {
  QStringList faces;
  qtt::Soon([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    faces = FacesOf(box->font(), box->text());
    box->button(QMessageBox::Ok)->click();
  });
  qtt::Rescue rescue;
  platform::MessageBox("味方全滅 score=120", "PMK");
  EXPECT_FALSE(rescue.Fired());
  ASSERT_FALSE(faces.isEmpty());
  EXPECT_EQ(faces.count(faces.front()), faces.size())
      << faces.join(QStringLiteral(", ")).toStdString();
}

TEST_F(QtMenuTest, DestroyingTheRootDestroysItsSubmenus) {
  QPointer<QMenu> sub = qtb::MenuOf(scores);
  platform::DestroyMenu(root);
  EXPECT_EQ(qtb::MenuOf(root), nullptr);
  EXPECT_EQ(qtb::MenuOf(scores), nullptr);
  EXPECT_TRUE(sub.isNull());
  root = nullptr;
  platform::TrackPopupMenu(nullptr);  // ignored
}

TEST_F(QtModalTest, MessageBoxPlainOkOnlyWithLineBreaks) {
  QString text, title;
  int buttons = -1;
  bool okHasIcon = true;
  QMessageBox::Icon icon = QMessageBox::Information;
  qtt::Soon([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    okHasIcon = !ok->icon().isNull();
    ok->click();
  });
  qtt::Rescue rescue;
  platform::MessageBox("あなたの成績は\r\n1位です", "PMK");
  EXPECT_FALSE(rescue.Fired());
  EXPECT_EQ(text, QString::fromUtf8("あなたの成績は\n1位です"));
  EXPECT_EQ(title, QStringLiteral("PMK"));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons, 1);
  EXPECT_FALSE(okHasIcon);
}

}  // namespace
