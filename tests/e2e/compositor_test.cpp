// The game on a bare server where a compositing manager (picom) starts
// after the game, ends in the middle of a stage and starts again in the
// middle of the next one: whatever runs, every window shows its picture
// inside its outline and what lies beneath outside it, clicks on cut-away
// pixels reach what lies beneath, and the windows made after each change
// have the visual that serves it (32 bits with alpha under the compositor,
// the screen's own without); at 1x and 2x.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/desktop.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/play.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>

namespace e2e::game {
namespace {

// What lies beneath the game: a window of the test's own over all of the
// screen but its top rows, where the root shows.
constexpr std::uint32_t kBeneath = 0x305070;
constexpr int kRootRows = 8;
// The root of a bare Xvfb is black; picom fills a root that has no
// background picture grey, so a grey root pixel tells that its picture is
// on the screen.
constexpr std::uint32_t kBareRoot = 0x000000;
constexpr std::uint32_t kPicomRoot = 0x808080;
const int kBow = LookOf(4), kStern = LookOf(8);

// The backdrop: a plain window that hears the presses that reach it, on a
// connection of its own.
class Backdrop {
 public:
  explicit Backdrop(const XServer& server)
      : display_(XOpenDisplay(server.DisplayName().c_str())) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0,
                                  kRootRows, server.width(),
                                  server.height() - kRootRows, 0, 0, kBeneath);
    XSelectInput(display_, window_, ButtonPressMask);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~Backdrop() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;
  bool ok() const { return display_ != nullptr; }

  // Whether a press at the root pixel (x, y) has reached the backdrop
  // since the last call; other presses are passed over.
  bool Pressed(int x, int y) {
    bool found = false;
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      found |= e.type == ButtonPress && e.xbutton.x_root == x &&
               e.xbutton.y_root == y;
    }
    return found;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

// The scale the game runs at (PMK_SCALE) and the screen for it.
struct ScaleCase {
  const char* name;
  int scale;
  int width, height;
};
const ScaleCase kScales[] = {{"Scale1", 1, 1024, 768},
                             {"Scale2", 2, 2048, 1536}};

class LateCompositorTest : public PlayTest,
                           public ::testing::WithParamInterface<ScaleCase> {
 protected:
  LateCompositorTest() {
    screenWidth_ = GetParam().width;
    screenHeight_ = GetParam().height;
  }
  void SetUp() override {
    PlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetView(GetParam().scale, GetParam().height);
    if (!OnPath("picom")) {
      GTEST_SKIP() << "picom is not installed (scripts/setup test installs "
                      "it)";
    }
    backdrop_ = std::make_unique<Backdrop>(server());
    ASSERT_TRUE(backdrop_->ok());
    ASSERT_TRUE(WaitFor([&] { return Pixel(0, kRootRows) == kBeneath; }))
        << "the backdrop is not on the screen";
  }

  void TearDown() override {
    PlayTest::TearDown();
    picom_.reset();
    backdrop_.reset();
  }

  std::uint32_t Pixel(int x, int y) {
    return server().Grab(x, y, 1, 1).At(x, y);
  }

  // The window that owns the compositing manager's selection, 0 for none.
  unsigned long CompositorOwner() {
    Display* d = server().display();
    return XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False));
  }

  // Starts picom with its defaults (no shadows, no fading) on the xrender
  // backend, and waits until it owns the selection and its picture is on
  // the screen.
  void StartCompositor() {
    picom_ = RunOn(server(), folder_, "picom",
                   {"picom", "--config", "/dev/null", "--backend", "xrender"});
    ASSERT_TRUE(WaitFor([&] { return CompositorOwner() != 0; }))
        << "picom never owned _NET_WM_CM_S0:\n"
        << ReadFile(folder_.File("picom.err"));
    ASSERT_TRUE(WaitFor([&] { return Pixel(0, 0) == kPicomRoot; }))
        << "picom's picture never reached the screen";
  }

  // Ends picom as a session ends it, and waits until the selection has no
  // owner and the server shows the windows itself again.
  void StopCompositor() {
    picom_->Signal(SIGTERM);
    ASSERT_TRUE(picom_->WaitExit()) << "picom does not end";
    ASSERT_TRUE(WaitFor([&] { return CompositorOwner() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return Pixel(0, 0) == kBareRoot; }))
        << "the root still shows picom's picture";
  }

  // Waits until no game window shows anything but what lies beneath
  // outside its outline, and the boards (when `boards`) have settled;
  // fails, saying where, if that never comes.
  Sight WaitForOnlyOutlines(const std::string& when, bool boards) {
    Sight sight;
    std::string wrong;
    const bool clean = WaitFor([&] {
      sight = Look();
      wrong.clear();
      int windows = 0;
      for (const TopWindow& w : sight.stack) {
        if (!IsGameWindow(w)) continue;
        ++windows;
        if (wrong.empty()) {
          wrong = OutsideNotBeneath(w, sight.stack, sight.strip, kBeneath);
        }
      }
      if (windows == 0) wrong = "no game window";
      if (boards && !sight.Settled()) wrong = "the boards have not settled";
      if (boards && wrong.empty()) wrong = PanelDifference(sight);
      return wrong.empty();
    });
    EXPECT_TRUE(clean) << when << ": " << wrong << "\n" << Listing();
    return sight;
  }

  // Every cell window of both boards has `depth` bits.
  void ExpectCellDepth(const Sight& sight, int depth, const std::string& when) {
    int others = 0;
    std::string first;
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        const auto cell = CellWindow(sight.stack, board, p);
        ASSERT_TRUE(cell) << when;
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(server().display(), cell->id, &a));
        if (a.depth != depth && others++ == 0) {
          first = cell->Describe() + " has " + std::to_string(a.depth);
        }
      }
    }
    EXPECT_EQ(others, 0) << when << ": cells not of depth " << depth
                         << ", the first: " << first;
  }

  // A click on a pixel of the cell's rectangle that its outline cuts away
  // (and no other game window covers) reaches the backdrop.
  void ExpectClickThrough(const Sight& sight, Board board, int position) {
    const auto cell = CellWindow(sight.stack, board, position);
    ASSERT_TRUE(cell);
    const Mask outline = cell->ShapeMask();
    int rx = -1, ry = -1;
    for (int y = 0; y < cell->height && rx < 0; ++y) {
      for (int x = 0; x < cell->width && rx < 0; ++x) {
        bool covered = outline.At(x, y);
        for (const TopWindow& o : sight.stack) {
          covered |= IsGameWindow(o) && o.Covers(cell->x + x, cell->y + y);
        }
        if (!covered) rx = cell->x + x, ry = cell->y + y;
      }
    }
    ASSERT_GE(rx, 0) << cell->Describe() << " has no cut-away pixel";
    backdrop_->Pressed(-1, -1);  // forgets what came before
    server().Click(rx, ry);
    EXPECT_TRUE(WaitFor([&] { return backdrop_->Pressed(rx, ry); }))
        << "a click at " << rx << ", " << ry << ", cut away from "
        << cell->Describe() << ", did not reach the window beneath";
  }

  // Places a ship with its bow at player cell `p` and waits for its looks.
  Sight PlaceShipAt(const Sight& sight, int p, const std::string& when) {
    EXPECT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, p));
    return WaitForSettled(when, [&](const Sight& s) {
      return s.Of(Board::Player)[p] == kBow &&
             s.Of(Board::Player)[p + 3] == kStern;
    });
  }

  std::unique_ptr<Backdrop> backdrop_;
  std::unique_ptr<Process> picom_;
};

TEST_P(LateCompositorTest, OnlyTheOutlinesShowAsACompositorComesAndGoes) {
  Display* d = server().display();
  const int screenDepth = DefaultDepth(d, DefaultScreen(d));
  const int s = GetParam().scale;
  GameLaunch launch;
  launch.env["PMK_SCALE"] = std::to_string(s);
  StartGame(launch);
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  ASSERT_EQ(CompositorOwner(), 0u) << "a compositor runs already";

  // The compositor comes while the start button stands: it still shows
  // its picture and nothing around it.
  ASSERT_NO_FATAL_FAILURE(StartCompositor());
  EXPECT_EQ(WaitForPicture(
                *button,
                OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
                pmk::StartButtonGrid()),
            "");
  WaitForOnlyOutlines("the start button under picom", false);

  // A stage under it: its windows are made for it, and show only their
  // outlines' pixels; a click on a cut-away pixel falls through.
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  Sight sight = WaitForOnlyOutlines("the fresh stage under picom", true);
  ASSERT_NO_FATAL_FAILURE(
      ExpectCellDepth(sight, 32, "the fresh stage under picom"));
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Player, 5));
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Computer, 17));
  // A ship: its cells change picture and outline.
  sight = PlaceShipAt(sight, 0, "a ship under picom");
  sight = WaitForOnlyOutlines("a ship under picom", true);
  ExpectBalloonPiecesMeet(sight.balloon, s);
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Player, 1));

  // The compositor ends in the middle of the stage: the next changes show
  // as right, and clicks still fall through.
  ASSERT_NO_FATAL_FAILURE(StopCompositor());
  sight = WaitForOnlyOutlines("the stage after picom", true);
  EXPECT_EQ(sight.Of(Board::Player)[0], kBow);
  sight = PlaceShipAt(sight, 20, "a ship after picom");
  sight = WaitForOnlyOutlines("a ship after picom", true);
  ExpectBalloonPiecesMeet(sight.balloon, s);
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Player, 22));
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Computer, 30));

  // The stage ends from the panel's menu (its last item); the next one's
  // windows have the screen's own visual again.
  ASSERT_TRUE(sight.panel);
  // (36, 20) is in the emblem between the counters, inside the outline.
  ASSERT_NO_FATAL_FAILURE(
      ChooseLastMenuItem(sight.panel->x + 36 * s, sight.panel->y + 20 * s));
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  sight = WaitForOnlyOutlines("the next stage after picom", true);
  ASSERT_NO_FATAL_FAILURE(
      ExpectCellDepth(sight, screenDepth, "the next stage after picom"));
  EXPECT_EQ(sight.Count(Board::Player, 0), 50);
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Player, 5));

  // The compositor comes again in the middle of that stage, over windows
  // made without it: a ship still shows only its outline's pixels.
  ASSERT_NO_FATAL_FAILURE(StartCompositor());
  sight = WaitForOnlyOutlines("the stage under picom again", true);
  sight = PlaceShipAt(sight, 10, "a ship under picom again");
  sight = WaitForOnlyOutlines("a ship under picom again", true);
  ExpectBalloonPiecesMeet(sight.balloon, s);
  ASSERT_NO_FATAL_FAILURE(ExpectClickThrough(sight, Board::Player, 12));
}

INSTANTIATE_TEST_SUITE_P(Scales, LateCompositorTest,
                         ::testing::ValuesIn(kScales),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e::game
