// The whole strip follows the screen mid-stage: when a panel grows, the
// resolution drops or the primary monitor goes away, all 100 cells, the
// counter panel and the balloon stand on the new line, showing what they
// showed, as the screen's pixels tell; and the stage plays on to its end.
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

class StripFollowTest : public PlayTest {
 protected:
  // Runs xrandr on the test's server with `args`; fails the test when it
  // does not end well.
  void Xrandr(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xrandr"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process xrandr(argv, folder_.path(),
                   Environment({{"DISPLAY", server().DisplayName()}}),
                   folder_.File("xrandr.out"), folder_.File("xrandr.err"));
    const auto status = xrandr.WaitExit();
    ASSERT_TRUE(status && status->exited && status->code == 0)
        << "xrandr " << argv.back() << ": " << xrandr.Stderr();
  }

  // Waits until the screen shows the stage of `before` on the view's line:
  // every cell with the look it had, the panel with its picture, and the
  // balloon over `anchorX` with the centre it had; and no window of the
  // game stands below the line or beyond the screen. (The bottom row's
  // cells, 167 twips above the line and 12 pixels high, have always
  // reached one pixel below it.)
  void ExpectStageOnTheLine(const Sight& before, int anchorX) {
    std::string wrong;
    Sight s;
    const bool moved = WaitFor([&] {
      s = Look();
      std::ostringstream out;
      for (Board board : {Board::Player, Board::Computer}) {
        if (s.Of(board) != before.Of(board)) {
          out << (board == Board::Player ? "player" : "computer")
              << " board: " << LookNames(s.Of(board), 0, 50) << "; ";
        }
      }
      if (!s.panel) out << "no panel; ";
      if (!s.BalloonAt(anchorX)) out << "no balloon at " << anchorX << "; ";
      if (s.centre != before.centre) out << "another balloon text; ";
      const int width = server().width();
      for (const TopWindow& w : s.stack) {
        if (!IsGameWindow(w)) continue;
        if (w.x < 0 || w.x + w.width > width ||
            w.y + w.height > ViewBottom() + 1) {
          out << "off the line: " << w.Describe() << "; ";
        }
      }
      wrong = out.str();
      return wrong.empty() || !game().Running();
    });
    ASSERT_TRUE(moved && game().Running())
        << "the stage does not stand on the line at " << ViewBottom() << ": "
        << wrong << "\n"
        << Listing();
    const std::vector<PixelRect> counters = {{4, 16, 15, 17}, {57, 16, 15, 17}};
    EXPECT_EQ(WaitForPicture(*s.panel,
                             OutlineMask(pmk::Look::ControlPanel, kPanelWidth,
                                         kPanelHeight),
                             pmk::ControlPanelGrid(), counters),
              "");
  }

  // Plays the turns of the stage until it is won or lost.
  void PlayStageToItsEnd() {
    GameRecord record;
    Outcome outcome = Outcome::NextTurn;
    while (outcome == Outcome::NextTurn) {
      ASSERT_LT(record.turns, 60) << "the stage does not end";
      ASSERT_NO_FATAL_FAILURE(PlayTurn(&record, &outcome));
    }
    if (outcome == Outcome::GameLost) {
      ASSERT_NO_FATAL_FAILURE(CloseMessageBox());
    } else {
      ASSERT_NO_FATAL_FAILURE(WaitForStage());
    }
  }
};

// A desktop panel grows by 28 pixels while the player aims: the strip goes
// up with the work area's bottom.
TEST_F(StripFollowTest, APanelGrownWhileAimingTakesTheWholeStripUp) {
  SeedPlayer();
  StartGame();
  ASSERT_TRUE(WaitForPaintedStartButton());
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  ASSERT_NO_FATAL_FAILURE(PlaceShips());
  const Sight before = WaitForSettled("the first turn", [](const Sight& s) {
    return s.BalloonAt(kComputerAnchorX);
  });

  server().SetWorkArea(0, 0, kScreenWidth, 740);
  SetView(1, 740);
  ASSERT_NO_FATAL_FAILURE(ExpectStageOnTheLine(before, kComputerAnchorX));
  ASSERT_NO_FATAL_FAILURE(PlayStageToItsEnd());
}

class StripFollowXorgTest : public StripFollowTest {
 protected:
  StripFollowXorgTest() { dummyXorg_ = true; }
};

// The resolution drops from 1024 x 768 to 800 x 600 while the bombs of the
// first turn fall: the strip comes up to the new bottom at once, and the
// bombs end their fall there.
TEST_F(StripFollowXorgTest, ALowerResolutionMidAnimationTakesTheStripAlong) {
  SeedPlayer();
  StartGame();
  ASSERT_TRUE(WaitForPaintedStartButton());
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  ASSERT_NO_FATAL_FAILURE(PlaceShips());
  bool changed = false;
  afterLastBomb_ = [&] {
    if (changed) return;
    changed = true;
    Xrandr({"--output", "DUMMY0", "--mode", "800x600", "--fb", "800x600"});
    SetView(1, 600);
  };
  GameRecord record;
  Outcome outcome = Outcome::NextTurn;
  ASSERT_NO_FATAL_FAILURE(PlayTurn(&record, &outcome));
  ASSERT_TRUE(changed);
  EXPECT_EQ(server().width(), 800);
  EXPECT_EQ(server().height(), 600);
  if (outcome == Outcome::NextTurn) {
    // The next turn's balloon and every cell as the turn left them, on the
    // new line.
    const Sight now = WaitForSettled("the second turn", [](const Sight& s) {
      return s.BalloonAt(kComputerAnchorX);
    });
    ASSERT_NO_FATAL_FAILURE(ExpectStageOnTheLine(now, kComputerAnchorX));
    ASSERT_NO_FATAL_FAILURE(PlayStageToItsEnd());
  } else if (outcome == Outcome::GameLost) {
    ASSERT_NO_FATAL_FAILURE(CloseMessageBox());
  }
}

// Two monitors, the primary on the right; mid-stage it is unplugged, and
// the strip goes to the one that is left, at its left edge.
TEST_F(StripFollowXorgTest,
       ThePrimaryMonitorUnpluggedMidStageSendsTheStripOver) {
  ASSERT_NO_FATAL_FAILURE(Xrandr({"--addmode", "DUMMY1", "1024x768"}));
  ASSERT_NO_FATAL_FAILURE(Xrandr(
      {"--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0"}));
  ASSERT_NO_FATAL_FAILURE(Xrandr({"--output", "DUMMY1", "--primary"}));
  ASSERT_EQ(server().width(), 2 * kScreenWidth);

  SeedPlayer();
  StartGame();
  // The start button and then the stage on the right monitor.
  const Place corner = StartButtonPlace();
  std::optional<TopWindow> button;
  ASSERT_TRUE(WaitFor([&] {
                button = WindowAt(server().MappedWindows(),
                                  {corner.x + kScreenWidth, corner.y},
                                  kStartWidth, kStartHeight);
                return button.has_value() || !game().Running();
              }) &&
              button)
      << "no start button at the right monitor's corner\n"
      << Listing();
  ASSERT_EQ(WaitForPicture(
                *button,
                OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
                pmk::StartButtonGrid()),
            "");
  server().Click(button->x + 25, button->y + 11);
  std::string missing;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<TopWindow> stack = server().MappedWindows();
    missing.clear();
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        const Place at = CellPlace(board, p);
        if (!WindowAt(stack, {at.x + kScreenWidth, at.y}, kCellSize,
                      kCellSize)) {
          missing += "cell " + std::to_string(p) + " ";
        }
      }
    }
    if (BalloonPieces(stack).size() != 3) missing += "the balloon";
    return missing.empty() || !game().Running();
  })) << "no stage on the right monitor: "
      << missing << "\n"
      << Listing();

  ASSERT_NO_FATAL_FAILURE(Xrandr({"--output", "DUMMY1", "--off"}));
  ASSERT_EQ(server().width(), kScreenWidth);
  // A fresh stage, every cell water, panel and balloon, on the monitor
  // that is left; then it plays on.
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  ASSERT_NO_FATAL_FAILURE(ExpectStageOnTheLine(Look(), kPlayerAnchorX));
  ASSERT_NO_FATAL_FAILURE(PlaceShips());
  ASSERT_NO_FATAL_FAILURE(PlayStageToItsEnd());
}

}  // namespace
}  // namespace e2e::game
