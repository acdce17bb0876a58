// The game on a screen of two monitors of different heights (Xorg's dummy
// driver, whose RandR outputs xrandr sizes and places) under openbox and
// GNOME Shell, with panels of the test's own. _NET_WORKAREA is one rectangle
// for the whole screen, less every panel's strut, and fits neither monitor: the
// strip stands on the bottom of the primary monitor's own work area, that
// monitor less the panels on it, seen on the screen, and follows a panel
// that comes and goes on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/desktop.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

// A tall monitor on the left and a short one on the right, of a screen of
// 2304 x 1024.
constexpr PixelRect kTall{0, 0, 1280, 1024};
constexpr PixelRect kShort{1280, 0, 1024, 768};
constexpr int kPanel = 30;
constexpr std::uint32_t kPanelColour = 0x404040;
const int kWater = LookOf(0);

class MonitorsTest : public PlayTest {
 protected:
  MonitorsTest() { dummyXorg_ = true; }

  void SetUp() override {
    PlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!OnPath("openbox") || !OnPath("xrandr")) {
      GTEST_SKIP() << "openbox or xrandr is not installed (scripts/setup "
                      "test installs them)";
    }
    // DUMMY1 has no modes until one is added.
    ASSERT_NO_FATAL_FAILURE(Xrandr({"--addmode", "DUMMY1", "1024x768"}));
    ASSERT_NO_FATAL_FAILURE(Xrandr({"--output", "DUMMY0", "--mode", "1280x1024",
                                    "--pos", "0x0", "--output", "DUMMY1",
                                    "--mode", "1024x768", "--pos", "1280x0"}));
    ASSERT_EQ(server().width(), 2304);
    ASSERT_EQ(server().height(), 1024);
    wm_ = StartWindowManager(server(), folder_, "openbox");
    ASSERT_TRUE(wm_);
  }

  void TearDown() override {
    PlayTest::TearDown();
    panels_.clear();
    wm_.reset();
    desktop_.reset();
  }

  // Runs xrandr with `args` on the test's server and expects it to succeed.
  void Xrandr(std::vector<std::string> args) {
    args.insert(args.begin(), "xrandr");
    auto run = RunOn(server(), folder_, "xrandr", args);
    ASSERT_TRUE(run);
    const auto status = run->WaitExit();
    ASSERT_TRUE(status && status->exited && status->code == 0)
        << "xrandr failed: " << run->Stderr();
  }

  // A panel along the bottom of a monitor.
  void AddPanel(const PixelRect& monitor) {
    panels_.push_back(std::make_unique<Panel>(server(), Panel::Edge::Bottom,
                                              kPanel, monitor));
  }

  // Waits for the start button painted on `line`, at `left`, with the
  // screen below it down to the monitor's bottom, `bottom`, showing the
  // panel, uncovered.
  void ExpectStartButtonOn(int left, int line, int bottom) {
    SetViewLeft(left);
    SetView(1, line);
    const auto button = WaitForPaintedStartButton();
    ASSERT_TRUE(button) << "not on the line " << line;
    EXPECT_EQ(button->x, left);
    EXPECT_EQ(button->y + button->height, line);
    if (line < bottom) {
      const Image below = server().Grab(left, line, kStartWidth, bottom - line);
      for (int y = line; y < bottom; ++y) {
        EXPECT_EQ(below.At(left + 10, y), kPanelColour)
            << "the panel is covered at y = " << y;
      }
    }
  }

  std::unique_ptr<Process> wm_;
  std::unique_ptr<Desktop> desktop_;
  std::vector<std::unique_ptr<Panel>> panels_;
};

// The primary monitor is the tall one. A panel on the short one lifts
// _NET_WORKAREA's bottom to 738, which the tall monitor's own work area
// does not reach: the strip stays on the tall one's bottom, then on its own
// panel's top when one comes, back on the bottom when it goes, and a stage
// stands on that line, its boards, panel and balloon seen there.
TEST_F(MonitorsTest, TheStripStandsOnThePrimaryMonitorsOwnWorkArea) {
  ASSERT_NO_FATAL_FAILURE(Xrandr({"--output", "DUMMY0", "--primary"}));
  AddPanel(kShort);
  ASSERT_NO_FATAL_FAILURE(
      WaitForWorkAreaBottom(server(), kShort.height - kPanel));
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ExpectStartButtonOn(0, kTall.height, kTall.height));

  AddPanel(kTall);
  const int line = kTall.height - kPanel;
  ASSERT_NO_FATAL_FAILURE(ExpectStartButtonOn(0, line, kTall.height));
  panels_.pop_back();
  ASSERT_NO_FATAL_FAILURE(ExpectStartButtonOn(0, kTall.height, kTall.height));
  AddPanel(kTall);
  ASSERT_NO_FATAL_FAILURE(ExpectStartButtonOn(0, line, kTall.height));

  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  const Sight sight = WaitForSettled("the stage on the tall monitor's panel");
  ASSERT_TRUE(sight.panel);
  EXPECT_EQ(sight.panel->y + sight.panel->height, line);
  ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 40));
  WaitForSettled("a ship's first cell", [](const Sight& s) {
    return s.Of(Board::Player)[40] != kWater;
  });
}

// The primary monitor is the short one, on the right: the strip stands on
// its panel, at its left edge, not on the tall one nor on its bottom.
TEST_F(MonitorsTest, OnTheShortPrimaryTheStripStandsOnItsPanel) {
  ASSERT_NO_FATAL_FAILURE(Xrandr({"--output", "DUMMY1", "--primary"}));
  AddPanel(kShort);
  AddPanel(kTall);
  ASSERT_NO_FATAL_FAILURE(
      WaitForWorkAreaBottom(server(), kShort.height - kPanel));
  StartGame();
  ASSERT_NO_FATAL_FAILURE(
      ExpectStartButtonOn(kShort.x, kShort.height - kPanel, kShort.height));
}

// The same screen under GNOME Shell, whose top bar stands on the primary
// monitor (a part of the shell, no X window) and which publishes each
// monitor's work area (_GTK_WORKAREAS_D0) beside _NET_WORKAREA. A dock on
// the tall primary monitor's left and a panel on the short one's bottom:
// the start button stands at the dock's edge on the tall monitor's bottom.
TEST_F(MonitorsTest, UnderGnomeShellTheStripStandsOnThePrimarysOwnWorkArea) {
  if (!DesktopInstalled("gnome-shell")) {
    GTEST_SKIP() << "GNOME Shell is not installed (scripts/setup test "
                    "installs it)";
  }
  wm_.reset();
  desktop_ = StartDesktop(server(), folder_, "gnome-shell");
  ASSERT_TRUE(desktop_);
  // mutter gives each output its preferred mode when it starts: the
  // monitors are laid out again after it.
  ASSERT_NO_FATAL_FAILURE(Xrandr(
      {"--output", "DUMMY0", "--mode", "1280x1024", "--pos", "0x0", "--primary",
       "--output", "DUMMY1", "--mode", "1024x768", "--pos", "1280x0"}));
  ASSERT_TRUE(WaitFor([&] {
    return server().width() == 2304 && server().height() == 1024;
  })) << server().width()
      << " x " << server().height();
  constexpr int kDock = 62;
  panels_.push_back(
      std::make_unique<Panel>(server(), Panel::Edge::Left, kDock, kTall));
  AddPanel(kShort);
  std::vector<unsigned long> area;
  ASSERT_TRUE(WaitFor([&] {
    area = WorkArea(server());
    return area.size() == 4 && area[0] == kDock &&
           static_cast<int>(area[1] + area[3]) < kShort.height;
  })) << "the dock and the panel are not out of _NET_WORKAREA";
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ExpectStartButtonOn(kDock, kTall.height, 0));
  const int row = kTall.height - kStartHeight / 2;
  EXPECT_EQ(server().Grab(kDock - 1, row, 1, 1).At(kDock - 1, row),
            kPanelColour)
      << "the dock is covered beside the start button";
}

}  // namespace
}  // namespace e2e::game
