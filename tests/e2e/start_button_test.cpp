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

}  // namespace
}  // namespace e2e::game
