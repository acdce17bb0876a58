// The game on a high-density screen: at 2x (the desktop's Xft.dpi of 192)
// and at 3x (PMK_SCALE=3) every window stands at its place in twips at 15 /
// scale twips per pixel, its outline is its record scaled, its pixels its
// picture scaled, and the text fits the balloon and the counters.
#include <algorithm>
#include <sstream>

#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

struct ScaleCase {
  const char* name;
  int scale;
  int width, height;      // the screen
  const char* resources;  // the desktop's X resources
  const char* pmkScale;   // PMK_SCALE, or null
};

const ScaleCase kScales[] = {
    {"Dpi192", 2, 2048, 1536, "Xft.dpi:\t192\n", nullptr},
    {"PmkScale3", 3, 3072, 2304, "", "3"},
};

// What is written over a window's picture: every pixel of its outline where
// the screen differs from the picture at scale s.
Mask Differences(const TopWindow& w, const pmk::PixelGrid& picture,
                 const Image& shot, int s) {
  const Mask outline = w.ShapeMask();
  Mask ink(w.width, w.height);
  for (int y = 0; y < w.height; ++y) {
    for (int x = 0; x < w.width; ++x) {
      const std::uint32_t want = picture.At(x / s, y / s) & 0xFFFFFF;
      ink.Set(x, y, outline.At(x, y) && shot.At(w.x + x, w.y + y) != want);
    }
  }
  return ink;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

class ScaleTest : public GameTest,
                  public ::testing::WithParamInterface<ScaleCase> {
 protected:
  ScaleTest() {
    screenWidth_ = GetParam().width;
    screenHeight_ = GetParam().height;
  }
  void SetUp() override {
    GameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetView(GetParam().scale, GetParam().height);
    if (*GetParam().resources) server().SetResources(GetParam().resources);
  }
  int s() const { return GetParam().scale; }

  void Start() {
    GameLaunch launch;
    if (GetParam().pmkScale) launch.env["PMK_SCALE"] = GetParam().pmkScale;
    StartGame(launch);
  }

  // Presses and releases the warship, then waits for 100 cells, the panel
  // and the balloon.
  void StartStage() {
    const auto button = WaitForStartButton();
    ASSERT_TRUE(button);
    const int x = button->x + 25 * s(), y = button->y + 11 * s();
    ASSERT_TRUE(button->Covers(x, y));
    server().Click(x, y);
    std::string missing;
    const bool up = WaitFor([&] {
      stack_ = server().MappedWindows();
      std::ostringstream out;
      for (Board board : {Board::Player, Board::Computer}) {
        for (int p = 0; p < 50; ++p) {
          if (!CellWindow(stack_, board, p)) out << "cell " << p << "; ";
        }
      }
      if (!WindowAt(stack_, PanelPlace(), kPanelWidth, kPanelHeight))
        out << "panel; ";
      if (BalloonPieces(stack_).size() != 3) out << "balloon; ";
      missing = out.str();
      return missing.empty() || !game().Running();
    });
    ASSERT_TRUE(up && game().Running()) << missing << "\n" << Listing();
  }

  std::vector<TopWindow> stack_;
};

TEST_P(ScaleTest, StartButtonIsItsPictureScaledAtTheBottomLeft) {
  Start();
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button) << Listing();
  EXPECT_EQ(button->x, 0);
  EXPECT_EQ(button->y + button->height, GetParam().height);
  EXPECT_EQ(button->width, 80 * s());
  EXPECT_EQ(button->height, 21 * s());
  const Mask outline =
      OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight);
  ASSERT_EQ(outline, PictureMask(pmk::StartButtonGrid(), pmk::kStartButtonKey));
  EXPECT_TRUE(button->shaped);
  EXPECT_EQ(button->ShapeMask(), outline)
      << button->ShapeMask().Compare(outline);
  EXPECT_EQ(WaitForPicture(*button, outline, pmk::StartButtonGrid()), "");
}

TEST_P(ScaleTest, CellsPanelAndBalloonStandScaledAndShowTheirPicturesScaled) {
  Start();
  ASSERT_NO_FATAL_FAILURE(StartStage());

  // 100 cells at s times their places (as the twips round), each cut to
  // the water outline scaled and showing the water sprite scaled.
  EXPECT_EQ(CellPlace(Board::Player, 0).x, 54 * s());
  EXPECT_EQ(CellPlace(Board::Computer, 49).x, 312 * s());
  EXPECT_EQ(WaitForCellsShowingWater(12 * s()), "");

  // The balloon: end pieces of 8 x 18 and 7 x 18 picture pixels, scaled,
  // the centre one picture row lower, all meeting, their outlines scaled.
  const auto pieces = BalloonPieces(stack_);
  ASSERT_EQ(pieces.size(), 3u) << Listing();
  const TopWindow& left = pieces[0];
  const TopWindow& centre = pieces[1];
  EXPECT_EQ(centre.height, 15 * s());
  ExpectBalloonPiecesMeet(pieces, s());
  // Its lines, s rows thick, continue the border rows 1 and 15 of the end
  // pictures; the text lies wholly between them and spans the centre piece.
  const std::uint32_t border = pmk::BalloonEndGrid(0).At(7, 1) & 0xFFFFFF;
  Box ink;
  EXPECT_TRUE(WaitFor([&] {
    const Image c = server().Grab(centre);
    ink = Box{};
    for (int y = 0; y < centre.height; ++y) {
      const int row = (centre.y + y - left.y) / s();  // of the end pictures
      for (int x = 0; x < centre.width; ++x) {
        const std::uint32_t p = c.At(centre.x + x, centre.y + y);
        if (row == 1 || row == 15) {
          if (p != border) return false;
        } else if (p != 0xFFFFFF) {
          ink.Add(x, y);
        }
      }
    }
    return !ink.empty();
  })) << "the centre piece's border rows or its text never showed";
  EXPECT_GT(ink.top, 0);
  EXPECT_LT(ink.bottom, centre.height - s());
  // Text of s times its 96-dpi size: at least 8 picture rows high, and from
  // near one end of the centre piece to near the other.
  EXPECT_GE(ink.bottom - ink.top + 1, 8 * s());
  EXPECT_LE(ink.left, 2 * s());
  EXPECT_GE(ink.right, centre.width - 1 - 2 * s());

  // The panel: its picture scaled outside the counters' boxes; the digits
  // written inside them, clear of their edges.
  const auto panel = WindowAt(stack_, PanelPlace(), kPanelWidth, kPanelHeight);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->x, 144 * s());
  EXPECT_EQ(panel->width, 73 * s());
  EXPECT_EQ(panel->height, 33 * s());
  const Mask outline =
      OutlineMask(pmk::Look::ControlPanel, kPanelWidth, kPanelHeight);
  EXPECT_EQ(panel->ShapeMask(), outline) << panel->ShapeMask().Compare(outline);
  const std::vector<PixelRect> boxes = {
      {4 * s(), 16 * s(), 15 * s(), 17 * s()},
      {57 * s(), 16 * s(), 15 * s(), 17 * s()}};
  EXPECT_EQ(WaitForPicture(*panel, outline, pmk::ControlPanelGrid(), boxes),
            "");
  const Mask digits =
      Differences(*panel, pmk::ControlPanelGrid(), server().Grab(*panel), s());
  for (const PixelRect& b : boxes) {
    Box in;
    for (int y = b.y; y < b.y + b.height; ++y) {
      for (int x = b.x; x < b.x + b.width; ++x) {
        if (digits.At(x, y)) in.Add(x, y);
      }
    }
    ASSERT_FALSE(in.empty()) << "no digits in the box at " << b.x;
    EXPECT_LT(in.right, b.x + b.width - 1);
    EXPECT_GT(in.top, b.y);
    EXPECT_LT(in.bottom, b.y + b.height - 1);
    // Two digits of s times their 96-dpi size.
    EXPECT_GE(in.bottom - in.top + 1, 6 * s());
    EXPECT_GE(in.right - in.left + 1, 8 * s());
  }
}

TEST_P(ScaleTest, AShipPlacedByAClickShowsItsSpritesScaled) {
  Start();
  ASSERT_NO_FATAL_FAILURE(StartStage());
  const auto cell = CellWindow(stack_, Board::Player, 0);
  ASSERT_TRUE(cell);
  const int x = cell->x + 6 * s(), y = cell->y + 7 * s();
  ASSERT_TRUE(cell->Covers(x, y));
  server().Click(x, y);
  const std::string ship =
      "bow, first middle, second middle, stern, water, water";
  std::string looks;
  EXPECT_TRUE(WaitFor([&] {
    looks = LookNames(ReadBoard(server(), Board::Player), 0, 6);
    return looks == ship;
  })) << "looks of player cells 0-5: "
      << looks;
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return info.param.name;
                         });

// A PMK_SCALE that is not 1 to 4 is named in one line on standard error,
// and the game takes the scale of the screen's DPI.
class BadScaleTest : public GameTest {
 protected:
  BadScaleTest() {
    screenWidth_ = 2048;
    screenHeight_ = 1536;
  }
};

TEST_F(BadScaleTest, OneLineOnStandardErrorAndTheDpisScale) {
  SetView(2, 1536);
  server().SetResources("Xft.dpi:\t192\n");
  GameLaunch launch;
  launch.env["PMK_SCALE"] = "5";
  StartGame(launch);
  ASSERT_TRUE(WaitForStartButton()) << Listing();
  const std::string err = game().Stderr();
  std::istringstream lines(err);
  int named = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("PMK_SCALE") != std::string::npos) ++named;
  }
  EXPECT_EQ(named, 1) << err;
}

}  // namespace
}  // namespace e2e::game
