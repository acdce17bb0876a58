// The player's clicks: ship placement on the left board, aiming on the
// right one, and the clicks that must change nothing.
#include <string>
#include <vector>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "shapes/shapes.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

class ClicksTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::Game);
    pmktest::TestSession()
        .LoopIteration();  // boards built, "SET3", ship instruction up
    ASSERT_EQ(pmktest::TestGame().GameState, "SET3");
  }
  // A click as the player makes it, pumped but not yet acted on by the
  // driver.
  static void Click(Side side, int position) {
    ClickCell(side, position);
    platform::DoEvents();
  }
  // Ships at the first three rows' left ends, the computer's fleet placed,
  // and the first turn asking for six bombs.
  void BeginAiming() {
    Click(Side::Player, 0);
    Click(Side::Player, 10);
    Click(Side::Player, 20);
    pmktest::TestSession().LoopIteration();  // "SET0": the computer's fleet
    pmktest::TestSession().LoopIteration();  // "MAIN"
    ASSERT_EQ(pmktest::TestGame().GameState, "BOM6");
  }
  static std::string PlayerRow(int row) {
    std::string text;
    for (int c = 0; c < 10; ++c) {
      const std::string& m = pmk::Marker(TestGame().PlayerBoard[row * 10 + c]);
      text += m.empty() ? "." : m;
    }
    return text;
  }
  static double BalloonLeft() {
    return pmk::BalloonUp()
               ? platform::WindowLeftTwips(pmk::frmL::Instance().hWnd)
               : -1;
  }
};

TEST_F(ClicksTest, AShipOfFourCellsGoesFromTheClickedCellToTheRight) {
  Click(Side::Player, 12);
  EXPECT_EQ(PlayerRow(1), "..＜○○＞....");
  const int sprites[4] = {4, 6, 7, 8};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Caption(Side::Player, 12 + k),
              pmk::Marker(pmktest::TestGame().PlayerBoard[12 + k]));
    EXPECT_EQ(SpriteOf(Cell(Side::Player, 12 + k)), sprites[k]);
  }
  EXPECT_EQ(pmktest::TestGame().GameState, "SET2");
  EXPECT_EQ(BalloonText(), "あと2隻セットしてください");
  EXPECT_EQ(BalloonLeft(), 810);
}

TEST_F(ClicksTest, AShipThatWouldLeaveTheRowIsRefused) {
  for (int p : {7, 8, 9, 17, 49}) {
    Click(Side::Player, p);
    EXPECT_EQ(pmktest::TestGame().GameState, "SET3") << p;
  }
  for (int row = 0; row < 5; ++row) EXPECT_EQ(PlayerRow(row), "..........");
  // Column 6 still fits: the ship ends in column 9.
  Click(Side::Player, 6);
  EXPECT_EQ(PlayerRow(0), "......＜○○＞");
}

TEST_F(ClicksTest, AShipOverAnyTakenCellIsRefused) {
  Click(Side::Player, 3);  // cells 3-6
  ASSERT_EQ(pmktest::TestGame().GameState, "SET2");
  for (int p : {0, 1, 2, 3, 4, 5, 6}) {
    Click(Side::Player, p);
    EXPECT_EQ(pmktest::TestGame().GameState, "SET2") << p;
    EXPECT_EQ(PlayerRow(0), "...＜○○＞...") << p;
  }
  // A refused click leaves the balloon as it was.
  EXPECT_EQ(BalloonText(), "あと2隻セットしてください");
}

TEST_F(ClicksTest, ShipsMayLieSideBySide) {
  Click(Side::Player, 0);
  Click(Side::Player, 4);
  EXPECT_EQ(PlayerRow(0), "＜○○＞＜○○＞..");
  EXPECT_EQ(pmktest::TestGame().GameState, "SET1");
  EXPECT_EQ(BalloonText(), "あと1隻セットしてください");
  Click(Side::Player, 10);  // right below: touching rows are allowed too
  EXPECT_EQ(PlayerRow(1), "＜○○＞......");
}

TEST_F(ClicksTest, TheThirdShipLeavesSet0AndNoBalloon) {
  Click(Side::Player, 0);
  Click(Side::Player, 10);
  Click(Side::Player, 20);
  EXPECT_EQ(pmktest::TestGame().GameState, "SET0");
  EXPECT_FALSE(pmk::BalloonUp());
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().PlayerBoard), 6);
}

TEST_F(ClicksTest, AFourthShipPumpedBeforeTheDriverMovesOnIsRefused) {
  Click(Side::Player, 0);
  Click(Side::Player, 10);
  // Two clicks in one pump: the second meets "SET0".
  ClickCell(Side::Player, 20);
  ClickCell(Side::Player, 30);
  platform::DoEvents();
  EXPECT_EQ(pmktest::TestGame().GameState, "SET0");
  EXPECT_EQ(PlayerRow(3), "..........");
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().PlayerBoard), 6);
}

TEST_F(ClicksTest, ClicksOnTheWrongBoardChangeNothingButTheCounters) {
  // Placement: the computer's board does not answer.
  Click(Side::Enemy, 5);
  EXPECT_EQ(pmktest::TestGame().GameState, "SET3");
  EXPECT_EQ(Caption(Side::Enemy, 5), "");
  EXPECT_EQ(SpriteOf(Cell(Side::Enemy, 5)), 0);
  EXPECT_TRUE(pmktest::TestGame().PlayerBombs.Empty());

  BeginAiming();
  // Aiming: the player's own board does not answer, but the counters are
  // rewritten from the boards on every click, before any test.
  pmktest::TestGame().PlayerBoard[1] = pmk::Cell::Hit;
  Click(Side::Player, 40);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM6");
  EXPECT_EQ(PlayerRow(4), "..........");
  EXPECT_EQ(Caption(Side::Player, 40), "");
  EXPECT_EQ(PlayerCounter(), "05");
}

TEST_F(ClicksTest, ClicksInStatesWithoutPlayerInputAreRefused) {
  BeginAiming();
  for (const char* state : {"MAIN", "FIRE", "game", "start-dlg", "end"}) {
    TestGame().GameState = StateOf(state);
    Click(Side::Enemy, 45);
    Click(Side::Player, 45);
    EXPECT_EQ(pmktest::TestGame().GameState, state);
    EXPECT_EQ(Caption(Side::Enemy, 45), "") << state;
    EXPECT_EQ(TestGame().PlayerBoard[45], pmk::Cell::Water) << state;
  }
  EXPECT_TRUE(pmktest::TestGame().PlayerBombs.Empty());
}

TEST_F(ClicksTest, AimingMarksTheCellAndCountsDown) {
  BeginAiming();
  int water = 0;
  while (pmktest::TestGame().EnemyBoard[water] != pmk::Cell::Water) ++water;
  Click(Side::Enemy, water);
  EXPECT_EQ(Caption(Side::Enemy, water), pmk::kAimedMarker);
  EXPECT_TRUE(pmktest::TestGame().EnemyAimed[water]);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[water],
            pmk::Cell::Water);  // decided only when resolved
  EXPECT_EQ(SpriteOf(Cell(Side::Enemy, water)), 3);
  EXPECT_EQ(pmktest::TestGame().PlayerBombs.Count(), 1);
  EXPECT_EQ(pmktest::TestGame().PlayerBombs.Item(1), water);
  EXPECT_EQ(pmktest::TestGame().PlayerBombCount, 1);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM5");
  EXPECT_EQ(BalloonText(), "あと5発セットしてください");
  EXPECT_EQ(BalloonLeft(), 3690);
}

TEST_F(ClicksTest, AHiddenShipCellIsAimedAtLikeWaterAndShowsNothingMore) {
  BeginAiming();
  int ship = 0;
  while (pmktest::TestGame().EnemyBoard[ship] != pmk::Cell::Middle) ++ship;
  EXPECT_EQ(SpriteOf(Cell(Side::Enemy, ship)), 0);  // hidden: water
  Click(Side::Enemy, ship);
  EXPECT_EQ(Caption(Side::Enemy, ship), pmk::kAimedMarker);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[ship], pmk::Cell::Middle);
  EXPECT_EQ(SpriteOf(Cell(Side::Enemy, ship)), 3);
  EXPECT_EQ(headless::Info(Cell(Side::Enemy, ship)).region.size(),
            pmk::CellShapes[3].Count());
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM5");
}

TEST_F(ClicksTest, ACellIsAimedAtOnceOnly) {
  BeginAiming();
  Click(Side::Enemy, 44);
  Click(Side::Enemy, 44);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM5");
  EXPECT_EQ(pmktest::TestGame().PlayerBombs.Count(), 1);
  EXPECT_EQ(pmktest::TestGame().PlayerBombCount, 1);

  // Cells hit or missed in an earlier turn are refused as well.
  for (const pmk::Cell cell : {pmk::Cell::Hit, pmk::Cell::Miss}) {
    TestGame().EnemyBoard[45] = cell;
    Click(Side::Enemy, 45);
    EXPECT_EQ(TestGame().PlayerBombs.Count(), 1) << pmk::Marker(cell);
  }
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM5");
}

// An aimed click changes the cell and the balloon's text in place: every
// click of a turn, the last one's balloon taken down included, costs at
// most 8 window operations (the cell's outline and picture, the balloon's
// lift to top-most, its size and moves where the text's width changes).
TEST_F(ClicksTest, AnAimedClickCostsAtMostEightWindowOperations) {
  BeginAiming();
  for (const int position : {40, 41, 42, 43, 44, 45}) {
    SCOPED_TRACE(position);
    headless::ClearLog();
    Click(Side::Enemy, position);
    std::string logged;
    for (const headless::LogEntry& entry : headless::Log()) {
      logged += entry.window + " " + entry.what + "; ";
    }
    EXPECT_LE(headless::Log().size(), 8u) << logged;
    EXPECT_EQ(SpriteOf(Cell(Side::Enemy, position)), 3);
  }
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM0");
  EXPECT_FALSE(pmk::BalloonUp());
}

TEST_F(ClicksTest, TheLastBombOfTheTurnLeavesBom0AndNoBalloon) {
  BeginAiming();
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Bom, 2);
  Click(Side::Enemy, 40);
  EXPECT_EQ(BalloonText(), "あと1発セットしてください");
  Click(Side::Enemy, 41);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM0");
  EXPECT_FALSE(pmk::BalloonUp());
  // A further click pumped before the driver moves on is refused.
  Click(Side::Enemy, 42);
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM0");
  EXPECT_EQ(pmktest::TestGame().PlayerBombs.Count(), 2);
}

TEST_F(ClicksTest, TheFiftiethBombOfAStageEndsTheTurnAtOnce) {
  BeginAiming();
  pmktest::TestGame().PlayerBombCount = 49;
  Click(Side::Enemy, 40);
  EXPECT_EQ(pmktest::TestGame().PlayerBombCount, 50);
  EXPECT_EQ(pmktest::TestGame().GameState,
            "BOM0");  // five bombs of the turn are dropped
  EXPECT_FALSE(pmk::BalloonUp());
  EXPECT_EQ(pmktest::TestGame().PlayerBombs.Count(), 1);
}

}  // namespace
}  // namespace pmktest
