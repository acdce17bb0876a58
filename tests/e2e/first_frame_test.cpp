// The first frame of each change is right: from the game's start, and from
// the press on the warship, the screen is grabbed as fast as the harness
// can and every grab is judged by its pixels (tests/e2e/frames.h). No grab
// may show a window half drawn or drawn wrong, nor, once the new windows
// show, anything of a window the game has closed. On a bare server, where
// what is mapped is what shows, a window mapped at its place must already
// show its picture; under picom, what picom has drawn is judged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/desktop.h"
#include "tests/e2e/frames.h"
#include "tests/e2e/game_view.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>

namespace e2e::game {
namespace {

// A bare Xvfb's root, and the root picom draws where there is no
// background picture.
constexpr std::uint32_t kBareRoot = 0x000000;
constexpr std::uint32_t kPicomRoot = 0x808080;

struct DesktopCase {
  const char* name;
  bool picom;
};

class FirstFrameTest : public GameTest,
                       public ::testing::WithParamInterface<DesktopCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!GetParam().picom) return;
    if (!OnPath("picom")) {
      GTEST_SKIP() << "picom is not installed (scripts/setup test installs "
                      "it)";
    }
    picom_ = RunOn(server(), folder_, "picom",
                   {"picom", "--config", "/dev/null", "--backend", "xrender"});
    Display* d = server().display();
    const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(d, selection) != 0; }))
        << "picom never owned _NET_WM_CM_S0:\n"
        << ReadFile(folder_.File("picom.err"));
    ASSERT_TRUE(WaitFor([&] {
      return server().Grab(0, 0, 1, 1).At(0, 0) == kPicomRoot;
    })) << "picom's picture never reached the screen";
  }

  void TearDown() override {
    GameTest::TearDown();
    picom_.reset();
  }

  std::uint32_t Beneath() const {
    return GetParam().picom ? kPicomRoot : kBareRoot;
  }

  // Grabs and judges every frame from now until `expected` shows whole.
  FrameRun Watch(const std::vector<Expected>& expected,
                 const std::vector<Expected>& going = {}) {
    const PixelRect strip = Strip();
    std::function<std::vector<TopWindow>()> mapped;
    if (!GetParam().picom) mapped = [&] { return server().MappedWindows(); };
    return WatchFrames(
        [&] {
          return server().Grab(strip.x, strip.y, strip.width, strip.height);
        },
        Change{expected, going, Beneath(), {}}, mapped);
  }

  static std::string Bad(const FrameRun& run) {
    std::string out = std::to_string(run.badCount) + " bad of " +
                      std::to_string(run.grabs) + " grabs:";
    for (const std::string& b : run.bad) out += "\n" + b;
    return out;
  }

  std::unique_ptr<Process> picom_;
};

TEST_P(FirstFrameTest, EveryGrabFromTheStartToTheBoardsIsRight) {
  StartGame();
  const FrameRun start = Watch(StartButtonOnly());
  EXPECT_TRUE(start.complete)
      << "the start button never showed whole: " << start.last;
  EXPECT_EQ(start.badCount, 0) << "the start button: " << Bad(start);
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);

  server().Click(button->x + 25, button->y + 11);
  const FrameRun boards = Watch(FreshStage(), StartButtonOnly());
  EXPECT_TRUE(boards.complete)
      << "the boards and the panel never showed whole: " << boards.last;
  EXPECT_EQ(boards.badCount, 0) << "the press on the warship: " << Bad(boards);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstFrameTest,
                         ::testing::Values(DesktopCase{"Bare", false},
                                           DesktopCase{"Picom", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e::game
