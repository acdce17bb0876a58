// The window pool of the Qt backend: Popup widgets made with their native
// windows while the game waits for input, handed out by CreateWindow as if
// new, and taken back, reset, when their windows are destroyed.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include "tests/qt/fixture.h"

namespace {

using platform::HWND;

class QtPoolTest : public qtt::QtBackendTest {
 protected:
  // Waits as the game's main loop does until the idle work is done.
  // Returns the pool's size.
  static int FillPool() {
    qtt::Rescue rescue;
    for (int round = 0; round < 200 && qtb::IdleWorkPending(); ++round) {
      platform::WaitForEvents(platform::INFINITE);
    }
    EXPECT_FALSE(qtb::IdleWorkPending());
    return qtb::PooledWindowCount();
  }

  // A Popup of the cells' size, placed, shown and painted.
  HWND ShownCell(const std::string& name, int x, int y) {
    HWND w = Popup(name);
    platform::MoveWindowTwips(w, qtt::TwX(x), qtt::TwY(y));
    platform::ShowWindow(w, true);
    platform::DoEvents();
    return w;
  }
};

// What a window fresh from CreateWindow is, whichever way it was made.
void ExpectLikeNew(HWND w, const char* name) {
  QWidget* widget = qtb::WidgetOf(w);
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(platform::IsWindowVisible(w));
  EXPECT_EQ(widget->geometry(), QRect(0, 0, 1, 1));
  EXPECT_EQ(platform::WindowWidthTwips(w), 0.0);
  EXPECT_EQ(widget->windowTitle(), QString::fromUtf8(name));
  EXPECT_EQ(platform::GetWindowTag(w), -1);
  EXPECT_EQ(platform::GetWindowPicture(w), nullptr);
  EXPECT_TRUE(widget->mask().isEmpty());
  EXPECT_TRUE(widget->isEnabled());
  EXPECT_FALSE(widget->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(widget->testAttribute(Qt::WA_SetWindowIcon));
  EXPECT_EQ(widget->windowModality(), Qt::NonModal);
  EXPECT_TRUE(
      widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
          .isEmpty());
}

TEST_F(QtPoolTest, EndlessWaitFillsThePoolASliceAtATimeThenBlocks) {
  qtb::EmptyWindowPool();
  ASSERT_TRUE(qtb::IdleWorkPending());
  qtt::Rescue rescue;
  int last = 0;
  for (int round = 0; qtb::IdleWorkPending(); ++round) {
    ASSERT_LT(round, 200) << "the idle work never ends";
    platform::WaitForEvents(platform::INFINITE);
    const int now = qtb::PooledWindowCount();
    // A few windows per wait, so input is never held up for long.
    ASSERT_LE(now - last, 8);
    last = now;
  }
  EXPECT_FALSE(rescue.Fired());
  EXPECT_TRUE(qtb::FontsChosen());
  // Enough for a stage: 100 cells, the panel and the balloon.
  EXPECT_GE(last, 104);
  // Done: the wait blocks until an event comes, and makes nothing more.
  bool fired = false;
  QTimer::singleShot(20, qApp, [&] { fired = true; });
  platform::WaitForEvents(platform::INFINITE);
  EXPECT_TRUE(fired);
  EXPECT_EQ(qtb::PooledWindowCount(), last);
}

TEST_F(QtPoolTest, PopupFromThePoolIsLikeANewOne) {
  for (const bool pooled : {false, true}) {
    SCOPED_TRACE(pooled ? "pooled" : "new");
    if (pooled) {
      ASSERT_GT(FillPool(), 0);
    } else {
      qtb::EmptyWindowPool();
    }
    const int before = qtb::PooledWindowCount();
    HWND w = platform::CreateWindow(platform::WindowKind::Popup, "sfrmL");
    EXPECT_EQ(qtb::PooledWindowCount(), pooled ? before - 1 : 0);
    // Only a pooled one has its native window already.
    EXPECT_EQ(qtb::WidgetOf(w)->testAttribute(Qt::WA_WState_Created), pooled);
    ExpectLikeNew(w, "sfrmL");
    platform::SetWindowWidthTwips(w, qtt::TwX(12));
    platform::SetWindowHeightTwips(w, qtt::TwY(12));
    platform::ShowWindow(w, true);
    platform::DoEvents();
    const QImage image = qtt::Painted(w);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        ASSERT_EQ(qtt::Rgb(image, x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
    platform::DestroyWindow(w);
  }
}

TEST_F(QtPoolTest, DestroyedPopupComesBackResetForTheNextOne) {
  FillPool();
  HWND w = ShownCell("sfrmR", 40, 50);
  QPointer<QWidget> widget = qtb::WidgetOf(w);
  // Everything a window can carry.
  const std::vector<std::uint32_t> red(144, 0xFFFF0000u);
  platform::HPICTURE picture = platform::CreatePicture(12, 12, red, "Pic(1)");
  platform::SetWindowRgn(w, qtt::Region({{0, 0, 6, 12}}), 1);
  platform::SetWindowPicture(w, picture);
  platform::SetWindowBackColor(w, 0x0000FF);
  platform::SetWindowIcon(w, picture);
  platform::SetWindowCursor(
      w, platform::GetStandardCursor(platform::StandardCursor::Cross));
  platform::SetWindowTag(w, 17);
  platform::SetWindowCaption(w, "CAPTION");
  platform::DrawLineTwips(w, 0, 0, qtt::TwX(11), qtt::TwY(11), 0x00FF00, 2);
  platform::CreateLabel(w, 0, 0, qtt::TwX(6), qtt::TwY(6), "00", {}, 0);
  platform::CreateClickZone(w, 0, 0, qtt::TwX(12), qtt::TwY(12), nullptr, {},
                            {});
  int oldClicks = 0;
  platform::SetClickHandler(w, [&] { ++oldClicks; });
  platform::EnableWindow(w, false);
  platform::DoEvents();

  platform::DestroyWindow(w);
  EXPECT_FALSE(platform::IsWindow(w));
  platform::DoEvents();
  ASSERT_FALSE(widget.isNull());
  EXPECT_TRUE(qtb::IsPooled(widget));
  EXPECT_FALSE(widget->isVisible());

  // The next Popup takes it, with nothing of the old window left.
  HWND next = platform::CreateWindow(platform::WindowKind::Popup, "frmC");
  ASSERT_EQ(qtb::WidgetOf(next), widget.data());
  ExpectLikeNew(next, "frmC");
  platform::SetWindowWidthTwips(next, qtt::TwX(12));
  platform::SetWindowHeightTwips(next, qtt::TwY(12));
  platform::MoveWindowTwips(next, qtt::TwX(40), qtt::TwY(50));
  int newClicks = 0;
  platform::SetClickHandler(next, [&] { ++newClicks; });
  platform::ShowWindow(next, true);
  platform::DoEvents();
  const QImage image = qtt::Painted(next);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(qtt::Rgb(image, x, y), 0xFFFFFFu) << x << "," << y;
    }
  }
  QTest::mouseClick(widget->windowHandle(), Qt::LeftButton, {}, QPoint(9, 5));
  EXPECT_EQ(newClicks, 1);
  EXPECT_EQ(oldClicks, 0);
  platform::DestroyWindow(next);
  platform::DestroyPicture(picture);
}

TEST_F(QtPoolTest, DialogsNeverUseThePool) {
  const int pooled = FillPool();
  HWND dialog = Make(platform::WindowKind::Dialog, "frm_Version", 263, 75);
  QPointer<QWidget> widget = qtb::WidgetOf(dialog);
  EXPECT_NE(qobject_cast<QDialog*>(widget.data()), nullptr);
  EXPECT_EQ(qtb::PooledWindowCount(), pooled);
  platform::DestroyWindow(dialog);
  platform::DoEvents();
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(qtb::PooledWindowCount(), pooled);
}

TEST_F(QtPoolTest, ReturnedWindowsBeyondTheLimitAreFreed) {
  qtb::EmptyWindowPool();
  constexpr int kMany = 200;
  std::vector<QPointer<QWidget>> widgets;
  std::vector<HWND> windows;
  for (int i = 0; i < kMany; ++i) {
    windows.push_back(ShownCell("sfrmL", i, 0));
    widgets.emplace_back(qtb::WidgetOf(windows.back()));
  }
  for (HWND w : windows) platform::DestroyWindow(w);
  platform::DoEvents();
  int freed = 0;
  for (const QPointer<QWidget>& widget : widgets) {
    if (widget.isNull()) {
      ++freed;
    } else {
      EXPECT_TRUE(qtb::IsPooled(widget));
    }
  }
  EXPECT_GT(freed, 0);
  EXPECT_EQ(freed + qtb::PooledWindowCount(), kMany);
}

// A pooled window's native window exists before the game places it; the
// place and size still land, when shown and when changed while shown, and
// Qt's own record of the native window agrees. Moves from elsewhere pass.
TEST_F(QtPoolTest, PooledWindowTakesItsPlaceAndSizeShownOrNot) {
  for (const bool pooled : {false, true}) {
    SCOPED_TRACE(pooled ? "pooled" : "new");
    if (pooled) {
      FillPool();
    } else {
      qtb::EmptyWindowPool();
    }
    HWND w = ShownCell("sfrmL", 30, 40);
    QWidget* widget = qtb::WidgetOf(w);
    EXPECT_EQ(widget->geometry(), QRect(30, 40, 12, 12));
    EXPECT_EQ(widget->windowHandle()->geometry(), QRect(30, 40, 12, 12));
    platform::MoveWindowTwips(w, qtt::TwX(50), qtt::TwY(60));
    platform::DoEvents();
    EXPECT_EQ(widget->geometry(), QRect(50, 60, 12, 12));
    EXPECT_EQ(widget->windowHandle()->geometry(), QRect(50, 60, 12, 12));
    platform::SetWindowWidthTwips(w, qtt::TwX(20));
    platform::DoEvents();
    EXPECT_EQ(widget->geometry(), QRect(50, 60, 20, 12));
    EXPECT_EQ(widget->windowHandle()->geometry(), QRect(50, 60, 20, 12));
    EXPECT_EQ(platform::WindowLeftTwips(w), qtt::TwX(50));
    EXPECT_EQ(platform::WindowWidthTwips(w), qtt::TwX(20));
    // A move that does not come from the widget (a window manager's, say)
    // still reaches it.
    widget->windowHandle()->setPosition(70, 80);
    platform::DoEvents();
    EXPECT_EQ(widget->geometry(), QRect(70, 80, 20, 12));
  }
}

}  // namespace
