// The main loop's state table: each state's action, the state it leaves,
// the states that only wait, and the start and end of the program.
#include <string>
#include <vector>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "core/screen.h"
#include "game/session.h"
#include "shapes/shapes.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

class DriverTest : public GameFixture {
 protected:
  // A stage as the "game" action begins it: boards built, "SET3".
  void BeginStage() {
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::Game);
    pmktest::TestSession().LoopIteration();
    ASSERT_EQ(pmktest::TestGame().GameState, "SET3");
  }
  // Ships placed by clicks that are only pumped, so the driver has not yet
  // acted on the "SET0" that the last one writes.
  void PlaceShipsPumpOnly(const std::vector<int>& bows) {
    for (int bow : bows) {
      ClickCell(Side::Player, bow);
      platform::DoEvents();
    }
  }
  // A stage in its first turn: ships at rows 0-2, the computer's fleet
  // placed, "MAIN" about to run.
  void BeginFirstTurn() {
    BeginStage();
    PlaceShipsPumpOnly({0, 10, 20});
    pmktest::TestSession().LoopIteration();
    ASSERT_EQ(pmktest::TestGame().GameState, "MAIN");
  }
  double BalloonLeft() {
    return pmk::BalloonUp()
               ? platform::WindowLeftTwips(pmk::frmL::Instance().hWnd)
               : -1;
  }
  // A right press on the counter panel, answered with the menu's "終了".
  void ChooseEndFromThePanelMenu(std::uint32_t tick = headless::kNow) {
    headless::OnMenu([](const headless::MenuInfo&) { return "終了"; });
    const platform::HWND panel = pmk::frmCtrl::Instance().hWnd;
    int x = 0;
    int y = 0;
    ASSERT_TRUE(PanelEmblemPixel(&x, &y));
    headless::PressWindow(panel, x, y, platform::kRightButton, tick);
  }
};

TEST_F(DriverTest, StartUpSetsTheStartingValuesAndFillsTheTables) {
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Fire);
  pmktest::TestGame().Score = 17;
  pmktest::TestGame().Stage = 4;
  pmk::CellShapes[0] = {};
  pmktest::TestSession().StartUp();
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_EQ(pmktest::TestGame().Score, 0);
  EXPECT_EQ(pmktest::TestGame().Stage, 1);
  EXPECT_EQ(pmk::CellShapes[0].Count(), 5u);
  EXPECT_GT(pmk::BalloonShapes[0].Count(), 0u);
  EXPECT_TRUE(pmk::frmMenu::Exists());  // the high-score captions live there
}

TEST_F(DriverTest, TheFirstPassShowsTheStartButtonInTheBottomLeftCorner) {
  pmktest::TestSession().StartUp();
  pmktest::TestSession().LoopIteration();
  ASSERT_TRUE(pmk::frmStart::Exists());
  const platform::HWND button = pmk::frmStart::Instance().hWnd;
  EXPECT_TRUE(platform::IsWindowVisible(button));
  EXPECT_EQ(platform::WindowLeftTwips(button), 0);
  EXPECT_EQ(
      platform::WindowTopTwips(button) + platform::WindowHeightTwips(button),
      pmk::ScreenBottom());
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");

  // The button follows the usable screen height on the next pass.
  headless::SetWorkAreaHeight(700);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(
      platform::WindowTopTwips(button) + platform::WindowHeightTwips(button),
      10500);
  EXPECT_EQ(platform::WindowLeftTwips(button), 0);

  // And the primary monitor: another one, on the right and lower down.
  headless::SetPrimaryMonitorOrigin(1024, 68);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(
      platform::WindowTopTwips(button) + platform::WindowHeightTwips(button),
      (68 + 700) * 15);
  EXPECT_EQ(platform::WindowLeftTwips(button), 1024 * 15);

  // And a dock along the left of its work area: the button stands at the
  // dock's edge.
  headless::SetWorkAreaLeft(62);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(platform::WindowLeftTwips(button), (1024 + 62) * 15);
  EXPECT_EQ(
      platform::WindowTopTwips(button) + platform::WindowHeightTwips(button),
      (68 + 700) * 15);
}

TEST_F(DriverTest, StatesWithoutAnActionOnlyPumpAndWait) {
  for (const char* state : {"SET3", "SET2", "SET1", "BOM6", "BOM3", "BOM1"}) {
    TestGame().GameState = StateOf(state);
    const auto windowsBefore = headless::Alive().windows;
    const auto logBefore = headless::Log().size();
    const auto idleBefore = headless::IdleReturns();
    pmktest::TestSession().LoopIteration();
    EXPECT_EQ(pmktest::TestGame().GameState, state);
    EXPECT_EQ(headless::Alive().windows, windowsBefore) << state;
    EXPECT_EQ(headless::Log().size(), logBefore) << state;
    // Waiting for the player blocks instead of spinning.
    EXPECT_EQ(headless::IdleReturns(), idleBefore + 1) << state;
  }
}

TEST_F(DriverTest, EndHasNoActionAndDoesNotWait) {
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::End);
  const auto idleBefore = headless::IdleReturns();
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "end");
  EXPECT_EQ(headless::Alive().windows, 0);
  EXPECT_EQ(headless::IdleReturns(), idleBefore);
}

TEST_F(DriverTest, GameClosesTheStartButtonBuildsTheBoardsAndAsksForShips) {
  pmk::frmStart::Instance(pmktest::TestSession());
  pmktest::TestGame().EnemyBombCount = 9;
  pmktest::TestGame().PlayerBombCount = 12;
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Game);
  pmktest::TestSession().LoopIteration();

  EXPECT_FALSE(pmk::frmStart::Exists());
  EXPECT_EQ(pmk::PlayerCells.Count(), 50);
  EXPECT_EQ(pmk::EnemyCells.Count(), 50);
  EXPECT_TRUE(pmk::frmCtrl::Exists());
  EXPECT_EQ(pmktest::TestGame().EnemyBombCount, 0);
  EXPECT_EQ(pmktest::TestGame().PlayerBombCount, 0);
  EXPECT_EQ(pmktest::TestGame().GameState, "SET3");
  EXPECT_EQ(BalloonText(), "船を3隻セットしてください");
  EXPECT_EQ(BalloonLeft(), 810);  // over the player's first cell
}

TEST_F(DriverTest, Set0HidesTheBalloonAndPlacesTheComputersFleet) {
  BeginStage();
  PlaceShipsPumpOnly({0, 10, 20});
  ASSERT_EQ(pmktest::TestGame().GameState, "SET0");
  ASSERT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard), 0);
  // A balloon that the action must take down.
  pmk::ShowBalloon("船を3隻セットしてください", 810, 5000, 0);

  const auto idleBefore = headless::IdleReturns();
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard), 6);  // stage 1
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
  EXPECT_FALSE(pmk::BalloonUp());
  // "MAIN" is due at once: the pass does not block.
  EXPECT_EQ(headless::IdleReturns(), idleBefore);
}

TEST_F(DriverTest, MainCountsTheIntactMiddlesIntoTheBombState) {
  BeginFirstTurn();
  pmktest::TestGame().PlayerBombs.Add(3);
  pmktest::TestGame().PlayerBombs.Add(4);
  pmktest::TestSession().LoopIteration();
  EXPECT_TRUE(pmktest::TestGame().PlayerBombs.Empty());
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM6");
  EXPECT_EQ(BalloonText(), "爆弾を6発セットしてください");
  EXPECT_EQ(BalloonLeft(), 3690);  // over the computer's first cell
  EXPECT_EQ(PlayerCounter(), "06");
  EXPECT_EQ(EnemyCounter(), "06");

  // Only "○" counts: a ship with a middle hit gives one bomb less.
  pmktest::TestGame().PlayerBoard[1] = pmk::Cell::Hit;
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Main);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "BOM5");
  EXPECT_EQ(BalloonText(), "爆弾を5発セットしてください");
  EXPECT_EQ(PlayerCounter(), "05");
}

TEST_F(DriverTest, Bom0HidesTheBalloonLetsTheComputerAimAndFires) {
  BeginFirstTurn();
  pmktest::TestSession().LoopIteration();  // "MAIN": the balloon asks for bombs
  ASSERT_TRUE(pmk::BalloonUp());
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Bom, 0);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "FIRE");
  EXPECT_FALSE(pmk::BalloonUp());
  EXPECT_EQ(pmktest::TestGame().EnemyBombs.Count(),
            6);  // one per intact computer middle
  EXPECT_EQ(pmktest::TestGame().EnemyBombCount, 6);
}

TEST_F(DriverTest, FireResolvesTheBombsAndBeginsTheNextTurn) {
  BeginFirstTurn();
  int water = 0;
  while (pmktest::TestGame().EnemyBoard[water] != pmk::Cell::Water) ++water;
  pmktest::TestGame().PlayerBombs.Add(water);
  pmktest::TestGame().EnemyBombs.Add(
      40);  // open water below the player's ships
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::Fire);
  pmktest::TestSession().LoopIteration();
  EXPECT_TRUE(pmktest::TestGame().PlayerBombs.Empty());
  EXPECT_TRUE(pmktest::TestGame().EnemyBombs.Empty());
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[water], pmk::Cell::Miss);
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[40], pmk::Cell::Miss);
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
}

TEST_F(DriverTest, GameOverTearsTheBoardsDownAndKeepsScoreAndStage) {
  BeginFirstTurn();
  pmktest::TestGame().Score = 8;
  pmktest::TestGame().Stage = 3;
  pmktest::TestGame().PlayerBombCount = 4;
  pmktest::TestGame().GameState = pmk::State(pmk::Phase::GameOver);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_EQ(pmk::PlayerCells.Count(), 0);
  EXPECT_EQ(pmk::EnemyCells.Count(), 0);
  EXPECT_FALSE(pmk::frmCtrl::Exists());
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().PlayerBoard), 0);
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard), 0);
  EXPECT_EQ(pmktest::TestGame().Score, 8);
  EXPECT_EQ(pmktest::TestGame().Stage, 3);
  EXPECT_EQ(pmktest::TestGame().PlayerBombCount, 4);

  // The next pass brings the start button back.
  pmktest::TestSession().LoopIteration();
  EXPECT_TRUE(pmk::frmStart::Exists());
}

TEST_F(DriverTest, GameOverWithoutBoardsReturnsToTheStartButton) {
  // "終了" chosen from the start button's menu: no game runs.
  pmktest::TestSession().StartUp();
  pmktest::TestSession().LoopIteration();
  headless::OnMenu([](const headless::MenuInfo&) { return "終了"; });
  PressStartButton(platform::kRightButton);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_EQ(pmk::PlayerCells.Count(), 0);
  EXPECT_FALSE(pmk::frmCtrl::Exists());
  pmktest::TestSession().LoopIteration();
  EXPECT_TRUE(pmk::frmStart::Exists());
}

TEST_F(DriverTest, AHandlersStateIsActedOnInThePassThatPumpsIt) {
  pmktest::TestSession().StartUp();
  pmktest::TestSession().LoopIteration();
  PressStartButton();
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "SET3");
  EXPECT_EQ(pmk::PlayerCells.Count(), 50);

  // The last ship's click: its "SET0" is carried out in the same pass.
  ClickCell(Side::Player, 0);
  pmktest::TestSession().LoopIteration();
  ClickCell(Side::Player, 10);
  pmktest::TestSession().LoopIteration();
  ClickCell(Side::Player, 20);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard), 6);
}

TEST_F(DriverTest, InputLaterOnIsActedOnInTheFirstPassAfterIt) {
  pmktest::TestSession().StartUp();
  pmktest::TestSession().LoopIteration();
  // A press due later: the waiting pass sleeps until it comes.
  const std::uint32_t due = headless::Now() + 5000;
  headless::At(due, [] { PressStartButton(); });
  int passes = 0;
  EXPECT_TRUE(RunUntil(
      [&] {
        ++passes;
        return !pmk::PlayerCells.Empty();
      },
      10));
  EXPECT_LE(passes, 4);
  EXPECT_GE(headless::Now(), due);
  EXPECT_EQ(pmktest::TestGame().GameState, "SET3");
}

TEST_F(DriverTest, TheRightButtonOnTheWarshipOpensTheMenuAndStartsNothing) {
  pmktest::TestSession().StartUp();
  pmktest::TestSession().LoopIteration();
  int menus = 0;
  headless::OnMenu([&](const headless::MenuInfo&) {
    ++menus;
    return std::string();
  });
  PressStartButton(platform::kRightButton);
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_TRUE(pmk::PlayerCells.Empty());
}

TEST_F(DriverTest, EndChosenMidGameKeepsStageAndScoreForTheNextGame) {
  pmktest::TestGame().Stage = 2;
  pmktest::TestGame().Score = 5;
  BeginStage();
  ChooseEndFromThePanelMenu();
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
  EXPECT_TRUE(pmk::PlayerCells.Empty());
  EXPECT_FALSE(pmk::BalloonUp());
  EXPECT_EQ(pmktest::TestGame().Stage, 2);
  EXPECT_EQ(pmktest::TestGame().Score, 5);

  // The next game goes on at stage 2: the computer hides 7 middles.
  pmktest::TestSession().LoopIteration();
  PressStartButton();
  pmktest::TestSession().LoopIteration();
  ASSERT_EQ(pmktest::TestGame().GameState, "SET3");
  PlaceShipsPumpOnly({0, 10, 20});
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard), 7);
  EXPECT_EQ(pmktest::TestGame().Score, 5);
}

TEST_F(DriverTest, MainRunsUntilTheCloseMarkAndLeavesNothingBehind) {
  // The close mark is clicked once the start button stands.
  headless::At(headless::Now() + 100, [] { ClickCloseMark(); });
  pmk::Main(pmktest::TestSession());
  EXPECT_EQ(pmktest::TestGame().GameState, "end");
  const headless::Counts alive = headless::Alive();
  EXPECT_EQ(alive.windows, 0);
  EXPECT_EQ(alive.pictures, 0);
  EXPECT_EQ(alive.cursors, 0);
  EXPECT_EQ(alive.menus, 0);
  EXPECT_EQ(headless::PendingInput(), 0u);
}

}  // namespace
}  // namespace pmktest
