// Mouse input on the Qt backend, sent through Qt's window system interface
// as a real press would come: button codes, shift state and places in
// twips, clicks, click zones, labels that let presses through, handlers
// that destroy their own window (disabled windows: tests/contract).
#include <QLabel>
#include <QTest>
#include <QWindow>

#include "tests/qt/fixture.h"

namespace {

using platform::HWND;

class QtInputTest : public qtt::QtBackendTest {
 protected:
  // A shown window with its handlers recording into `presses`/`clicks`.
  HWND Recording(int widthPx = 12, int heightPx = 12) {
    HWND w = Popup("sfrmR", widthPx, heightPx);
    platform::MoveWindowTwips(w, qtt::TwX(100), qtt::TwY(100));
    platform::SetMouseDownHandler(
        w, [this](int button, int shift, double x, double y) {
          presses.push_back({button, shift, x, y});
        });
    platform::SetClickHandler(w, [this] { ++clicks; });
    platform::ShowWindow(w, true);
    platform::DoEvents();
    return w;
  }

  static QWindow* Native(HWND w) { return qtb::WidgetOf(w)->windowHandle(); }

  struct Press {
    int button, shift;
    double x, y;
  };
  std::vector<Press> presses;
  int clicks = 0;
};

TEST_F(QtInputTest, PressReportsButtonShiftAndPlaceInTwips) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    int code, shift;
  };
  const Case cases[] = {
      {Qt::LeftButton, Qt::NoModifier, 1, 0},
      {Qt::RightButton, Qt::ShiftModifier, 2, 1},
      {Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, 4, 6},
      {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, 1, 3},
  };
  HWND w = Recording();
  for (const Case& c : cases) {
    presses.clear();
    QTest::mousePress(Native(w), c.button, c.modifiers, QPoint(3, 7));
    QTest::mouseRelease(Native(w), c.button, c.modifiers, QPoint(3, 7));
    ASSERT_EQ(presses.size(), 1u) << c.code;
    EXPECT_EQ(presses[0].button, c.code);
    EXPECT_EQ(presses[0].shift, c.shift);
    EXPECT_DOUBLE_EQ(presses[0].x, qtt::TwX(3));
    EXPECT_DOUBLE_EQ(presses[0].y, qtt::TwY(7));
  }
  // Only the two left presses and releases were clicks.
  EXPECT_EQ(clicks, 2);
}

TEST_F(QtInputTest, ReleaseOutsideTheWindowIsNoClick) {
  HWND w = Recording();
  QTest::mousePress(Native(w), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(Native(w), Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_EQ(clicks, 0);
}

// A label swallows the mouse over its rectangle; beside it the window takes
// the press.
TEST_F(QtInputTest, PressOnALabelDoesNothing) {
  HWND w = Recording(73, 33);
  platform::CreateLabel(w, qtt::TwX(4), qtt::TwY(16), qtt::TwX(15),
                        qtt::TwY(17), "00", {"ＭＳ Ｐゴシック", 8.25},
                        0xFFFFFF);
  for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
    QTest::mouseClick(Native(w), button, {}, QPoint(8, 20));
    QTest::mouseDClick(Native(w), button, {}, QPoint(18, 32));
  }
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(clicks, 0);
  QTest::mouseClick(Native(w), Qt::RightButton, {}, QPoint(19, 20));
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].button, 2);
  EXPECT_DOUBLE_EQ(presses[0].x, qtt::TwX(19));
}

TEST_F(QtInputTest, ClickZoneTakesTheMouseOverItsRectangleOnly) {
  HWND w = Recording(80, 21);
  std::vector<Press> zonePresses;
  int zoneClicks = 0;
  // Starting off the window's left and top edges, as the start button's
  // warship zone does; clipped to the window.
  platform::HCTL zone = platform::CreateClickZone(
      w, qtt::TwX(-5), qtt::TwY(-1), qtt::TwX(60), qtt::TwY(28),
      platform::GetStandardCursor(platform::StandardCursor::Cross),
      [&](int button, int shift, double x, double y) {
        zonePresses.push_back({button, shift, x, y});
      },
      [&] { ++zoneClicks; });
  ASSERT_NE(zone, nullptr);
  // A hit test of its window, not a widget: over it the window shows the
  // zone's cursor, right of it its own.
  EXPECT_EQ(qtb::WidgetOf(zone), nullptr);
  QTest::mouseMove(Native(w), QPoint(10, 4));
  EXPECT_EQ(qtb::WidgetOf(w)->cursor().shape(), Qt::CrossCursor);
  QTest::mouseMove(Native(w), QPoint(70, 4));
  EXPECT_EQ(qtb::WidgetOf(w)->cursor().shape(), Qt::ArrowCursor);

  QTest::mousePress(Native(w), Qt::LeftButton, {}, QPoint(10, 4));
  QTest::mouseRelease(Native(w), Qt::LeftButton, {}, QPoint(10, 4));
  ASSERT_EQ(zonePresses.size(), 1u);
  // Relative to the zone, which starts 5 pixels left and 1 above.
  EXPECT_DOUBLE_EQ(zonePresses[0].x, qtt::TwX(15));
  EXPECT_DOUBLE_EQ(zonePresses[0].y, qtt::TwY(5));
  EXPECT_EQ(zoneClicks, 1);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(clicks, 0);

  // Right of the zone the window itself takes the press.
  QTest::mouseClick(Native(w), Qt::RightButton, {}, QPoint(70, 4));
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_EQ(zonePresses.size(), 1u);
}

TEST_F(QtInputTest, CustomCursorKeepsItsHotSpot) {
  HWND w = Recording();
  std::vector<std::uint32_t> hand(32 * 32, 0u);
  hand[5] = 0xFF000000u;
  platform::HPICTURE picture = platform::CreatePicture(32, 32, hand, "hand");
  platform::HCURSOR cursor = platform::CreateCursor(picture, 5, 0);
  ASSERT_NE(cursor, nullptr);
  platform::CreateClickZone(w, 0, 0, qtt::TwX(12), qtt::TwY(12), cursor, {},
                            {});
  QTest::mouseMove(Native(w), QPoint(5, 5));
  const QCursor shown = qtb::WidgetOf(w)->cursor();
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.hotSpot(), QPoint(5, 0));
  platform::SetWindowCursor(w, cursor);
  EXPECT_EQ(qtb::WidgetOf(w)->cursor().hotSpot(), QPoint(5, 0));
  platform::DestroyCursor(cursor);
  platform::DestroyPicture(picture);
}

TEST_F(QtInputTest, HandlerMayDestroyItsOwnWindow) {
  HWND below = Recording();  // at the same place, beneath
  HWND w = Recording();
  QPointer<QWidget> widget = qtb::WidgetOf(w);
  bool aliveInHandler = true;
  int clicksOnDestroyed = 0;
  platform::SetMouseDownHandler(w, [&](int, int, double, double) {
    platform::DestroyWindow(w);
    aliveInHandler = platform::IsWindow(w);
  });
  platform::SetClickHandler(w, [&] { ++clicksOnDestroyed; });
  QTest::mousePress(Native(w), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(aliveInHandler);
  EXPECT_FALSE(platform::IsWindow(w));
  // The widget stays, hidden, while Qt still delivers the press.
  ASSERT_FALSE(widget.isNull());
  EXPECT_FALSE(widget->isVisible());
  // The release lands on what is beneath: no click anywhere.
  QTest::mouseRelease(Native(below), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicksOnDestroyed, 0);
  EXPECT_EQ(clicks, 0);
  platform::DoEvents();
  EXPECT_TRUE(qtt::Released(widget));
  // And the window beneath takes the next click as usual.
  QTest::mouseClick(Native(below), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

TEST_F(QtInputTest, ClickHandlerMayDestroyItsWindowToo) {
  HWND w = Recording();
  QWindow* native = Native(w);
  QPointer<QWidget> widget = qtb::WidgetOf(w);
  platform::SetClickHandler(w, [&] {
    ++clicks;
    platform::DestroyWindow(w);
  });
  QTest::mouseClick(native, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(platform::IsWindow(w));
  platform::DoEvents();
  EXPECT_TRUE(qtt::Released(widget));
}

}  // namespace
