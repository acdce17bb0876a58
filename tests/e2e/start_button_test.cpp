// The start button on screen: cut to its outline and showing its picture.
#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

using StartButtonTest = GameTest;

TEST_F(StartButtonTest, IsCutToItsOutlineAndShowsItsPicture) {
  StartGame();
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button);
  const Mask outline =
      OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight);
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

// At 144 dots per inch the game runs at scale 2 (1.5 rounds up): a pixel
// is 7.5 twips, the window takes 1200 x 315 twips as 160 x 42 pixels, and
// its outline is record 11 with every pixel doubled. The toolkit must not
// scale on top of that.
TEST_F(StartButtonTest, AtAHigherDpiTheWindowAndItsOutlineTakeTheWholeScale) {
  server().SetResources("Xft.dpi:\t144\n");
  SetView(2, kBottom);
  StartGame();
  std::optional<TopWindow> button;
  WaitFor([&] {
    button = server().FindWindow(
        [](const TopWindow& w) { return w.x == 0 && w.shaped; });
    return button.has_value() || !game().Running();
  });
  ASSERT_TRUE(button) << Listing();
  EXPECT_EQ(button->width, 160);
  EXPECT_EQ(button->height, 42);
  EXPECT_EQ(button->y, kBottom - 42);
  const Mask outline =
      OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight);
  EXPECT_EQ(outline.width(), 160);
  EXPECT_EQ(button->ShapeMask(), outline)
      << button->ShapeMask().Compare(outline);
  EXPECT_EQ(WaitForPicture(*button, outline, pmk::StartButtonGrid()), "");
}

}  // namespace
}  // namespace e2e::game
