// The Qt backend at scale 2 (PMK_SCALE=2) on Qt's offscreen
// platform: twips per pixel, pictures painted two device pixels a picture
// pixel, scaled outlines as the widget's mask, cursors and fonts.
#include "platform/common/scale.h"

#include <QApplication>
#include <QFontInfo>
#include <QRegion>
#include <cmath>

#include "tests/qt/fixture.h"

namespace {

using platform::HWND;

// The scale is read once, when the backend starts: before any test. Qt's
// objects go before the process ends, as in the other backend tests.
class AtScaleTwo : public ::testing::Environment {
 public:
  void SetUp() override { setenv("PMK_SCALE", "2", 1); }
  void TearDown() override { platform::Shutdown(); }
};
[[maybe_unused]] auto* const kAtScaleTwo =
    ::testing::AddGlobalTestEnvironment(new AtScaleTwo);

class QtScaleTest : public qtt::QtBackendTest {};

TEST_F(QtScaleTest, PmkScaleSetsTheScaleAndTwipsPerPixel) {
  EXPECT_EQ(platform::Scale(), 2);
  EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 7.5);
  EXPECT_DOUBLE_EQ(platform::TwipsPerPixelY(), 7.5);
  HWND w = platform::CreateWindow(platform::WindowKind::Popup, "sfrmL");
  platform::SetWindowWidthTwips(w, 180);
  platform::SetWindowHeightTwips(w, 180);
  EXPECT_EQ(qtb::WidgetOf(w)->size(), QSize(24, 24));
  platform::DestroyWindow(w);
}

TEST_F(QtScaleTest, PicturesPaintEveryPixelAsATwoByTwoSquare) {
  // 3 x 2 picture pixels: distinct colours, so a smoothed or shifted copy
  // shows.
  const std::vector<std::uint32_t> argb = {0xFF102030u, 0xFF405060u,
                                           0xFF708090u, 0xFFA0B0C0u,
                                           0xFFD0E0F0u, 0xFF000000u};
  platform::HPICTURE picture = platform::CreatePicture(3, 2, argb, "p");
  EXPECT_EQ(platform::PictureWidth(picture), 3);
  EXPECT_EQ(platform::PictureHeight(picture), 2);
  HWND w = Popup("sfrmL", 8, 6);
  platform::SetWindowBackColor(w, 0xFFFFFF);
  platform::SetWindowPicture(w, picture);
  const QImage painted = qtt::Painted(w);
  ASSERT_EQ(painted.size(), QSize(8, 6));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t want =
          x < 6 && y < 4 ? argb[(y / 2) * 3 + x / 2] & 0xFFFFFFu : 0xFFFFFFu;
      EXPECT_EQ(qtt::Rgb(painted, x, y), want) << x << "," << y;
    }
  }
  platform::DestroyPicture(picture);
}

TEST_F(QtScaleTest, ScaledOutlinesBecomeTheMask) {
  const std::vector<platform::Rect> record = {{2, 0, 9, 1}, {0, 1, 12, 12}};
  const std::vector<unsigned char> bytes = qtt::Record(record);
  const platform::XFORM two{2, 0, 0, 2, 0, 0};
  HWND w = Popup("sfrmL", 24, 24);
  const platform::HRGN region = platform::ExtCreateRegion(
      &two, static_cast<platform::DWORD>(bytes.size()), bytes.data());
  ASSERT_NE(region, nullptr);
  ASSERT_NE(platform::SetWindowRgn(w, region, 1), 0);
  QRegion want;
  for (const platform::Rect& r : record) {
    want += QRect(2 * r.left, 2 * r.top, 2 * (r.right - r.left),
                  2 * (r.bottom - r.top));
  }
  EXPECT_EQ(qtb::WidgetOf(w)->mask(), want);
}

TEST_F(QtScaleTest, FontsAndTheApplicationFontAreTwiceTheirSizeAt96Dpi) {
  EXPECT_EQ(qtb::MakeFont({"ＭＳ Ｐゴシック", 8.25, false}).pixelSize(), 22);
  EXPECT_EQ(qtb::MakeFont({"ＭＳ Ｐゴシック", 9, false}).pixelSize(), 24);
  // Menus and message boxes: Qt's default font, in pixels, doubled.
  const QFont app = QApplication::font();
  ASSERT_GT(app.pixelSize(), 0);
  EXPECT_EQ(app.pixelSize() % 2, 0);
  const platform::Font font{"ＭＳ Ｐゴシック", 8.25, false};
  EXPECT_DOUBLE_EQ(std::fmod(platform::TextWidthTwips(font, "爆弾"), 7.5), 0.0);
}

TEST_F(QtScaleTest, CursorsAreScaledWithTheirHotSpot) {
  std::vector<std::uint32_t> argb(16 * 16, 0xFF000000u);
  platform::HPICTURE picture = platform::CreatePicture(16, 16, argb, "hand");
  platform::HCURSOR cursor = platform::CreateCursor(picture, 5, 1);
  ASSERT_NE(cursor, nullptr);
  HWND w = Popup();
  platform::SetWindowCursor(w, cursor);
  const QCursor q = qtb::WidgetOf(w)->cursor();
  EXPECT_EQ(q.pixmap().size(), QSize(32, 32));
  EXPECT_EQ(q.hotSpot(), QPoint(10, 2));
  platform::DestroyCursor(cursor);
  platform::DestroyPicture(picture);
}

}  // namespace
