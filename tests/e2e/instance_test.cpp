// One game on one display: a second start while a game runs there brings
// the running game's windows forward, says so in one line and ends with
// status 0, so the screen keeps one strip; a game on another display
// starts as usual; and once the running game has ended, or was killed,
// the next start plays.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/game_view.h"

// After the game's headers: Xlib's macros would break them.
#include <X11/Xlib.h>

namespace e2e::game {
namespace {

constexpr char kSecondLine[] =
    "pmk: the game is already running on this display; it has been brought "
    "to the front\n";

// The game windows of `stack` standing at `place`, `width` x `height`.
int CountAt(const std::vector<TopWindow>& stack, Place place, int width,
            int height) {
  return static_cast<int>(
      std::count_if(stack.begin(), stack.end(), [&](const TopWindow& w) {
        return IsGameWindow(w) && w.x == place.x && w.y == place.y &&
               w.width == width && w.height == height;
      }));
}

int CountStartButtons(const std::vector<TopWindow>& stack) {
  return CountAt(stack, StartButtonPlace(), kStartWidth, kStartHeight);
}

class InstanceTest : public GameTest {
 protected:
  void TearDown() override {
    if (cover_ != 0) XDestroyWindow(server().display(), cover_);
    GameTest::TearDown();
  }

  // Starts another game on `display` from a folder of its own, with a
  // session's runtime folder (so the toolkit adds no line of its own to
  // standard error).
  std::unique_ptr<Process> Launch(const TempFolder& folder,
                                  const std::string& display) {
    const std::string runtime = folder.File("runtime");
    mkdir(runtime.c_str(), 0700);
    GameLaunch launch;
    launch.env = {{"XDG_RUNTIME_DIR", runtime}};
    return LaunchGame(folder, display, launch);
  }

  // A plain window of the test's own over the bottom-left corner, mapped
  // last and so above the game's: an override-redirect one, as a window
  // that stands on top of the strip would be.
  void CoverTheCorner() {
    Display* d = server().display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00C000;
    cover_ = XCreateWindow(d, DefaultRootWindow(d), 0, kBottom - 200, 400, 200,
                           0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, cover_);
    XSync(d, False);
  }

  // Whether the start button now stands above the cover, every pixel of
  // its outline uncovered and showing its picture.
  bool ButtonOnTop(const TopWindow& button, std::string* why) {
    const auto stack = server().MappedWindows();
    const auto self =
        std::find_if(stack.begin(), stack.end(),
                     [&](const TopWindow& t) { return t.id == button.id; });
    if (self == stack.end()) {
      *why = "the start button is gone";
      return false;
    }
    const Mask visible = XServer::VisibleMask(*self, stack);
    if (!(visible == self->ShapeMask())) {
      *why = "the start button is still covered";
      return false;
    }
    *why = CompareWithPicture(
        *self, OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
        pmk::StartButtonGrid(), visible, server().Grab(*self));
    return why->empty();
  }

  XId cover_ = 0;
};

TEST_F(InstanceTest, ASecondStartBringsTheFirstForwardAndEnds) {
  StartGame();
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  CoverTheCorner();
  std::string why;
  ASSERT_FALSE(ButtonOnTop(*button, &why)) << "the cover does not cover";

  TempFolder second;
  auto again = Launch(second, server().DisplayName());
  ASSERT_TRUE(again);
  const auto status = again->WaitExit();
  ASSERT_TRUE(status) << "the second game still runs";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_EQ(again->Stderr(), kSecondLine);

  // The first game's start button came forward, over the cover.
  EXPECT_TRUE(WaitFor([&] { return ButtonOnTop(*button, &why); })) << why;
  EXPECT_TRUE(game().Running());
  const auto stack = server().MappedWindows();
  EXPECT_EQ(CountStartButtons(stack), 1) << Listing();
  XDestroyWindow(server().display(), cover_);
  cover_ = 0;
  XSync(server().display(), False);

  // The first game plays on, alone: its warship starts a stage of one
  // strip, every cell once.
  server().MoveMouse(button->x + 25, button->y + 11);
  server().Click(button->x + 25, button->y + 11);
  ASSERT_EQ(WaitForCellsShowingWater(kCellSize), "") << Listing();
  const auto stage = server().MappedWindows();
  int cells = 0;
  for (Board board : {Board::Player, Board::Computer})
    for (int p = 0; p < 50; ++p) {
      const int here =
          CountAt(stage, CellPlace(board, p), kCellSize, kCellSize);
      EXPECT_EQ(here, 1) << "cell " << p;
      cells += here;
    }
  EXPECT_EQ(cells, 100);
  const int cellSized = static_cast<int>(
      std::count_if(stage.begin(), stage.end(), [](const TopWindow& w) {
        return IsGameWindow(w) && w.width == kCellSize && w.height == kCellSize;
      }));
  EXPECT_EQ(cellSized, 100) << Listing();
  EXPECT_EQ(CountAt(stage, PanelPlace(), kPanelWidth, kPanelHeight), 1);
}

// Another display, another game: each display runs its own.
TEST_F(InstanceTest, AGameOnAnotherDisplayStartsAsUsual) {
  StartGame();
  ASSERT_TRUE(WaitForPaintedStartButton());
  TempFolder otherFolder;
  XServer other(kScreenWidth, kScreenHeight, otherFolder.File("xvfb.log"));
  ASSERT_TRUE(other.ok()) << other.error();
  auto elsewhere = Launch(otherFolder, other.DisplayName());
  ASSERT_TRUE(elsewhere);
  std::optional<TopWindow> there;
  EXPECT_TRUE(WaitFor([&] {
    there = WindowAt(other.MappedWindows(), StartButtonPlace(), kStartWidth,
                     kStartHeight);
    return there.has_value() || !elsewhere->Running();
  }));
  EXPECT_TRUE(there) << "no start button on the other display: "
                     << elsewhere->Stderr();
  EXPECT_TRUE(elsewhere->Running());
  EXPECT_EQ(elsewhere->Stderr(), "");
  EXPECT_EQ(CountStartButtons(server().MappedWindows()), 1) << Listing();
  EXPECT_TRUE(game().Running());
}

// The claim goes with the game that held it: after it ends through its
// close mark the next start plays, and after that one is killed the next
// plays too.
TEST_F(InstanceTest, TheNextStartPlaysOnceTheFirstHasEnded) {
  StartGame();
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  server().Click(button->x + 66, button->y + 10);  // the close mark
  ASSERT_TRUE(game().WaitExit());
  ASSERT_TRUE(WaitFor([&] { return server().MappedWindows().empty(); }));

  TempFolder secondFolder;
  auto second = Launch(secondFolder, server().DisplayName());
  ASSERT_TRUE(second);
  EXPECT_TRUE(WaitFor([&] {
    return CountStartButtons(server().MappedWindows()) == 1 ||
           !second->Running();
  }));
  ASSERT_TRUE(second->Running()) << second->Stderr();
  second->Signal(SIGKILL);
  ASSERT_TRUE(second->WaitExit());
  ASSERT_TRUE(WaitFor([&] { return server().MappedWindows().empty(); }));

  TempFolder thirdFolder;
  auto third = Launch(thirdFolder, server().DisplayName());
  ASSERT_TRUE(third);
  EXPECT_TRUE(WaitFor([&] {
    return CountStartButtons(server().MappedWindows()) == 1 ||
           !third->Running();
  }));
  EXPECT_TRUE(third->Running()) << third->Stderr();
  EXPECT_EQ(third->Stderr(), "");
}

}  // namespace
}  // namespace e2e::game
