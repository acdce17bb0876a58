// Windows on the Qt backend: placement in twips, outlines as widget masks,
// the background picture and drawings as painted, titles, SetWindowPos.
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <climits>
#include <cstring>

#include "platform/common/regions.h"
#include "tests/qt/fixture.h"

namespace {

using platform::HWND;
using qtt::PxX;
using qtt::PxY;

class ShutdownAtEnd : public ::testing::Environment {
 public:
  // Everything the tests left must go without a fault, before the
  // QApplication.
  void TearDown() override { platform::Shutdown(); }
};
[[maybe_unused]] auto* const kShutdown =
    ::testing::AddGlobalTestEnvironment(new ShutdownAtEnd);

class QtWindowTest : public qtt::QtBackendTest {};

bool Covered(const std::vector<platform::Rect>& rects, int x, int y) {
  for (const platform::Rect& r : rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

// Fails with a picture of the difference: '#' in the mask, '.' out of it.
void ExpectMask(HWND window, const std::vector<platform::Rect>& rects) {
  const QRegion mask = qtb::WidgetOf(window)->mask();
  const QSize size = qtb::WidgetOf(window)->size();
  std::string got, want;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      got += mask.contains(QPoint(x, y)) ? '#' : '.';
      want += Covered(rects, x, y) ? '#' : '.';
    }
    got += '\n';
    want += '\n';
  }
  EXPECT_EQ(got, want);
}

// A cell's outline of 5 rectangles in its 12 x 12 window.
const std::vector<platform::Rect> kCellOutline = {
    {6, 2, 9, 3}, {4, 3, 8, 4}, {9, 3, 10, 4}, {2, 4, 9, 5}, {2, 5, 11, 11}};

TEST_F(QtWindowTest, PlacedAndSizedInTwipsOnWholePixels) {
  struct Case {
    double left, top, width, height;
  };
  const Case cases[] = {
      {810, 10000, 180, 180},  // a cell near the bottom, below this screen
      {0, 0, 1200, 315},       // the start button
      {-105, 7.5, 105, 270},   // partly off screen, half a pixel down
      {2160, 5000, 1095, 495},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    HWND w = platform::CreateWindow(platform::WindowKind::Popup, "sfrmL");
    platform::SetWindowHeightTwips(w, c.height);
    platform::SetWindowWidthTwips(w, c.width);
    platform::MoveWindowTwips(w, c.left, c.top);
    platform::ShowWindow(w, true);
    platform::DoEvents();
    const QRect expected(PxX(c.left), PxY(c.top), PxX(c.width), PxY(c.height));
    EXPECT_EQ(qtb::WidgetOf(w)->geometry(), expected);
    EXPECT_EQ(qtb::WidgetOf(w)->frameGeometry(), expected);
    // Read back as whole pixels in twips.
    EXPECT_DOUBLE_EQ(platform::WindowLeftTwips(w), qtt::TwX(expected.x()));
    EXPECT_DOUBLE_EQ(platform::WindowTopTwips(w), qtt::TwY(expected.y()));
    EXPECT_DOUBLE_EQ(platform::WindowWidthTwips(w), qtt::TwX(expected.width()));
    EXPECT_DOUBLE_EQ(platform::WindowHeightTwips(w),
                     qtt::TwY(expected.height()));
    platform::DestroyWindow(w);
  }
}

// Kept on top by SetWindowPos, not by a window state (see windows.cpp).
TEST_F(QtWindowTest, PopupIsBorderlessToolWithoutActivation) {
  HWND w = Popup();
  QWidget* widget = qtb::WidgetOf(w);
  const Qt::WindowFlags flags = widget->windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
  EXPECT_TRUE(widget->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(QtWindowTest, DialogHasAFixedFrameWithCloseBoxOnly) {
  HWND w = Make(platform::WindowKind::Dialog, "frm_Version", 263, 75);
  QWidget* widget = qtb::WidgetOf(w);
  const Qt::WindowFlags flags = widget->windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(widget->minimumSize(), QSize(263, 75));
  EXPECT_EQ(widget->maximumSize(), QSize(263, 75));
  EXPECT_GE(platform::WindowOuterWidthTwips(w), platform::WindowWidthTwips(w));
  EXPECT_GE(platform::WindowOuterHeightTwips(w),
            platform::WindowHeightTwips(w));
}

TEST_F(QtWindowTest, TitleIsTheCaptionElseTheName) {
  HWND w = Popup("frmC");
  EXPECT_EQ(qtb::WidgetOf(w)->windowTitle(), QStringLiteral("frmC"));
  platform::SetWindowCaption(w, "CENTER");
  EXPECT_EQ(qtb::WidgetOf(w)->windowTitle(), QStringLiteral("CENTER"));
  platform::SetWindowCaption(w, "ﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(qtb::WidgetOf(w)->windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
}

// Outlines and the ownership of their regions are the contract's
// (tests/contract, which reads the mask offscreen and the SHAPE region on
// Xvfb); here: the outline holds while the window is shown, and Qt's empty
// mask, which means none, never stands for a region of no pixels.
TEST_F(QtWindowTest, TheMaskHoldsWhenShownAndIsNeverEmptyForARegion) {
  HWND w = Popup();
  ASSERT_NE(platform::SetWindowRgn(w, qtt::Region(kCellOutline), 1), 0);
  platform::ShowWindow(w, true);
  platform::DoEvents();
  ExpectMask(w, kCellOutline);
  ASSERT_NE(platform::SetWindowRgn(w, qtt::Region({}), 1), 0);
  EXPECT_FALSE(qtb::WidgetOf(w)->mask().isEmpty());
  ExpectMask(w, {});
  ASSERT_NE(platform::SetWindowRgn(w, nullptr, 1), 0);
  EXPECT_TRUE(qtb::WidgetOf(w)->mask().isEmpty());
}

TEST_F(QtWindowTest, PicturePaintedOneToOneOverTheBackColour) {
  HWND w = Popup();
  std::vector<std::uint32_t> argb(12 * 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      argb[y * 12 + x] = 0xFF000000u | (x * 20) << 16 | (y * 20) << 8 | 0x40;
    }
  }
  argb[6 * 12 + 3] = 0x00FF0000u;  // transparent: the back colour shows
  platform::HPICTURE picture = platform::CreatePicture(12, 12, argb, "Pic(0)");
  platform::SetWindowBackColor(w, 0x123456);
  platform::SetWindowPicture(w, picture);
  ASSERT_NE(platform::SetWindowRgn(w, qtt::Region(kCellOutline), 1), 0);
  EXPECT_EQ(platform::GetWindowPicture(w), picture);

  // Inside the outline (outside it the window is cleared to transparent,
  // which only a compositor shows: see the e2e tests under Weston).
  const QImage painted = qtt::Painted(w);
  ASSERT_EQ(painted.size(), QSize(12, 12));
  EXPECT_EQ(qtt::Rgb(painted, 3, 6), 0x123456u);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (!Covered(kCellOutline, x, y) || (x == 3 && y == 6)) continue;
      EXPECT_EQ(qtt::Rgb(painted, x, y), argb[y * 12 + x] & 0xFFFFFFu)
          << x << "," << y;
    }
  }
  // A picture destroyed under the window leaves the back colour.
  platform::DestroyPicture(picture);
  EXPECT_EQ(platform::GetWindowPicture(w), nullptr);
  EXPECT_EQ(qtt::Rgb(qtt::Painted(w), 5, 5), 0x123456u);
}

TEST_F(QtWindowTest, PictureSmallerThanItsPixelListOrLargerIsSafe) {
  // Missing pixels are transparent, extra ones dropped.
  platform::HPICTURE short_ =
      platform::CreatePicture(3, 2, {0xFF0000FFu, 0xFF00FF00u}, "short");
  ASSERT_NE(short_, nullptr);
  EXPECT_EQ(platform::PictureWidth(short_), 3);
  EXPECT_EQ(platform::PictureHeight(short_), 2);
  HWND w = Popup("frmL", 3, 2);
  platform::SetWindowBackColor(w, 0xFFFFFF);
  platform::SetWindowPicture(w, short_);
  const QImage painted = qtt::Painted(w);
  EXPECT_EQ(qtt::Rgb(painted, 0, 0), 0x0000FFu);
  EXPECT_EQ(qtt::Rgb(painted, 1, 0), 0x00FF00u);
  EXPECT_EQ(qtt::Rgb(painted, 2, 1), 0xFFFFFFu);
  platform::DestroyPicture(short_);
}

TEST_F(QtWindowTest, DefaultBackgroundsWhitePopupStyleColouredDialog) {
  HWND popup = Popup();
  EXPECT_EQ(qtt::Rgb(qtt::Painted(popup), 6, 6), 0xFFFFFFu);
  HWND dialog = Make(platform::WindowKind::Dialog, "frm_Version", 40, 20);
  const QColor window = qtb::WidgetOf(dialog)->palette().window().color();
  EXPECT_EQ(qtt::Rgb(qtt::Painted(dialog), 20, 10), window.rgb() & 0xFFFFFFu);
}

TEST_F(QtWindowTest, LinesIncludeTheirEndPointAndAreClipped) {
  HWND w = Popup("frmC", 20, 16);
  platform::SetWindowBackColor(w, 0xFFFFFF);
  // Horizontal, 2 pixels wide, from off the left edge to x = 9.
  platform::DrawLineTwips(w, qtt::TwX(-3), qtt::TwY(5), qtt::TwX(9),
                          qtt::TwY(5), 0x000000, 2);
  // Vertical, 1 pixel wide, from y = 2 to y = 40, beyond the bottom.
  platform::DrawLineTwips(w, qtt::TwX(15), qtt::TwY(2), qtt::TwX(15),
                          qtt::TwY(40), 0xFF0000, 1);
  const QImage painted = qtt::Painted(w);
  for (int x = 0; x < 20; ++x) {
    const std::uint32_t want =
        x <= 9 ? 0x000000u : (x == 15 ? 0xFF0000u : 0xFFFFFFu);
    EXPECT_EQ(qtt::Rgb(painted, x, 5), want) << x;
    EXPECT_EQ(qtt::Rgb(painted, x, 6), want) << x;
    EXPECT_EQ(qtt::Rgb(painted, x, 4), x == 15 ? 0xFF0000u : 0xFFFFFFu) << x;
  }
  EXPECT_EQ(qtt::Rgb(painted, 15, 1), 0xFFFFFFu);
  EXPECT_EQ(qtt::Rgb(painted, 15, 2), 0xFF0000u);
  EXPECT_EQ(qtt::Rgb(painted, 15, 15), 0xFF0000u);

  platform::ClearDrawing(w);
  EXPECT_EQ(qtt::Rgb(qtt::Painted(w), 5, 5), 0xFFFFFFu);
}

int CountNot(const QImage& image, std::uint32_t rgb) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += qtt::Rgb(image, x, y) != rgb;
  }
  return n;
}

TEST_F(QtWindowTest, TextDrawnAtItsTopLeftAndKeptUntilCleared) {
  const platform::Font font{"ＭＳ Ｐゴシック", 8.25, false};
  const std::string text = "船を3隻セットしてください";
  const int width = PxX(platform::TextWidthTwips(font, text));
  HWND w = Popup("frmC", width + 4, 20);
  platform::SetWindowBackColor(w, 0xFFFFFF);
  platform::DrawTextTwips(w, 0, qtt::TwY(3), text, font, 0x000000);
  const QImage painted = qtt::Painted(w);
  EXPECT_GT(CountNot(painted, 0xFFFFFF), width);
  // Nothing above the text's top.
  EXPECT_EQ(CountNot(painted.copy(0, 0, width + 4, 3), 0xFFFFFF), 0);
  // Repaints keep it.
  qtb::WidgetOf(w)->repaint();
  EXPECT_EQ(qtt::Painted(w), painted);
  platform::ClearDrawing(w);
  EXPECT_EQ(CountNot(qtt::Painted(w), 0xFFFFFF), 0);
}

TEST_F(QtWindowTest, LabelsTextAndColour) {
  HWND w = Popup("frmCtrl", 73, 33);
  platform::HCTL label = platform::CreateLabel(
      w, 60, 240, 225, 255, "00", {"ＭＳ Ｐゴシック", 8.25, false}, 0xFFFFFF);
  auto* widget = qobject_cast<QLabel*>(qtb::WidgetOf(label));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->text(), QStringLiteral("00"));
  EXPECT_EQ(widget->geometry(), QRect(PxX(60), PxY(240), PxX(225), PxY(255)));
  EXPECT_EQ(widget->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_FALSE(widget->autoFillBackground());
  platform::SetControlText(label, "06");
  EXPECT_EQ(widget->text(), QStringLiteral("06"));
  EXPECT_EQ(platform::GetControlText(label), "06");
  // The label's white text shows on the window.
  platform::SetWindowBackColor(w, 0x000000);
  EXPECT_GT(CountNot(qtt::Painted(w), 0x000000), 0);
}

TEST_F(QtWindowTest, DefaultButtonWithoutIcon) {
  HWND w = Make(platform::WindowKind::Dialog, "frm_Version", 263, 75);
  platform::HCTL ok = platform::CreateButton(
      w, 3075, 120, 795, 345, "OK", {"ＭＳ Ｐゴシック", 9, false}, true, [] {});
  platform::HCTL other = platform::CreateButton(
      w, 0, 0, 300, 300, "other", {"ＭＳ Ｐゴシック", 9, false}, false, [] {});
  auto* okButton = qobject_cast<QPushButton*>(qtb::WidgetOf(ok));
  auto* otherButton = qobject_cast<QPushButton*>(qtb::WidgetOf(other));
  ASSERT_NE(okButton, nullptr);
  ASSERT_NE(otherButton, nullptr);
  EXPECT_TRUE(okButton->isDefault());
  EXPECT_TRUE(okButton->icon().isNull());
  EXPECT_FALSE(otherButton->isDefault());
  EXPECT_FALSE(otherButton->autoDefault());
  EXPECT_EQ(okButton->text(), QStringLiteral("OK"));
}

// The record's place and size are the contract's; here: the widget's.
TEST_F(QtWindowTest, SetWindowPosTopmostShowsKeepingPlaceAndSize) {
  HWND w = Popup();
  platform::MoveWindowTwips(w, qtt::TwX(30), qtt::TwY(40));
  const unsigned flags =
      platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_SHOWWINDOW;
  ASSERT_EQ(flags, 0x43u);
  EXPECT_NE(
      platform::SetWindowPos(w, platform::HWND_TOPMOST, 0, 0, 0, 0, flags), 0);
  EXPECT_TRUE(qtb::WidgetOf(w)->isVisible());
  EXPECT_EQ(qtb::WidgetOf(w)->geometry(), QRect(30, 40, 12, 12));
}

// The handle dies at once (tests/contract); the widget goes with the next
// events.
TEST_F(QtWindowTest, DestroyedWindowsWidgetGoesAfterEvents) {
  HWND w = platform::CreateWindow(platform::WindowKind::Popup, "sfrmR");
  QPointer<QWidget> widget = qtb::WidgetOf(w);
  platform::ShowWindow(w, true);
  platform::DestroyWindow(w);
  EXPECT_EQ(qtb::WidgetOf(w), nullptr);
  ASSERT_FALSE(widget.isNull());
  EXPECT_FALSE(widget->isVisible());
  platform::DoEvents();
  EXPECT_TRUE(qtt::Released(widget));
}

}  // namespace
