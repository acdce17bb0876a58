// The pictures made from the pixel grids: made once under their names,
// released together, and the properties the artwork must have.
#include "shapes/pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  // Released before the backend forgets the handles.
  void TearDown() override {
    pmk::ReleasePictures();
    headless::Reset();
  }
};

std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }
std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

TEST_F(Pictures, EachIsMadeOnceUnderItsName) {
  struct Case {
    std::string name;
    std::function<platform::HPICTURE()> make;
    int width, height;
  };
  std::vector<Case> cases;
  for (int k = 0; k <= 12; ++k)
    cases.push_back({"Pic(" + std::to_string(k) + ")",
                     [k] { return pmk::frmPic::Pic(k); }, 12, 12});
  for (int k = 0; k <= 3; ++k)
    cases.push_back({"Picture1(" + std::to_string(k) + ")",
                     [k] { return pmk::BalloonEndPicture(k); },
                     k == 0 || k == 3 ? 8 : 7, 18});
  cases.push_back({"frmStart", pmk::StartButtonPicture, 80, 21});
  cases.push_back({"frmCtrl", pmk::ControlPanelPicture, 73, 33});
  cases.push_back({"icon", pmk::IconPicture, 32, 32});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::HPICTURE picture = c.make();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(c.make(), picture);
    EXPECT_EQ(platform::PictureName(picture), c.name);
    EXPECT_EQ(platform::PictureWidth(picture), c.width);
    EXPECT_EQ(platform::PictureHeight(picture), c.height);
  }
  EXPECT_EQ(headless::Alive().pictures, static_cast<int>(cases.size()));
}

TEST_F(Pictures, ReleaseLeavesNoneBehind) {
  for (int k = 0; k <= 12; ++k) pmk::frmPic::Pic(k);
  for (int k = 0; k <= 3; ++k) pmk::BalloonEndPicture(k);
  pmk::StartButtonPicture();
  pmk::ControlPanelPicture();
  pmk::IconPicture();
  const platform::HCURSOR hand = pmk::HandCursor();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(pmk::HandCursor(), hand);
  EXPECT_EQ(headless::Alive().cursors, 1);
  EXPECT_GT(headless::Alive().pictures, 20);

  pmk::ReleasePictures();
  EXPECT_EQ(headless::Alive().pictures, 0);
  EXPECT_EQ(headless::Alive().cursors, 0);
  // Released pictures are made anew on the next use.
  const platform::HPICTURE again = pmk::frmPic::Pic(3);
  EXPECT_EQ(platform::PictureName(again), "Pic(3)");
  EXPECT_EQ(headless::Alive().pictures, 1);
}

TEST(PictureGrids, ShapedPicturesAreOpaqueEverywhere) {
  std::vector<std::pair<std::string, const pmk::PixelGrid*>> grids;
  for (int k = 0; k <= 12; ++k)
    grids.emplace_back("Pic(" + std::to_string(k) + ")", &pmk::SpriteGrid(k));
  for (int k = 0; k <= 3; ++k)
    grids.emplace_back("Picture1(" + std::to_string(k) + ")",
                       &pmk::BalloonEndGrid(k));
  grids.emplace_back("frmStart", &pmk::StartButtonGrid());
  grids.emplace_back("frmCtrl", &pmk::ControlPanelGrid());
  for (const auto& [name, grid] : grids) {
    ASSERT_EQ(grid->argb.size(),
              static_cast<std::size_t>(grid->width * grid->height))
        << name;
    for (std::uint32_t argb : grid->argb) ASSERT_EQ(Alpha(argb), 0xFFu) << name;
  }
}

// Black outline, white fill, the rest clear: no white pixel touches a
// clear one, and the hot spot is the topmost pixel of the finger.
TEST(PictureGrids, HandCursorIsAnOutlinedMonochromeHand) {
  const pmk::PixelGrid& hand = pmk::HandCursorGrid();
  ASSERT_EQ(hand.width, 32);
  ASSERT_EQ(hand.height, 32);
  auto clear = [&](int x, int y) {
    return x < 0 || y < 0 || x >= 32 || y >= 32 || Alpha(hand.At(x, y)) == 0;
  };
  int black = 0, white = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t p = hand.At(x, y);
      if (Alpha(p) == 0) continue;
      ASSERT_EQ(Alpha(p), 0xFFu) << x << "," << y;
      if (Rgb(p) == 0x000000) {
        ++black;
      } else {
        ASSERT_EQ(Rgb(p), 0xFFFFFFu) << x << "," << y;
        ++white;
        EXPECT_FALSE(clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) ||
                     clear(x, y + 1))
            << "white at " << x << "," << y << " touches the clear area";
      }
    }
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, black);
  EXPECT_EQ(pmk::kHandHotX, 5);
  EXPECT_EQ(pmk::kHandHotY, 0);
  EXPECT_FALSE(clear(5, 0));
  // The finger tip is narrow: nothing else in row 0 beside its two pixels,
  // and the fill starts right under it.
  int tip = 0;
  for (int x = 0; x < 32; ++x) tip += clear(x, 0) ? 0 : 1;
  EXPECT_LE(tip, 2);
  EXPECT_EQ(Rgb(hand.At(5, 1)), 0xFFFFFFu);
}

TEST(PictureGrids, IconUsesTheSixteenVgaColours) {
  const std::set<std::uint32_t> vga = {0x000000, 0x800000, 0x008000, 0x808000,
                                       0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  const pmk::PixelGrid& icon = pmk::IconGrid();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  int opaque = 0;
  for (std::uint32_t p : icon.argb) {
    if (Alpha(p) == 0) continue;
    ASSERT_EQ(Alpha(p), 0xFFu);
    EXPECT_TRUE(vga.count(Rgb(p))) << std::hex << Rgb(p);
    ++opaque;
  }
  EXPECT_GT(opaque, 32 * 32 / 3);
}

// The white counter digits are drawn at (60,240) and (855,240) twips,
// 225 x 255 twips each: pixels x 4-18 and 57-71, y 16-32 at 15 twips per
// pixel. Every picture pixel under them that the outline keeps must leave
// white text readable (a contrast ratio of at least 7:1).
TEST(PictureGrids, CounterBoxesAreDarkUnderTheDigits) {
  const pmk::PixelGrid& panel = pmk::ControlPanelGrid();
  auto luminance = [](std::uint32_t rgb) {
    auto channel = [](std::uint32_t v) {
      const double c = v / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) +
           0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
  };
  int checked = 0;
  for (int left : {4, 57}) {
    for (int y = 16; y <= 32; ++y) {
      for (int x = left; x < left + 15 && x < panel.width; ++x) {
        const std::uint32_t rgb = Rgb(panel.At(x, y));
        if (rgb == pmk::kControlPanelKey) continue;
        const double contrast = 1.05 / (luminance(rgb) + 0.05);
        EXPECT_GE(contrast, 7.0) << "pixel " << x << "," << y;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 2 * 15 * 12);
}

}  // namespace
