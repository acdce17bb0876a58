// The game beside a fullscreen window (a video, a slide show) on the
// desktops most players run: while the active window is fullscreen, none
// of the strip's pixels are on the screen, the window's are; when the
// window leaves fullscreen, or another window becomes active, the strip is
// on top again, every window and the stage as they were. The game's own
// shows and lifts meanwhile (the start button placed on every pass, a
// stage's boards built) do not bring it back. Judged by the screen's
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/desktop.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

const int kWater = LookOf(0);
// The fullscreen xterm's background: a colour no window of the game shows
// all over.
constexpr std::uint32_t kTerminalColour = 0x3070B0;
constexpr const char* kTerminalTitle = "pmk-e2e-fullscreen";
constexpr const char* kOtherTitle = "pmk-e2e-other";

class FullscreenTest : public PlayTest,
                       public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(
        StartSurroundings(server(), folder_, GetParam(), {"xterm"}, &around_));
    if (IsSkipped()) return;
    // A small xterm in the top-left corner, away from the strip, to be
    // activated later; then the one made fullscreen.
    other_ = RunOn(server(), folder_, "other",
                   {"xterm", "-geometry", "30x5+40+60", "-title", kOtherTitle,
                    "-e", "cat"});
    ASSERT_TRUE(WaitFor([&] {
      const auto c = FindClient(server(), kOtherTitle);
      return c && c->viewable;
    })) << "no second xterm\n"
        << Listing();
    terminal_ = RunOn(server(), folder_, "xterm",
                      {"xterm", "-geometry", "60x20+200+100", "-bg",
                       "rgb:30/70/b0", "-title", kTerminalTitle, "-e", "cat"});
    ASSERT_TRUE(WaitFor([&] {
      const auto c = FindClient(server(), kTerminalTitle);
      return c && c->viewable;
    })) << "no xterm\n"
        << Listing();
    // GNOME Shell starts on its overview; Escape closes it, and the
    // xterm's colour then shows at its corner.
    int taps = 0;
    ASSERT_TRUE(WaitFor([&] {
      const auto c = FindClient(server(), kTerminalTitle);
      if (c && server().Grab(c->x + 4, c->y + c->height - 4, 1, 1)
                       .At(c->x + 4, c->y + c->height - 4) == kTerminalColour) {
        return true;
      }
      if (taps++ % 25 == 0) server().TapKey("Escape");
      return false;
    })) << "the xterm does not show\n"
        << Listing();
  }

  void TearDown() override {
    PlayTest::TearDown();
    terminal_.reset();
    other_.reset();
    around_.wm.reset();
    around_.desktop.reset();
  }

  Client Terminal() {
    std::optional<Client> c = FindClient(server(), kTerminalTitle);
    EXPECT_TRUE(c) << "the xterm is gone\n" << Listing();
    return c.value_or(Client{});
  }

  // Makes the xterm fullscreen and active, and waits until its window
  // fills the screen and the window manager says it is fullscreen.
  void GoFullscreen() {
    const XId id = Terminal().id;
    RequestActivate(server(), id);
    RequestFullscreen(server(), id, true);
    ASSERT_TRUE(WaitFor([&] {
      const std::optional<Client> c = FindClient(server(), kTerminalTitle);
      return c && c->viewable && c->x == 0 && c->y == 0 &&
             c->width == kScreenWidth && c->height == kScreenHeight &&
             HasAtom(AtomsProperty(server(), c->id, "_NET_WM_STATE"),
                     "_NET_WM_STATE_FULLSCREEN") &&
             ActiveWindow(server()) == c->id;
    })) << "the xterm is not fullscreen and active\n"
        << Listing();
  }

  void LeaveFullscreen() {
    RequestFullscreen(server(), Terminal().id, false);
    ASSERT_TRUE(WaitFor([&] {
      const std::optional<Client> c = FindClient(server(), kTerminalTitle);
      return c && !HasAtom(AtomsProperty(server(), c->id, "_NET_WM_STATE"),
                           "_NET_WM_STATE_FULLSCREEN");
    })) << "the xterm stays fullscreen";
  }

  // The game's windows that stand on the screen, mapped or not (not
  // parked off it).
  std::vector<TopWindow> GameWindowsOnScreen() {
    std::vector<TopWindow> mine;
    for (const TopWindow& w : server().WindowsOnScreen()) {
      if (IsGameWindow(w)) mine.push_back(w);
    }
    return mine;
  }

  // The pixels of the game's windows on the screen that do not show the
  // fullscreen xterm: "" when there are none (and at least `least`
  // windows stand there), else how many and where.
  std::string StripShowing(std::size_t least) {
    const std::vector<TopWindow> mine = GameWindowsOnScreen();
    if (mine.size() < least) {
      return std::to_string(mine.size()) + " game windows on the screen";
    }
    const Image screen = server().GrabScreen();
    int count = 0;
    std::string first;
    for (const TopWindow& w : mine) {
      for (int y = std::max(0, w.y);
           y < std::min(kScreenHeight, w.y + w.height); ++y) {
        for (int x = std::max(0, w.x);
             x < std::min(kScreenWidth, w.x + w.width); ++x) {
          if (screen.At(x, y) == kTerminalColour) continue;
          if (count++ == 0) {
            std::ostringstream out;
            out << "(" << x << ", " << y << ") of " << w.Describe()
                << (w.viewable ? ", mapped" : ", not mapped");
            first = out.str();
          }
        }
      }
    }
    return count == 0 ? std::string()
                      : std::to_string(count) +
                            " pixels of the strip show, the first at " + first;
  }

  void WaitForStripHidden(const std::string& when, std::size_t least) {
    std::string showing;
    EXPECT_TRUE(WaitFor([&] {
      showing = StripShowing(least);
      return showing.empty();
    })) << when
        << ": the strip shows over the fullscreen xterm: " << showing << "\n"
        << Listing();
  }

  // The game's windows on the screen, mapped or not, by id.
  std::set<XId> GameWindowIds() {
    std::set<XId> ids;
    for (const TopWindow& w : GameWindowsOnScreen()) {
      ids.insert(w.id);
    }
    return ids;
  }

  std::unique_ptr<Process> terminal_, other_;
  Surroundings around_;
};

TEST_P(FullscreenTest, TheStripGivesWayToAFullscreenWindowWhileItIsActive) {
  // Fullscreen before the game starts: the start button, shown and placed
  // again on every pass, does not show.
  ASSERT_NO_FATAL_FAILURE(GoFullscreen());
  StartGame();
  ASSERT_TRUE(WaitFor([&] {
    return WindowAt(GameWindowsOnScreen(), StartButtonPlace(), kStartWidth,
                    kStartHeight) ||
           !game().Running();
  })) << "no start button\n"
      << Listing();
  WaitForStripHidden("the start button at the game's start", 1);
  // Out of fullscreen, the xterm still active: the start button is on top,
  // painted.
  ASSERT_NO_FATAL_FAILURE(LeaveFullscreen());
  ASSERT_NO_FATAL_FAILURE(PressWarship());

  // Fullscreen at once after the press, while the game builds the stage:
  // the cells, the panel and the balloon shown meanwhile do not show
  // either, all 100 cells, the panel and the balloon made at their places.
  ASSERT_NO_FATAL_FAILURE(GoFullscreen());
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<TopWindow> stack = GameWindowsOnScreen();
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        if (!CellWindow(stack, board, p)) return false;
      }
    }
    return WindowAt(stack, PanelPlace(), kPanelWidth, kPanelHeight) &&
           BalloonPieces(stack).size() == 3;
  })) << "the stage is not built\n"
      << Listing();
  WaitForStripHidden("the stage built while the xterm is fullscreen", 104);
  const std::set<XId> built = GameWindowIds();

  // Out of fullscreen: the whole fresh stage on top, every window the
  // same, and it plays on.
  ASSERT_NO_FATAL_FAILURE(LeaveFullscreen());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  EXPECT_EQ(GameWindowIds(), built)
      << "windows of the game changed while it gave way to the xterm";
  Sight sight = WaitForSettled("the stage after fullscreen");
  ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 0));
  sight = WaitForSettled("a ship's first cell", [](const Sight& s) {
    return s.Of(Board::Player)[0] != kWater;
  });
  const std::vector<int> placed = sight.Of(Board::Player);
  const std::set<XId> before = GameWindowIds();

  // Fullscreen again: the placed cell goes with the rest. Another
  // window made active brings the strip back on top, the xterm still
  // fullscreen, with the ship's cell as it was.
  ASSERT_NO_FATAL_FAILURE(GoFullscreen());
  WaitForStripHidden("a stage with a ship's cell placed", 104);
  const std::optional<Client> other = FindClient(server(), kOtherTitle);
  ASSERT_TRUE(other);
  RequestActivate(server(), other->id);
  ASSERT_TRUE(WaitFor([&] { return ActiveWindow(server()) == other->id; }))
      << "the second xterm does not become active";
  sight = WaitForSettled("another window active", [&](const Sight& s) {
    return s.Of(Board::Player) == placed && s.panel &&
           s.BalloonAt(kPlayerAnchorX);
  });
  EXPECT_EQ(sight.Of(Board::Player), placed);
  EXPECT_EQ(GameWindowIds(), before)
      << "windows of the game changed while it gave way to the xterm";

  // The stage goes on: a second ship's first cell.
  ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 20));
  WaitForSettled("a second ship's first cell", [](const Sight& s) {
    return s.Of(Board::Player)[20] != kWater;
  });
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenTest,
                         ::testing::Values("openbox", "kwin_x11",
                                           "gnome-shell"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace e2e::game
