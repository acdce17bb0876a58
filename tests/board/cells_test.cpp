// The cell windows: where BuildBoards puts them, how they start, and what
// ClearBoards leaves.
#include "board/cells.h"

#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/screen.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

class CellsTest : public GameFixture {};

// Expected spot of one window, in twips. left is measured from the primary monitor's left edge,
// while aboveBottom is measured up from ScreenBottom(), so the same table serves for every monitor
// origin.
struct Place {
  const char* what;
  Side side;
  int position;  // -1: the counter panel
  double left;
  int aboveBottom;  // top = SB - aboveBottom
};

TEST_F(CellsTest, TellingCellsAndThePanelStandWhereTheBoardsSay) {
  const Place places[] = {
      {"player 0", Side::Player, 0, 810, 775},
      {"player 9", Side::Player, 9, 2160, 775},
      {"player 10", Side::Player, 10, 720, 623},
      {"player 40", Side::Player, 40, 450, 167},
      {"player 49", Side::Player, 49, 1800, 167},
      {"computer 0", Side::Enemy, 0, 3690, 775},
      {"computer 9", Side::Enemy, 9, 5040, 775},
      {"computer 40", Side::Enemy, 40, 3330, 167},
      {"computer 49", Side::Enemy, 49, 4680, 167},
      {"panel", Side::Player, -1, 2160, 495},
  };
  // On the primary monitor, wherever it stands: one monitor, then the
  // right one of two, then one lower down on the right; and right of a dock
  // along the left of its work area, all by the dock's width.
  const struct {
    int x, y, dock;
  } origins[] = {{0, 0, 0},  {1024, 0, 0},  {1280, 312, 0},
                 {0, 0, 62}, {1024, 0, 48}, {1280, 312, 1}};
  for (const auto& origin : origins) {
    SCOPED_TRACE(std::to_string(origin.x) + " + " +
                 std::to_string(origin.dock));
    headless::SetPrimaryMonitorOrigin(origin.x, origin.y);
    headless::SetWorkAreaLeft(origin.dock);
    pmk::ClearBoards();
    pmk::BuildBoards(pmktest::TestSession());
    const int bottom = pmk::ScreenBottom();
    EXPECT_EQ(bottom, (origin.y + 738) * 15);
    for (const Place& place : places) {
      const platform::HWND window = place.position < 0
                                        ? pmk::frmCtrl::Instance().hWnd
                                        : Cell(place.side, place.position);
      ASSERT_NE(window, nullptr) << place.what;
      // The backend places windows on whole pixels.
      const headless::WindowInfo info = headless::Info(window);
      EXPECT_EQ(info.left,
                origin.x + origin.dock + platform::TwipsToPixelsX(place.left))
          << place.what;
      EXPECT_EQ(info.top, platform::TwipsToPixelsY(bottom - place.aboveBottom))
          << place.what;
      if (place.position >= 0) {
        const double left = place.side == Side::Player
                                ? pmk::PlayerCellLeft(place.position)
                                : pmk::EnemyCellLeft(place.position);
        EXPECT_EQ(left, place.left) << place.what;
        EXPECT_EQ(pmk::CellTop(bottom, place.position),
                  bottom - place.aboveBottom)
            << place.what;
      }
    }
  }
}

TEST_F(CellsTest, EveryCellStartsAsWaterWithItsIndexAndAnEmptyCaption) {
  pmk::BuildBoards(pmktest::TestSession());
  ASSERT_EQ(pmk::PlayerCells.Count(), 50);
  ASSERT_EQ(pmk::EnemyCells.Count(), 50);
  for (int k = 1; k <= 50; ++k) {
    const pmk::sfrmL& left = *pmk::PlayerCells.Item(k);
    const pmk::sfrmR& right = *pmk::EnemyCells.Item(k);
    EXPECT_EQ(left.Index, k - 1);
    EXPECT_EQ(right.Index, k - 1);
    EXPECT_EQ(Caption(Side::Player, k - 1), "");
    EXPECT_EQ(Caption(Side::Enemy, k - 1), "");
    for (const platform::HWND window : {left.hWnd, right.hWnd}) {
      const headless::WindowInfo info = headless::Info(window);
      EXPECT_EQ(SpriteOf(window), 0) << k;
      EXPECT_TRUE(info.hasRegion) << k;
      EXPECT_EQ(info.region.size(), 5u) << k;  // the wave's outline
      EXPECT_EQ(info.width, 12);
      EXPECT_EQ(info.height, 12);
      EXPECT_TRUE(info.visible);
      EXPECT_TRUE(info.topmost);
      EXPECT_EQ(info.tag, k - 1);
    }
    EXPECT_EQ(headless::Info(left.hWnd).name, "sfrmL");
    EXPECT_EQ(headless::Info(right.hWnd).name, "sfrmR");
  }
  const headless::WindowInfo panel =
      headless::Info(pmk::frmCtrl::Instance().hWnd);
  EXPECT_TRUE(panel.visible);
  EXPECT_TRUE(panel.topmost);
}

TEST_F(CellsTest, TheBoardsAppearPairByPairRowByRowThenThePanel) {
  pmk::BuildBoards(pmktest::TestSession());
  std::vector<std::string> shown;
  for (const auto& entry : headless::Log()) {
    if (entry.what == "show") {
      shown.push_back(entry.window + ":" + std::to_string(entry.tag));
    }
  }
  std::vector<std::string> expected;
  for (int p = 0; p < 50; ++p) {
    expected.push_back("sfrmL:" + std::to_string(p));
    expected.push_back("sfrmR:" + std::to_string(p));
  }
  ASSERT_GE(shown.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 100),
            expected);
  EXPECT_EQ(shown[100].substr(0, 7), "frmCtrl");
}

TEST_F(CellsTest, EventsArePumpedAfterEveryPair) {
  // An action due now runs at the first pump and queues itself again, so
  // each pump records how many pairs stand by then.
  std::vector<int> pairs;
  std::function<void()> record = [&] {
    pairs.push_back(pmk::EnemyCells.Count());
    if (pairs.size() < 60) headless::At(headless::Now(), record);
  };
  headless::At(headless::Now(), record);
  pmk::BuildBoards(pmktest::TestSession());
  ASSERT_GE(pairs.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(pairs[i], i + 1);
}

TEST_F(CellsTest, ClearBoardsLeavesNothingAndTheNextBuildStartsAtIndexZero) {
  const int windowsBefore = headless::Alive().windows;
  pmk::BuildBoards(pmktest::TestSession());
  pmktest::TestGame().PlayerBoard[5] = pmk::Cell::Middle;
  pmktest::TestGame().EnemyBoard[49] = pmk::Cell::Miss;
  pmk::ClearBoards();
  EXPECT_TRUE(pmk::PlayerCells.Empty());
  EXPECT_TRUE(pmk::EnemyCells.Empty());
  EXPECT_FALSE(pmk::frmCtrl::Exists());
  // The windows go; the game's boards are the rules' to reset, as the end
  // of a game does after the teardown.
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[5], pmk::Cell::Middle);
  pmk::Step(pmktest::TestGame(), pmk::Action::EndGame);
  for (int p = 0; p < 50; ++p) {
    EXPECT_EQ(pmktest::TestGame().PlayerBoard[p], pmk::Cell::Water);
    EXPECT_EQ(pmktest::TestGame().EnemyBoard[p], pmk::Cell::Water);
  }
  EXPECT_EQ(headless::FindWindow("sfrmL"), nullptr);
  EXPECT_EQ(headless::FindWindow("sfrmR"), nullptr);
  EXPECT_EQ(headless::Alive().windows, windowsBefore);

  pmk::BuildBoards(pmktest::TestSession());
  EXPECT_EQ(pmk::PlayerCells.Item(1)->Index, 0);
  EXPECT_EQ(pmk::EnemyCells.Item(50)->Index, 49);
  EXPECT_EQ(pmk::PlayerCells.Count(), 50);
}

TEST_F(CellsTest, ClearBoardsWithoutBoardsLeavesTheGameToTheRules) {
  pmktest::TestGame().PlayerBoard[0] = pmk::Cell::Bow;
  pmktest::TestGame().EnemyBoard[10] = pmk::Cell::Hit;
  pmk::ClearBoards();
  pmk::ClearBoards();
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[0], pmk::Cell::Bow);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[10], pmk::Cell::Hit);
  pmk::Step(pmktest::TestGame(), pmk::Action::EndGame);
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[0], pmk::Cell::Water);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[10], pmk::Cell::Water);
  EXPECT_TRUE(pmk::PlayerCells.Empty());
  EXPECT_FALSE(pmk::frmCtrl::Exists());
  EXPECT_EQ(headless::Alive().windows, 0);
}

TEST_F(CellsTest, GiveLookAppliesTheShapeThenTheSprite) {
  pmk::BuildBoards(pmktest::TestSession());
  const platform::HWND cell = Cell(Side::Player, 7);
  headless::ClearLog();
  pmk::GiveLook(cell, pmk::Look::Splash1);
  const auto& log = headless::Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].what, "region");
  EXPECT_EQ(log[1].what, "picture");
  EXPECT_EQ(log[1].detail, SpriteName(11));
  EXPECT_EQ(SpriteOf(cell), 11);
}

}  // namespace
}  // namespace pmktest
