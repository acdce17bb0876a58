// A press on the warship starts a stage: the two boards of 50 shaped cells,
// the counter panel and the balloon appear along the bottom of the screen,
// and a click on the player's board places a ship; the game ends cleanly
// when its server goes.
#include <sstream>

#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

class BoardsTest : public GameTest {
 protected:
  // Starts the game, presses the warship and waits for the whole stage to
  // stand: 100 cells, the panel and the three balloon pieces. The balloon
  // comes last, once the game takes clicks on the cells.
  // `button` is pressed and, if `release`, released again.
  void StartStage(int button = kLeftButton, bool release = true) {
    StartGame();
    ASSERT_NO_FATAL_FAILURE(PressWarship(button));
    if (release) server().ButtonUp(button);
    ASSERT_NO_FATAL_FAILURE(WaitForStage());
  }

  void PressWarship(int which) {
    const auto button = WaitForPaintedStartButton();
    ASSERT_TRUE(button);
    // The warship is window x below 55; (25, 11) is inside its outline.
    ASSERT_TRUE(button->Covers(button->x + 25, button->y + 11));
    server().MoveMouse(button->x + 25, button->y + 11);
    server().ButtonDown(which);
  }

  void WaitForStage() {
    std::string missing;
    const bool up = WaitFor([&] {
      stack_ = server().MappedWindows();
      missing = Missing(stack_);
      return missing.empty() || !game().Running();
    });
    ASSERT_TRUE(up && game().Running()) << missing << "\n" << Listing();
    EXPECT_FALSE(
        WindowAt(stack_, StartButtonPlace(), kStartWidth, kStartHeight))
        << "the start button stays during the stage";
  }

  // What of the stage is not on screen yet, "" when it all is.
  static std::string Missing(const std::vector<TopWindow>& stack) {
    std::ostringstream out;
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        if (!CellWindow(stack, board, p)) {
          out << (board == Board::Player ? "player" : "computer") << " cell "
              << p << " missing; ";
        }
      }
    }
    if (!WindowAt(stack, PanelPlace(), kPanelWidth, kPanelHeight)) {
      out << "panel missing; ";
    }
    if (BalloonPieces(stack).size() != 3) {
      out << BalloonPieces(stack).size() << " balloon pieces; ";
    }
    return out.str();
  }

  static std::string Name(Board board, int position) {
    return (board == Board::Player ? "player cell " : "computer cell ") +
           std::to_string(position);
  }

  std::vector<TopWindow> stack_;
};

TEST_F(BoardsTest, CellsStandAtTheirPlacesCutToTheWaterLook) {
  // The places in pixels agree with the game's table in twips: player 0 at
  // 810, 9 at 2160, 40 at 450; computer 0 at 3690, 49 at 4680; rows 775 and
  // 167 twips above the bottom.
  ASSERT_EQ(CellPlace(Board::Player, 0).x, 54);
  ASSERT_EQ(CellPlace(Board::Player, 9).x, 144);
  ASSERT_EQ(CellPlace(Board::Player, 40).x, 30);
  ASSERT_EQ(CellPlace(Board::Computer, 0).x, 246);
  ASSERT_EQ(CellPlace(Board::Computer, 49).x, 312);
  ASSERT_EQ(CellPlace(Board::Player, 0).y, 716);
  ASSERT_EQ(CellPlace(Board::Computer, 49).y, 757);

  ASSERT_NO_FATAL_FAILURE(StartStage());
  const Mask water = OutlineMask(pmk::Look::Water, kCellSize, kCellSize);
  for (Board board : {Board::Player, Board::Computer}) {
    for (int p = 0; p < 50; ++p) {
      SCOPED_TRACE(Name(board, p));
      const auto cell = CellWindow(stack_, board, p);
      ASSERT_TRUE(cell);
      const Place want = CellPlace(board, p);
      EXPECT_NEAR(cell->x, want.x, 1);
      EXPECT_NEAR(cell->y, want.y, 1);
      EXPECT_EQ(cell->width, kCellSize);
      EXPECT_EQ(cell->height, kCellSize);
      EXPECT_TRUE(cell->overrideRedirect);
      EXPECT_EQ(cell->ShapeMask(), water) << cell->ShapeMask().Compare(water);
    }
  }
  // Every cell shows the water sprite inside its outline, once painted.
  EXPECT_EQ(WaitForCellsShowingWater(), "");
}

TEST_F(BoardsTest, PanelStandsBetweenTheBoardsCutToItsOutline) {
  ASSERT_NO_FATAL_FAILURE(StartStage());
  const auto panel = WindowAt(stack_, PanelPlace(), kPanelWidth, kPanelHeight);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->x, 144);
  EXPECT_EQ(panel->y, kBottom - kPanelHeight);
  EXPECT_EQ(panel->width, kPanelWidth);
  EXPECT_EQ(panel->height, kPanelHeight);
  const Mask outline =
      OutlineMask(pmk::Look::ControlPanel, kPanelWidth, kPanelHeight);
  EXPECT_EQ(panel->ShapeMask(), outline) << panel->ShapeMask().Compare(outline);
  // The picture shows everywhere but in the two counters' boxes (LBLL at
  // 60, 240 twips and LBLR at 855, 240, each 225 x 255), where the counts
  // are written over it.
  const std::vector<PixelRect> counters = {{4, 16, 15, 17}, {57, 16, 15, 17}};
  EXPECT_EQ(WaitForPicture(*panel, outline, pmk::ControlPanelGrid(), counters),
            "");
}

TEST_F(BoardsTest, BalloonPiecesMeetAboveThePlayersBoard) {
  ASSERT_NO_FATAL_FAILURE(StartStage());
  const auto pieces = BalloonPieces(stack_);
  ASSERT_EQ(pieces.size(), 3u) << Listing();
  const TopWindow& left = pieces[0];
  const TopWindow& centre = pieces[1];
  // Anchored one cell above the player's first cell (810, bottom - 955
  // twips), lowered by a new left piece's 150 twips.
  EXPECT_EQ(left.y, Pixels(kBottom * kTwipsPerPixel - 775 - 180 - 150));
  EXPECT_GT(centre.width, 0);
  ExpectBalloonPiecesMeet(pieces, 1);
  // The centre's two lines continue the end pieces' border rows 1 and 15
  // across the seams.
  const std::uint32_t border = pmk::BalloonEndGrid(0).At(7, 1) & 0xFFFFFF;
  for (int row : {1, 15}) {
    const int y = left.y + row;
    EXPECT_TRUE(WaitFor([&] {
      const Image line = server().Grab(centre.x, y, centre.width, 1);
      for (std::uint32_t p : line.rgb) {
        if (p != border) return false;
      }
      return true;
    })) << "the centre piece's row at screen y "
        << y << " is not the border colour all along";
  }
}

TEST_F(BoardsTest, AClickOnThePlayersFirstCellPlacesAShip) {
  ASSERT_NO_FATAL_FAILURE(StartStage());
  const auto cell = CellWindow(stack_, Board::Player, 0);
  ASSERT_TRUE(cell);
  // (6, 7) is inside the water outline.
  ASSERT_TRUE(cell->Covers(cell->x + 6, cell->y + 7));
  server().Click(cell->x + 6, cell->y + 7);
  const std::string ship =
      "bow, first middle, second middle, stern, water, water";
  std::string looks;
  EXPECT_TRUE(WaitFor([&] {
    looks = LookNames(ReadBoard(server(), Board::Player), 0, 6);
    return looks == ship;
  })) << "looks of player cells 0-5: "
      << looks;
  // Nothing else changed: the rest of the player's board and the whole of
  // the computer's still show water.
  const auto player = ReadBoard(server(), Board::Player);
  const auto computer = ReadBoard(server(), Board::Computer);
  const int water = LookOf(0);
  for (int p = 4; p < 50; ++p) {
    EXPECT_EQ(player[p], water)
        << "player cell " << p << ": " << LookNames(player, p, 1);
  }
  for (int p = 0; p < 50; ++p) {
    EXPECT_EQ(computer[p], water)
        << "computer cell " << p << ": " << LookNames(computer, p, 1);
  }
}

// A stage begins on the press, not on the release, and with the middle
// button as well as the left one.
TEST_F(BoardsTest, AMiddlePressOnTheWarshipStartsAStageBeforeTheRelease) {
  ASSERT_NO_FATAL_FAILURE(StartStage(kMiddleButton, /*release=*/false));
  server().ButtonUp(kMiddleButton);
  EXPECT_TRUE(game().Running());
}

// A right press on the panel opens the popup menu during a stage; its last
// item, "終了", tears the stage down and brings the start button back.
TEST_F(BoardsTest, EndItemFromThePanelsMenuEndsTheStage) {
  ASSERT_NO_FATAL_FAILURE(StartStage());
  const auto panel = WindowAt(stack_, PanelPlace(), kPanelWidth, kPanelHeight);
  ASSERT_TRUE(panel);
  // (36, 20) is in the emblem between the counters, inside the outline.
  ASSERT_TRUE(panel->Covers(panel->x + 36, panel->y + 20));
  ASSERT_NO_FATAL_FAILURE(ChooseLastMenuItem(panel->x + 36, panel->y + 20));

  ASSERT_TRUE(WaitForStartButton());
  std::string left;
  EXPECT_TRUE(WaitFor([&] {
    const auto stack = server().MappedWindows();
    left.clear();
    for (const TopWindow& w : stack) {
      if (!WindowAt({w}, StartButtonPlace(), kStartWidth, kStartHeight)) {
        left += "  " + w.Describe() + "\n";
      }
    }
    return left.empty();
  })) << "windows left besides the start button:\n"
      << left;
  EXPECT_TRUE(game().Running());
}

// When the X server goes (the session ends) in the middle of a stage, the
// game ends with status 1 and says why, rather than crashing on the way
// out while it tears down a hundred windows it can no longer reach.
TEST_F(BoardsTest, TheGameEndsWithStatusOneWhenTheServerGoes) {
  ASSERT_NO_FATAL_FAILURE(StartStage());
  server_.reset();
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs without its server";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "\n"
                                                   << game().Stderr();
  EXPECT_NE(game().Stderr().find("pmk: the X display went away"),
            std::string::npos)
      << game().Stderr();
}

}  // namespace
}  // namespace e2e::game
