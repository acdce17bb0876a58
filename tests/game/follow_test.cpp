// A stage follows the screen: when the work area or the primary monitor
// changes mid-stage, every cell, the counter panel and the balloon move to
// the new line and left edge within one pass of the main loop (or within
// the wait of an animation), by the same offset, with their looks, the
// windows themselves and the game's state as they were; and the stage plays
// on to its end.
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "core/model.h"
#include "core/screen.h"
#include "game/session.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

// The windows a stage stands with: the 100 cells, the panel, the balloon.
bool IsStageWindow(const std::string& name) {
  return name == "sfrmL" || name == "sfrmR" || name == "frmCtrl" ||
         name == "frmL" || name == "frmC" || name == "frmR";
}

std::vector<headless::WindowInfo> StageWindows() {
  std::vector<headless::WindowInfo> windows;
  for (const headless::WindowInfo& w : headless::Windows()) {
    if (IsStageWindow(w.name)) windows.push_back(w);
  }
  return windows;
}

std::string Name(const headless::WindowInfo& w) {
  return w.name + "#" + std::to_string(w.tag);
}

// What differs between a window before and after a move by (dx, dy)
// pixels, "" when it only moved by that much; with `slack` each of its
// coordinates may be one pixel off the offset.
std::string MovedBy(const headless::WindowInfo& before,
                    const headless::WindowInfo& after, int dx, int dy,
                    bool slack = false) {
  std::ostringstream out;
  const auto off = [&](int got, int want) {
    return slack ? std::abs(got - want) > 1 : got != want;
  };
  if (off(after.left, before.left + dx) || off(after.top, before.top + dy)) {
    out << Name(before) << " at " << after.left << "," << after.top
        << ", wanted " << before.left + dx << "," << before.top + dy << "; ";
  }
  if (after.handle != before.handle || after.width != before.width ||
      after.height != before.height || after.visible != before.visible ||
      after.topmost != before.topmost || after.zOrder != before.zOrder ||
      after.region != before.region || after.picture != before.picture ||
      after.caption != before.caption || after.texts != before.texts ||
      after.lines != before.lines || after.controls != before.controls) {
    out << Name(before) << " changed more than its place (picture "
        << before.picture << " to " << after.picture << "); ";
  }
  return out.str();
}

// Every stage window of `before` moved by (dx, dy) in `after`, nothing else
// changed, no window gone and none new.
std::string AllMovedBy(const std::vector<headless::WindowInfo>& before,
                       const std::vector<headless::WindowInfo>& after, int dx,
                       int dy, bool slack = false) {
  if (before.size() != after.size()) {
    return std::to_string(before.size()) + " windows before, " +
           std::to_string(after.size()) + " after";
  }
  std::string out;
  for (std::size_t i = 0; i < before.size(); ++i) {
    out += MovedBy(before[i], after[i], dx, dy, slack);
  }
  return out;
}

// The log's entries other than moves.
std::vector<std::string> NotMoves() {
  std::vector<std::string> out;
  for (const headless::LogEntry& e : headless::Log()) {
    if (e.what != "move") {
      out.push_back(e.window + "#" + std::to_string(e.tag) + " " + e.what);
    }
  }
  return out;
}

// A change of the screen, in the backend's terms, and the offset in pixels
// by which the strip moves with it on a screen of 1024 x 768, its work area
// 738 high from the top.
struct Change {
  const char* what;
  std::function<void()> apply;
  int dx, dy;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"a panel grown at the bottom", [] { headless::SetWorkAreaHeight(700); },
       0, -38},
      {"a lower resolution", [] { headless::SetWorkAreaHeight(570); }, 0, -168},
      {"the bottom panel gone, a bar at the top",
       [] {
         headless::SetWorkAreaTop(32);
         headless::SetWorkAreaHeight(736);
       },
       0, 30},
      {"the primary monitor now on the right, lower down",
       [] { headless::SetPrimaryMonitorOrigin(1024, 68); }, 1024, 68},
      {"the primary monitor's origin moved up and left",
       [] {
         headless::SetPrimaryMonitorOrigin(-1280, -200);
         headless::SetWorkAreaHeight(1000);
       },
       -1280, -200 + 1000 - 738},
  };
  return changes;
}

class FollowTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    pmktest::TestSession().StartUp();
  }

  // A stage built, "SET3", its balloon up.
  void BeginStage() {
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::Game);
    pmktest::TestSession().LoopIteration();
    ASSERT_EQ(pmktest::TestGame().GameState, "SET3");
    ASSERT_TRUE(pmk::BalloonUp());
  }

  // One pass with a click of a player who places ships along the top rows
  // and then aims at the computer's cells in order.
  void PlayOnePass() {
    const std::string& state = pmktest::TestGame().GameState.str();
    const int count = state.empty() ? 0 : state.back() - '0';
    if (state.rfind("SET", 0) == 0 && count >= 1 && count <= 3) {
      ClickCell(Side::Player, 10 * (3 - count));
    } else if (state.rfind("BOM", 0) == 0 && count >= 1) {
      for (int p = 0; p < 50; ++p) {
        if (pmk::CanAim(pmktest::TestGame().EnemyBoard,
                        pmktest::TestGame().EnemyAimed, p)) {
          ClickCell(Side::Enemy, p);
          break;
        }
      }
    }
    pmktest::TestSession().LoopIteration();
  }

  // Plays until the state is `state`; false when it does not come.
  bool PlayUntil(const std::string& state, int passes = 2000) {
    for (int i = 0; i < passes && pmktest::TestGame().GameState != state; ++i)
      PlayOnePass();
    return pmktest::TestGame().GameState == state;
  }

  // Plays the stage to its end: won (the next one built) or lost (back at
  // the start button).
  void PlayStageToItsEnd() {
    for (int i = 0; i < 5000; ++i) {
      PlayOnePass();
      if (pmktest::TestGame().GameState == "start-dlg" ||
          pmktest::TestGame().GameState == "SET3")
        return;
    }
    FAIL() << "the stage does not end; it stands at "
           << pmktest::TestGame().GameState.str();
  }

  // The cells, the panel and the balloon as moved by `change`, in one pass
  // of the main loop from the state the game stands in now.
  void ExpectOnePassFollows(const Change& change) {
    const std::vector<headless::WindowInfo> before = StageWindows();
    ASSERT_EQ(before.size(), 104u);  // 100 cells, the panel, 3 pieces
    const std::string state = pmktest::TestGame().GameState.str();
    const pmk::Game game = pmktest::TestGame();
    change.apply();
    headless::ClearLog();
    pmktest::TestSession().LoopIteration();
    EXPECT_EQ(AllMovedBy(before, StageWindows(), change.dx, change.dy), "");
    // Moved, nothing else: no window made or unmade, no picture, outline
    // or text given again.
    EXPECT_EQ(NotMoves(), std::vector<std::string>{});
    EXPECT_EQ(headless::Log().size(), 104u);
    EXPECT_EQ(pmktest::TestGame().GameState.str(), state);
    EXPECT_EQ(pmktest::TestGame().PlayerBoard, game.PlayerBoard);
    EXPECT_EQ(pmktest::TestGame().EnemyBoard, game.EnemyBoard);

    // A pass on an unchanged screen moves nothing.
    headless::ClearLog();
    pmktest::TestSession().LoopIteration();
    EXPECT_TRUE(headless::Log().empty());
  }
};

TEST_F(FollowTest, AChangeWhilePlacingShipsMovesTheWholeStageInOnePass) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    Restart();
    pmktest::TestSession().StartUp();
    ASSERT_NO_FATAL_FAILURE(BeginStage());
    PlaceShips({0});
    ASSERT_EQ(pmktest::TestGame().GameState, "SET2");
    ASSERT_NO_FATAL_FAILURE(ExpectOnePassFollows(change));
    // The balloon that comes next stands over the moved board.
    const double anchorX = pmk::PlayerAnchorX();
    PlaceShips({10});
    ASSERT_TRUE(pmk::BalloonUp());
    EXPECT_EQ(platform::WindowLeftTwips(pmk::frmL::Instance().hWnd), anchorX);
    ASSERT_NO_FATAL_FAILURE(PlayStageToItsEnd());
    if (pmktest::TestGame().GameState == "SET3") {
      // The next stage is built on the new line and left edge.
      const double left = platform::WindowLeftTwips(Cell(Side::Player, 0));
      EXPECT_EQ(left, pmk::ScreenLeft() + pmk::PlayerCellLeft(0));
    }
  }
}

TEST_F(FollowTest, AChangeWhileAimingMovesTheWholeStageInOnePass) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    Restart();
    pmktest::TestSession().StartUp();
    ASSERT_NO_FATAL_FAILURE(BeginStage());
    // The first turn with one bomb set: the balloon over the computer's
    // board, one cell aimed at.
    ASSERT_TRUE(PlayUntil("BOM6"));
    PlayOnePass();
    ASSERT_EQ(pmktest::TestGame().GameState, "BOM5");
    ASSERT_NO_FATAL_FAILURE(ExpectOnePassFollows(change));
    ASSERT_NO_FATAL_FAILURE(PlayStageToItsEnd());
  }
}

// At a high-density scale the twips of a row do not always round to the
// same pixels: every window goes where a stage built on the new screen
// stands, within a pixel of the offset.
TEST_F(FollowTest, AtScaleTwoEveryWindowStandsWhereANewStageWould) {
  config.scale = 2;
  config.screenWidth = 2048;
  config.screenHeight = 1536;
  config.workAreaHeight = 1476;
  Restart();
  pmktest::TestSession().StartUp();
  ASSERT_NO_FATAL_FAILURE(BeginStage());
  PlaceShips({0});
  const std::vector<headless::WindowInfo> before = StageWindows();
  // An odd number of pixels: the line in twips is a rounded half.
  headless::SetWorkAreaHeight(1401);
  headless::SetPrimaryMonitorOrigin(3, 0);
  pmktest::TestSession().LoopIteration();
  const std::vector<headless::WindowInfo> after = StageWindows();
  EXPECT_EQ(AllMovedBy(before, after, 3, 1401 - 1476, true), "");

  // The places a new stage takes on this screen.
  const std::vector<int> left = [] {
    std::vector<int> places;
    for (const headless::WindowInfo& w : StageWindows()) {
      places.push_back(w.left);
      places.push_back(w.top);
    }
    return places;
  }();
  pmk::ClearBoards();
  pmk::BuildBoards(pmktest::TestSession());
  std::size_t i = 0;
  for (const headless::WindowInfo& w : StageWindows()) {
    if (w.name == "frmL" || w.name == "frmC" || w.name == "frmR") continue;
    SCOPED_TRACE(Name(w));
    EXPECT_EQ(left[i], w.left);
    EXPECT_EQ(left[i + 1], w.top);
    i += 2;
  }
  // The balloon moved by exactly the pixels its anchor cell moved.
  const auto find = [&](const std::vector<headless::WindowInfo>& in,
                        const std::string& name) {
    for (const headless::WindowInfo& w : in) {
      if (w.name == name && (name != "sfrmL" || w.tag == 0)) return w;
    }
    return headless::WindowInfo{};
  };
  const int dx = find(after, "sfrmL").left - find(before, "sfrmL").left;
  const int dy = find(after, "sfrmL").top - find(before, "sfrmL").top;
  for (const char* piece : {"frmL", "frmC", "frmR"}) {
    EXPECT_EQ(MovedBy(find(before, piece), find(after, piece), dx, dy), "");
  }
}

// The bombs fall while the screen changes: the windows move inside the
// animation's wait, and every frame of it comes as it would have, at the
// same tick on the same cell.
TEST_F(FollowTest, AChangeMidAnimationMovesTheStageAndKeepsEveryFrame) {
  struct Run {
    std::vector<std::string> frames;
    std::string state;
    std::int32_t score;
    std::vector<headless::WindowInfo> before, during;
  };
  const auto run = [&](bool change) {
    Run out;
    Restart();
    pmktest::TestSession().StartUp();
    platform::SetRandomSeed(seed);  // both runs see the same computer
    BeginStage();
    if (!PlayUntil("BOM1")) ADD_FAILURE() << "no turn comes";
    // The last bomb set, only pumped: the next pass lets the computer aim.
    for (int p = 49; p >= 0; --p) {
      if (pmk::CanAim(pmktest::TestGame().EnemyBoard,
                      pmktest::TestGame().EnemyAimed, p)) {
        ClickCell(Side::Enemy, p);
        break;
      }
    }
    platform::DoEvents();
    EXPECT_EQ(pmktest::TestGame().GameState, "BOM0");
    pmktest::TestSession().LoopIteration();  // the computer aims
    EXPECT_EQ(pmktest::TestGame().GameState, "FIRE");
    out.before = StageWindows();
    const std::uint32_t start = headless::Now();
    // Between the frames of the first bomb, and looked at later on.
    headless::At(start + 250, [change] {
      if (change) headless::SetPrimaryMonitorOrigin(1024, 68);
    });
    headless::At(start + 260, [&out] { out.during = StageWindows(); });
    headless::ClearLog();
    pmktest::TestSession().LoopIteration();  // the bombs fall
    for (const std::string what : {"picture", "region"}) {
      for (const headless::LogEntry& e : CellLog(what)) {
        out.frames.push_back(std::to_string(e.tick - start) + " " + e.window +
                             "#" + std::to_string(e.tag) + " " + e.what + " " +
                             e.detail);
      }
    }
    out.state = pmktest::TestGame().GameState.str();
    out.score = pmktest::TestGame().Score;
    return out;
  };
  const Run still = run(false);
  const Run moved = run(true);
  ASSERT_FALSE(still.frames.empty());
  EXPECT_EQ(moved.frames, still.frames);
  EXPECT_EQ(moved.state, still.state);
  EXPECT_EQ(moved.score, still.score);
  // Without a change nothing moved.
  ASSERT_EQ(still.during.size(), still.before.size());
  for (std::size_t i = 0; i < still.during.size(); ++i) {
    EXPECT_EQ(still.during[i].left, still.before[i].left);
    EXPECT_EQ(still.during[i].top, still.before[i].top);
  }
  // 10 ms after the change, still inside the first bomb's animation, the
  // whole stage stands on the new monitor. (The first bomb's cell has
  // changed its look by then in both runs alike.)
  ASSERT_EQ(moved.during.size(), still.during.size());
  for (std::size_t i = 0; i < moved.during.size(); ++i) {
    // Another run, other handles.
    headless::WindowInfo during = moved.during[i];
    during.handle = still.during[i].handle;
    EXPECT_EQ(MovedBy(still.during[i], during, 1024, 68), "");
  }
  ASSERT_NO_FATAL_FAILURE(PlayStageToItsEnd());
}

// While the boards are built pair by pair, the screen changes: the cells
// built so far and those after stand on the anchor the building began
// with, and the next pass moves them all, and the balloon, together.
TEST_F(FollowTest, AChangeWhileTheBoardsAreBuiltIsFollowedOnTheNextPass) {
  // Dispatched by the first pump inside the building.
  headless::At(headless::Now(), [] {
    headless::At(headless::Now(), [] { headless::SetWorkAreaHeight(700); });
  });
  ASSERT_NO_FATAL_FAILURE(BeginStage());
  const platform::HWND first = Cell(Side::Player, 0);
  const platform::HWND last = Cell(Side::Enemy, 49);
  const auto topPixels = [](platform::HWND cell) {
    return platform::TwipsToPixelsY(platform::WindowTopTwips(cell));
  };
  EXPECT_EQ(topPixels(first), platform::TwipsToPixelsY(pmk::CellTop(11070, 0)));
  EXPECT_EQ(topPixels(last), platform::TwipsToPixelsY(pmk::CellTop(11070, 49)));
  const std::vector<headless::WindowInfo> before = StageWindows();
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(AllMovedBy(before, StageWindows(), 0, -38), "");
  EXPECT_EQ(topPixels(last), platform::TwipsToPixelsY(pmk::CellTop(10500, 49)));
}

// The DPI of the monitor the game stands on changes mid-stage. The stage
// plays on at the scale it began with, every window keeping its pixels (no
// window is stretched or given a new picture); the next stage, the one won
// or the first of the next game, is built at the new scale, every window
// where, as large and cut as a stage built afresh at that scale. A DPI of
// the same scale changes nothing, and the balloon's pieces stay.
TEST_F(FollowTest, ANewDpiMidStageComesWithTheNextStage) {
  struct Case {
    double dpi;
    int scale;  // of the next stage
  };
  const Case cases[] = {{192, 2}, {144, 2}, {288, 3}, {96, 1}, {120, 1}};
  const auto byName = [](const std::vector<headless::WindowInfo>& windows) {
    std::map<std::string, headless::WindowInfo> out;
    for (const headless::WindowInfo& w : windows) out[Name(w)] = w;
    return out;
  };
  const auto count = [](const std::string& what, const std::string& window) {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log())
      n += e.what == what && e.window == window ? 1 : 0;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi));
    // A stage built afresh at the new scale, on the same screen.
    config.scale = c.scale;
    Restart();
    pmktest::TestSession().StartUp();
    ASSERT_NO_FATAL_FAILURE(BeginStage());
    const auto fresh = byName(StageWindows());
    ASSERT_EQ(fresh.size(), 104u);

    config.scale = 1;
    Restart();
    pmktest::TestSession().StartUp();
    ASSERT_NO_FATAL_FAILURE(BeginStage());
    PlaceShips({0});
    const std::vector<headless::WindowInfo> before = StageWindows();
    headless::TellScreenDpi(c.dpi);
    EXPECT_EQ(platform::PendingScale(), c.scale == 1 ? 0 : c.scale);
    headless::ClearLog();
    pmktest::TestSession().LoopIteration();
    EXPECT_EQ(AllMovedBy(before, StageWindows(), 0, 0), "");
    EXPECT_EQ(NotMoves(), std::vector<std::string>{});

    // The rest of the stage at scale 1: every cell 12 x 12 after each pass.
    for (int i = 0; i < 5000; ++i) {
      PlayOnePass();
      const std::string& state = pmktest::TestGame().GameState.str();
      if (state == "game" || state == "start-dlg") break;
      ASSERT_EQ(platform::Scale(), 1) << "at " << state;
      for (const headless::WindowInfo& w : StageWindows()) {
        if (w.name == "sfrmL" || w.name == "sfrmR") {
          ASSERT_EQ(w.width, 12) << Name(w) << " at " << state;
          ASSERT_EQ(w.height, 12) << Name(w) << " at " << state;
        }
      }
    }
    const std::string ended = pmktest::TestGame().GameState.str();
    ASSERT_TRUE(ended == "game" || ended == "start-dlg") << ended;
    EXPECT_EQ(platform::Scale(), 1);
    if (ended == "start-dlg") {
      // The start button shows at the scale the game stands at.
      pmktest::TestSession().LoopIteration();
      EXPECT_EQ(platform::Scale(), 1);
      const headless::WindowInfo button =
          headless::Info(headless::FindWindow("frmStart"));
      EXPECT_EQ(button.width, 80);
      EXPECT_EQ(button.height, 21);
      PressStartButton();
      platform::DoEvents();
    }
    headless::ClearLog();
    pmktest::TestSession().LoopIteration();
    ASSERT_EQ(pmktest::TestGame().GameState, "SET3");

    EXPECT_EQ(platform::Scale(), c.scale);
    EXPECT_EQ(platform::PendingScale(), 0);
    EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 15.0 / c.scale);
    const auto next = byName(StageWindows());
    ASSERT_EQ(next.size(), fresh.size());
    for (const auto& [name, w] : next) {
      SCOPED_TRACE(name);
      ASSERT_EQ(fresh.count(name), 1u);
      const headless::WindowInfo& want = fresh.at(name);
      EXPECT_EQ(w.left, want.left);
      EXPECT_EQ(w.top, want.top);
      EXPECT_EQ(w.width, want.width);
      EXPECT_EQ(w.height, want.height);
      EXPECT_EQ(w.region, want.region);
      EXPECT_EQ(w.picture, want.picture);
      EXPECT_EQ(w.texts, want.texts);
      EXPECT_EQ(w.visible, want.visible);
      // Its picture's size times the scale, picture pixel by device pixel.
      if (const platform::HPICTURE picture =
              platform::GetWindowPicture(w.handle)) {
        EXPECT_EQ(w.width, platform::PictureWidth(picture) * c.scale);
        EXPECT_EQ(w.height, platform::PictureHeight(picture) * c.scale);
      }
    }
    // The balloon is made anew only for a new scale.
    const int made = c.scale == 1 ? 0 : 1;
    for (const char* piece : {"frmL", "frmC", "frmR"}) {
      EXPECT_EQ(count("create", piece), ended == "start-dlg" ? 1 : made)
          << piece;
    }
  }
}

// Outside a stage there is nothing to follow but the start button, and
// the follow is harmless for a game that has no boards.
TEST_F(FollowTest, WithoutBoardsNothingMoves) {
  headless::SetWorkAreaHeight(700);
  headless::ClearLog();
  pmk::FollowScreen();
  EXPECT_TRUE(headless::Log().empty());
}

}  // namespace
}  // namespace pmktest
