// The screen anchor, the timed wait and top-most placement, on the virtual
// clock.
#include "core/screen.h"

#include <cmath>
#include <vector>

#include "core/game.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

class ScreenTest : public GameFixture {};

struct BottomCase {
  int workArea;  // the work area's height, pixels
  double twipsPerPixel;
  int expected;
};

TEST_F(ScreenTest, ScreenBottomIsTheWorkAreaInTwipsRoundedHalfToEven) {
  const BottomCase cases[] = {
      {738, 15.0, 11070},  // 738 x 15
      {737, 7.5, 5528},    // 5527.5: to the even neighbour
      {739, 7.5, 5542},    // 5542.5: to the even neighbour
      {768, 15.0, 11520},  // no taskbar
      {1050, 12.0, 12600},
  };
  for (const BottomCase& c : cases) {
    config.workAreaHeight = c.workArea;
    config.twipsPerPixel = c.twipsPerPixel;
    Restart();
    EXPECT_EQ(platform::PrimaryWorkArea().bottom, c.workArea);
    EXPECT_EQ(pmk::ScreenBottom(), c.expected)
        << c.workArea << " px at " << c.twipsPerPixel;
  }
}

TEST_F(ScreenTest, ScreenBottomAsksAgainOnEveryCall) {
  EXPECT_EQ(pmk::ScreenBottom(), 11070);
  headless::SetWorkAreaHeight(700);
  EXPECT_EQ(pmk::ScreenBottom(), 10500);
}

// The line is the work area's bottom, its top plus its height, wherever the
// panels stand: a panel at the bottom (or none) leaves the line where the
// height alone puts it; one at the top moves the work area down and shrinks
// it, and the line stays on the screen's bottom edge.
TEST_F(ScreenTest, ScreenBottomIsTheWorkAreasBottomWhereverThePanelsStand) {
  const struct {
    int top, height;  // the work area below the monitor's top, pixels
    int expected;
  } cases[] = {
      {0, 768, 11520},   // no panel
      {0, 738, 11070},   // a panel of 30 at the bottom
      {32, 736, 11520},  // a top bar of 32 (GNOME)
      {30, 708, 11070},  // panels at the top and at the bottom
  };
  for (const auto& c : cases) {
    Restart();
    headless::SetWorkAreaTop(c.top);
    headless::SetWorkAreaHeight(c.height);
    EXPECT_EQ(platform::PrimaryWorkArea().top, c.top);
    EXPECT_EQ(pmk::ScreenBottom(), c.expected) << c.top << " + " << c.height;
  }
  // On a monitor that does not stand at the top, below its own top.
  headless::SetPrimaryMonitorOrigin(1024, 100);
  headless::SetWorkAreaTop(32);
  headless::SetWorkAreaHeight(736);
  EXPECT_EQ(platform::PrimaryWorkArea().top, 132);
  EXPECT_EQ(pmk::ScreenBottom(), 868 * 15);
}

// The strip stands on the primary monitor: x counts from its left edge,
// the usable height from its top.
TEST_F(ScreenTest, ScreenLeftAndBottomCountFromThePrimaryMonitor) {
  const struct {
    int x, y;
    double twipsPerPixel;
    int left, bottom;
  } cases[] = {
      {0, 0, 15.0, 0, 11070},
      {1024, 0, 15.0, 15360, 11070},
      {1920, 312, 15.0, 28800, 15750},
      {1001, 1, 7.5, 7508, 5542},  // 7507.5 and 5542.5: to the even
  };
  for (const auto& c : cases) {
    config.twipsPerPixel = c.twipsPerPixel;
    Restart();
    headless::SetPrimaryMonitorOrigin(c.x, c.y);
    EXPECT_EQ(pmk::ScreenLeft(), c.left) << c.x;
    EXPECT_EQ(pmk::ScreenBottom(), c.bottom) << c.x;
  }
}

// A dock or taskbar along the left side moves the work area's left edge,
// and the strip's x places count from there, rounded as every twips value
// is; the line stays where the work area's bottom puts it.
TEST_F(ScreenTest, ScreenLeftIsTheWorkAreasLeftEdge) {
  const struct {
    int x;     // the primary monitor's left edge
    int dock;  // the work area's left edge right of it
    double twipsPerPixel;
    int left;
  } cases[] = {
      {0, 0, 15.0, 0},          // no dock: the monitor's edge
      {0, 62, 15.0, 930},       // a Windows taskbar on the left
      {0, 64, 15.0, 960},       // GNOME's dock
      {1024, 48, 15.0, 16080},  // on the right monitor of two
      {0, 61, 7.5, 458},        // 457.5: to the even neighbour
      {0, 63, 7.5, 472},        // 472.5: to the even neighbour
  };
  for (const auto& c : cases) {
    config.twipsPerPixel = c.twipsPerPixel;
    Restart();
    headless::SetPrimaryMonitorOrigin(c.x, 0);
    headless::SetWorkAreaLeft(c.dock);
    EXPECT_EQ(platform::PrimaryWorkArea().left, c.x + c.dock);
    EXPECT_EQ(pmk::ScreenLeft(), c.left) << c.x << " + " << c.dock;
    EXPECT_EQ(pmk::ScreenBottom(), std::nearbyint(738 * c.twipsPerPixel))
        << c.x << " + " << c.dock;
  }
  // Asked anew on every call: the dock went away.
  headless::SetWorkAreaLeft(0);
  EXPECT_EQ(pmk::ScreenLeft(), 0);
}

TEST_F(ScreenTest, WaitOfZeroOrLessPumpsOnceAndReturnsAtOnce) {
  for (int ms : {0, -1, -300}) {
    const std::uint32_t start = headless::Now();
    std::vector<std::uint32_t> ran;
    headless::At(start, [&] { ran.push_back(headless::Now()); });
    headless::At(start + 1, [&] { ran.push_back(headless::Now()); });
    pmk::Wait(ms);
    EXPECT_EQ(ran, std::vector<std::uint32_t>{start}) << ms;
    EXPECT_EQ(headless::Now(), start) << ms;
    // The second action is still queued; let it go before the next case.
    headless::Advance(1);
    platform::DoEvents();
    EXPECT_EQ(ran.size(), 2u);
  }
}

TEST_F(ScreenTest, WaitEndsOnTheFirstCheckAfterItsDurationNeverEarlier) {
  const std::uint32_t start = headless::Now();
  std::vector<std::uint32_t> ran;
  // Events throughout the wait are handled as they come; one due exactly at
  // the end is handled by the final pump, one later is not.
  for (std::uint32_t at : {10u, 150u, 199u, 200u, 201u}) {
    headless::At(start + at, [&] { ran.push_back(headless::Now() - start); });
  }
  pmk::Wait(200);
  EXPECT_EQ(headless::Now() - start, 200u);
  EXPECT_EQ(ran, (std::vector<std::uint32_t>{10, 150, 199, 200}));
}

TEST_F(ScreenTest, WaitEndsOnTimeAcrossTheTickCountsWrap) {
  for (std::uint32_t before : {1u, 100u, 299u, 300u}) {
    const std::uint32_t start = 0xFFFFFFFFu - before + 1;  // wraps after
    headless::SetTick(start);
    pmk::Wait(300);
    EXPECT_EQ(static_cast<std::uint32_t>(headless::Now() - start), 300u)
        << before;
  }
}

TEST_F(ScreenTest, AHandlerThatTakesLongerThanTheWaitEndsItWhenItReturns) {
  const std::uint32_t start = headless::Now();
  headless::At(start + 50, [] { headless::Advance(1000); });
  pmk::Wait(200);
  EXPECT_EQ(headless::Now() - start, 1050u);
}

TEST_F(ScreenTest, AStateWrittenDuringAWaitDoesNotEndIt) {
  const std::uint32_t start = headless::Now();
  headless::At(start + 20, [] {
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::GameOver);
  });
  pmk::Wait(300);
  EXPECT_EQ(headless::Now() - start, 300u);
  EXPECT_EQ(pmktest::TestGame().GameState, "game-over");
}

TEST_F(ScreenTest, SetTopmostShowsAHiddenWindowWithoutMovingIt) {
  const platform::HWND window =
      platform::CreateWindow(platform::WindowKind::Popup, "probe");
  platform::MoveWindowTwips(window, 300, 450);
  platform::SetWindowWidthTwips(window, 180);
  platform::SetWindowHeightTwips(window, 180);
  ASSERT_FALSE(platform::IsWindowVisible(window));
  const platform::HWND other =
      platform::CreateWindow(platform::WindowKind::Popup, "other");
  platform::ShowWindow(other, true);

  EXPECT_TRUE(pmk::SetTopmost(window));

  const headless::WindowInfo info = headless::Info(window);
  EXPECT_GT(info.zOrder, headless::Info(other).zOrder);
  EXPECT_TRUE(info.visible);
  EXPECT_TRUE(info.topmost);
  EXPECT_EQ(info.left, 20);
  EXPECT_EQ(info.top, 30);
  EXPECT_EQ(info.width, 12);
  EXPECT_EQ(info.height, 12);
  platform::DestroyWindow(other);
  platform::DestroyWindow(window);
}

}  // namespace
}  // namespace pmktest
