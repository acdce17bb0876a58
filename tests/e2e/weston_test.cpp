// The game under Weston with XWayland, a compositor that draws X windows
// without their SHAPE: what it shows is read from Weston's output windows
// on the outer Xvfb. Every pixel outside a window's outline shows what lies
// beneath (Weston's plain background), after a hit and a miss as well; and
// with two monitors the strip stands on the primary one.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/e2e/desktop.h"
#include "tests/e2e/fixture.h"
#include "tests/e2e/frames.h"
#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

// Weston's background (weston.ini), what lies beneath the game.
constexpr std::uint32_t kBeneath = 0x204060;
const int kWater = LookOf(0), kWreck = LookOf(1), kMiss = LookOf(2);

class WestonTest : public XvfbTest {
 protected:
  // Weston with `outputs` outputs of 1024 x 768 on an outer Xvfb that holds
  // them side by side, with room for the pointer to leave them.
  void StartWeston(int outputs) {
    if (!Weston::Installed()) {
      GTEST_SKIP() << "weston or Xwayland is not installed";
    }
    server_ = std::make_unique<XServer>(outputs * (kScreenWidth + 8) + 40,
                                        kScreenHeight + 40,
                                        folder_.File("outer.log"));
    ASSERT_TRUE(server_->ok()) << server_->error();
    weston_ = std::make_unique<Weston>(*server_, folder_, outputs, kScreenWidth,
                                       kScreenHeight);
    ASSERT_TRUE(weston_->ok()) << weston_->error();
  }

  void TearDown() override {
    if (HasFailure() && game_) {
      std::cerr << "pmk's standard error:\n" << game_->Stderr() << "\n";
    }
    if (HasFailure() && weston_ && weston_->ok()) {
      for (int i = 0; i < static_cast<int>(weston_->Outputs().size()); ++i) {
        weston_->Composite(i, 0, 0).SavePpm(
            folder_.File("output" + std::to_string(i) + ".ppm"));
      }
      for (const TopWindow& w : weston_->xwayland().MappedWindows()) {
        std::cerr << "  XWayland: " << w.Describe() << "\n";
      }
    }
    game_.reset();
    weston_.reset();
    XvfbTest::TearDown();
  }

  void StartGame() {
    game_ = LaunchGame(folder_, weston_->display());
    ASSERT_TRUE(game_);
  }

  std::vector<TopWindow> Stack() { return weston_->xwayland().MappedWindows(); }

  // The window of `width` x `height` at `place` moved by the monitor's
  // corner (ox, oy), once it is mapped.
  std::optional<TopWindow> WaitForWindow(Place place, int width, int height,
                                         int ox, int oy) {
    std::optional<TopWindow> found;
    WaitFor([&] {
      found = WindowAt(Stack(), {place.x + ox, place.y + oy}, width, height);
      return found.has_value() || !game_->Running();
    });
    return found;
  }

  // The looks of a board's cells as the composite shows them, the board
  // standing on the monitor whose corner is (ox, oy).
  std::vector<int> ReadLooks(const std::vector<TopWindow>& stack,
                             const Image& composite, Board board, int ox,
                             int oy) {
    std::vector<int> looks;
    for (int p = 0; p < 50; ++p) {
      const Place at = CellPlace(board, p);
      const auto cell =
          WindowAt(stack, {at.x + ox, at.y + oy}, kCellSize, kCellSize);
      looks.push_back(cell ? ClassifyCell(*cell, stack, composite) : kNoCell);
    }
    return looks;
  }

  // Clicks a cell of the monitor at (0, 0) near its middle, again every
  // 1.5 s (a click while the game builds the boards or resolves bombs does
  // nothing), until it shows a look of a cell other than water. Weston
  // draws its pointer over what it points at, so the pointer leaves.
  bool PlayCell(Board board, int position) {
    const Place at = CellPlace(board, position);
    return WaitFor([&] {
      weston_->Click(0, 0, 0, at.x + 6, at.y + 7);
      weston_->EnterPointer(0, kScreenWidth / 2, kScreenHeight / 3);
      return WaitFor(
          [&] {
            const std::vector<TopWindow> stack = Stack();
            const auto cell = WindowAt(stack, at, kCellSize, kCellSize);
            if (!cell) return false;
            const int look =
                ClassifyCell(*cell, stack, weston_->Composite(0, 0, 0));
            return look >= 0 && look != kWater;
          },
          std::chrono::milliseconds(1500));
    });
  }

  // Presses the start button's warship, again every 1.5 s should Weston
  // not yet pass the press on, until the start button goes.
  bool PressWarship(const TopWindow& button, int output, int ox, int oy) {
    return WaitFor([&] {
      weston_->Click(output, ox, oy, button.x + 25, button.y + 11);
      return WaitFor(
          [&] {
            return !WindowAt(Stack(), {button.x, button.y}, kStartWidth,
                             kStartHeight);
          },
          std::chrono::milliseconds(1500));
    });
  }

  std::unique_ptr<Weston> weston_;
  std::unique_ptr<Process> game_;
};

TEST_F(WestonTest, OnlyTheOutlinesShowAfterAHitAndAMiss) {
  ASSERT_NO_FATAL_FAILURE(StartWeston(1));
  StartGame();
  const auto button =
      WaitForWindow(StartButtonPlace(), kStartWidth, kStartHeight, 0, 0);
  ASSERT_TRUE(button) << "no start button on XWayland";
  // Out of the strip, so Weston's pointer covers nothing there.
  weston_->EnterPointer(0, kScreenWidth / 2, kScreenHeight / 3);

  // The start button: its picture inside its outline, no rectangle around.
  std::string difference;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<TopWindow> stack = Stack();
    const Image composite = weston_->Composite(0, 0, 0);
    difference = CompareWithPicture(
        *button, OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
        pmk::StartButtonGrid(), XServer::VisibleMask(*button, stack),
        composite);
    if (difference.empty()) {
      difference = OutsideNotBeneath(*button, stack, composite, kBeneath);
    }
    return difference.empty();
  })) << difference;

  // A game: three ships, then bombs at the computer's board, turn after
  // turn, until both a hit and a miss show.
  ASSERT_TRUE(PressWarship(*button, 0, 0, 0)) << "no game starts";
  for (int p : {0, 10, 20}) {
    ASSERT_TRUE(PlayCell(Board::Player, p)) << "no ship at player cell " << p;
  }
  bool hitAndMiss = false;
  std::string seen;
  for (int p = 0; p < 50 && !hitAndMiss; ++p) {
    ASSERT_TRUE(PlayCell(Board::Computer, p))
        << "computer cell " << p << " takes no bomb";
    const std::vector<TopWindow> stack = Stack();
    const Image composite = weston_->Composite(0, 0, 0);
    bool hit = false, miss = false;
    seen.clear();
    for (auto side : {Board::Player, Board::Computer}) {
      const std::vector<int> looks = ReadLooks(stack, composite, side, 0, 0);
      for (int look : looks) {
        hit |= look == kWreck;
        miss |= look == kMiss;
      }
      seen += LookNames(looks, 0, 50) + "\n";
    }
    hitAndMiss = hit && miss;
  }
  ASSERT_TRUE(hitAndMiss) << "no hit and miss in a whole board of bombs:\n"
                          << seen;

  // Once every window stands still: outside each outline, what lies beneath.
  weston_->EnterPointer(0, kScreenWidth / 2, kScreenHeight / 3);
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<TopWindow> stack = Stack();
    const Image composite = weston_->Composite(0, 0, 0);
    difference.clear();
    int windows = 0;
    for (const TopWindow& w : stack) {
      if (!IsGameWindow(w)) continue;
      ++windows;
      if (difference.empty())
        difference = OutsideNotBeneath(w, stack, composite, kBeneath);
    }
    if (windows < 101)
      difference = "only " + std::to_string(windows) + " game windows";
    return difference.empty();
  })) << difference;
}

// The primary monitor on the right: the start button at its bottom-left,
// the cells at their places from its corner; a change of the primary moves
// the start button over.
TEST_F(WestonTest, TheStripStandsOnThePrimaryMonitor) {
  ASSERT_NO_FATAL_FAILURE(StartWeston(2));
  // XWayland's outputs, by where they stand.
  auto Primary = [&](int x) {
    auto xrandr = std::make_unique<Process>(
        std::vector<std::string>{"xrandr", "--listmonitors"}, folder_.path(),
        Environment({{"DISPLAY", weston_->display()}}), folder_.File("xr.out"),
        folder_.File("xr.err"));
    ASSERT_TRUE(xrandr->WaitExit());
    // " 1: +XWAYLAND1 1024/259x768/194+1024+0  XWAYLAND1"
    std::istringstream lines(xrandr->Stdout());
    std::string line, name;
    const std::string at = "+" + std::to_string(x) + "+0 ";
    while (std::getline(lines, line)) {
      if (line.find(at) == std::string::npos) continue;
      name = line.substr(line.find_last_of(' ') + 1);
    }
    ASSERT_FALSE(name.empty()) << "no output at x " << x << ":\n"
                               << xrandr->Stdout();
    auto primary = std::make_unique<Process>(
        std::vector<std::string>{"xrandr", "--output", name, "--primary"},
        folder_.path(), Environment({{"DISPLAY", weston_->display()}}),
        folder_.File("xr.out"), folder_.File("xr.err"));
    const auto status = primary->WaitExit();
    ASSERT_TRUE(status && status->exited && status->code == 0)
        << primary->Stderr();
  };
  ASSERT_NO_FATAL_FAILURE(Primary(kScreenWidth));
  StartGame();

  const auto right = WaitForWindow(StartButtonPlace(), kStartWidth,
                                   kStartHeight, kScreenWidth, 0);
  ASSERT_TRUE(right) << "no start button at the right monitor's bottom-left";
  // And the output on the right shows it there.
  weston_->EnterPointer(1, kScreenWidth / 2, kScreenHeight / 3);
  std::string difference;
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<TopWindow> stack = Stack();
    difference = CompareWithPicture(
        *right, OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
        pmk::StartButtonGrid(), XServer::VisibleMask(*right, stack),
        weston_->Composite(1, kScreenWidth, 0));
    return difference.empty();
  })) << difference;

  // The primary goes left, and back: the start button follows.
  ASSERT_NO_FATAL_FAILURE(Primary(0));
  EXPECT_TRUE(
      WaitForWindow(StartButtonPlace(), kStartWidth, kStartHeight, 0, 0))
      << "the start button stays on the right";
  ASSERT_NO_FATAL_FAILURE(Primary(kScreenWidth));
  const auto back = WaitForWindow(StartButtonPlace(), kStartWidth, kStartHeight,
                                  kScreenWidth, 0);
  ASSERT_TRUE(back) << "the start button does not come back";

  // A game on the right monitor: the cells at their places from its corner.
  ASSERT_TRUE(PressWarship(*back, 1, kScreenWidth, 0)) << "no game starts";
  for (auto [board, p] :
       {std::pair{Board::Player, 0}, std::pair{Board::Player, 49},
        std::pair{Board::Computer, 0}, std::pair{Board::Computer, 49}}) {
    EXPECT_TRUE(WaitForWindow(CellPlace(board, p), kCellSize, kCellSize,
                              kScreenWidth, 0))
        << (board == Board::Player ? "player" : "computer") << " cell " << p
        << " is not at its place on the right monitor";
  }
  EXPECT_TRUE(
      WaitForWindow(PanelPlace(), kPanelWidth, kPanelHeight, kScreenWidth, 0));
}

// Every frame Weston shows is judged, grabbed as fast as the harness can:
// from the game's start until the start button shows, and from the press on
// the warship until the boards and the panel show. No frame may show a
// window half drawn, drawn wrong or with more than its outline, nor, once
// the boards show, anything of the closed start button.
TEST_F(WestonTest, EveryFrameFromTheStartToTheBoardsIsRight) {
  ASSERT_NO_FATAL_FAILURE(StartWeston(1));
  // Out of the strip, so Weston's pointer covers nothing there.
  weston_->EnterPointer(0, kScreenWidth / 2, kScreenHeight / 3);
  const auto grab = [&] { return weston_->Composite(0, 0, 0); };
  const auto describe = [](const FrameRun& run) {
    std::string out = std::to_string(run.badCount) + " bad of " +
                      std::to_string(run.grabs) + " grabs:";
    for (const std::string& b : run.bad) out += "\n" + b;
    return out;
  };
  // Weston fades its outputs in: the game starts once the strip shows
  // what lies beneath.
  const PixelRect strip = Strip();
  ASSERT_TRUE(WaitFor([&] {
    const Image image = grab();
    for (int y = strip.y; y < strip.y + strip.height; ++y) {
      for (int x = strip.x; x < strip.x + strip.width; ++x) {
        if (!image.Contains(x, y) || image.At(x, y) != kBeneath) return false;
      }
    }
    return true;
  })) << "Weston's background never settled";
  StartGame();
  const FrameRun start =
      WatchFrames(grab, Change{StartButtonOnly(), {}, kBeneath, {}}, nullptr);
  EXPECT_TRUE(start.complete)
      << "the start button never showed whole: " << start.last;
  EXPECT_EQ(start.badCount, 0) << "the start button: " << describe(start);
  const auto button =
      WaitForWindow(StartButtonPlace(), kStartWidth, kStartHeight, 0, 0);
  ASSERT_TRUE(button) << "no start button on XWayland";

  // Weston draws its pointer where the press was until the pointer has
  // left: that corner is not judged.
  const Place press{button->x + 25, button->y + 11};
  const Change boards{FreshStage(),
                      StartButtonOnly(),
                      kBeneath,
                      {{press.x - 16, press.y - 16, 48, 48}}};
  FrameRun run;
  // Pressed again should Weston not yet pass the press on: then nothing
  // of the boards shows, and the start button stays.
  for (int attempt = 0; attempt < 20 && !run.complete; ++attempt) {
    weston_->Click(0, 0, 0, press.x, press.y);
    weston_->EnterPointer(0, kScreenWidth / 2, kScreenHeight / 3);
    const FrameRun more =
        WatchFrames(grab, boards, nullptr,
                    attempt < 19 ? std::chrono::milliseconds(3000) : kPatience);
    run.Append(more);
    if (more.toFirst.count() == 0 && !more.complete &&
        WindowAt(Stack(), StartButtonPlace(), kStartWidth, kStartHeight)) {
      continue;
    }
    if (!more.complete) {
      // The boards came: wait for them whole, judging every frame.
      const FrameRun rest = WatchFrames(grab, boards, nullptr);
      run.Append(rest);
    }
    break;
  }
  EXPECT_TRUE(run.complete)
      << "the boards and the panel never showed whole: " << run.last;
  run.lastGrab.SavePpm(folder_.File("last-grab.ppm"));
  if (run.badCount > 0) run.firstBad.SavePpm(folder_.File("first-bad.ppm"));
  EXPECT_EQ(run.badCount, 0) << "the press on the warship: " << describe(run);
}

}  // namespace
}  // namespace e2e::game
