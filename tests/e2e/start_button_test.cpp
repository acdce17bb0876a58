// The start button on screen: cut to its outline and showing its picture.
#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

using StartButtonTest = GameTest;

TEST_F(StartButtonTest, IsCutToItsOutlineAndShowsItsPicture) {
  StartGame();
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button);
  const Mask outline = CellShapeMask(11, kStartWidth, kStartHeight);
  // The record covers the picture's pixels that are not its key colour;
  // the window's SHAPE region must be exactly that.
  ASSERT_EQ(outline, PictureMask(pmk::StartButtonGrid(), pmk::kStartButtonKey))
      << "the record and the picture disagree";
  EXPECT_TRUE(button->shaped);
  EXPECT_EQ(button->ShapeMask(), outline)
      << "window, record:\n"
      << button->ShapeMask().Compare(outline);
  EXPECT_EQ(WaitForPicture(*button, outline, pmk::StartButtonGrid()), "");
}

// At 144 dots per inch a pixel is 10 twips: the window takes 1200 x 315
// twips in pixels of that size (120 x 32, halves to even), while its outline
// keeps its 80 x 21 pixels. The toolkit must not scale on top of that.
TEST_F(StartButtonTest, AtAHigherDpiTheWindowGrowsAndTheOutlineKeepsItsPixels) {
  server().SetResources("Xft.dpi:\t144\n");
  StartGame();
  std::optional<TopWindow> button;
  WaitFor([&] {
    button = server().FindWindow(
        [](const TopWindow& w) { return w.x == 0 && w.shaped; });
    return button.has_value() || !game().Running();
  });
  ASSERT_TRUE(button) << Listing();
  EXPECT_EQ(button->width, 120);
  EXPECT_EQ(button->height, 32);
  EXPECT_EQ(button->y, kBottom - 32);  // 7680 - 315 twips: 736.5, to 736
  const Mask outline = CellShapeMask(11, 120, 32);
  EXPECT_EQ(button->ShapeMask(), outline)
      << button->ShapeMask().Compare(outline);
}

}  // namespace
}  // namespace e2e::game
