// Cutting windows to the stored outlines on the headless backend: every
// outline against its picture, the byte lengths handed over, the two fatal
// failures, replacing an outline, and the window sizes.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shapes/looks.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "tests/shapes/records.h"

namespace {

using shapestest::RectsOf;

const std::string kLoadFailed = "リージョンデータの読み込みに失敗しました。";
const std::string kShapeFailed = "ウィンドウの整形に失敗しました。";

class ShapeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    pmk::LoadBalloonShapes();
    pmk::LoadShapes();
  }
  void TearDown() override { headless::Reset(); }

  // A shown popup at the screen's top-left corner, so window and screen
  // pixels coincide.
  static platform::HWND NewWindow(const std::string& name = "shaped") {
    const platform::HWND window =
        platform::CreateWindow(platform::WindowKind::Popup, name);
    platform::MoveWindowTwips(window, 0, 0);
    platform::ShowWindow(window, true);
    return window;
  }
};

// ---------------------------------------------------------------------------
// Every outline covers exactly the pixels of its picture that are not the
// key colour.

struct MaskCase {
  std::string name;
  bool balloon;  // BalloonShapes, else CellShapes
  int entry;
  std::function<const pmk::PixelGrid&()> grid;
  std::uint32_t key;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

// "first middle" -> "FirstMiddle", for test names.
std::string TestName(const char* name) {
  std::string out;
  bool up = true;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == ' ') {
      up = true;
    } else {
      out += up ? static_cast<char>(std::toupper(*c)) : *c;
      up = false;
    }
  }
  return out;
}

// Every look of the game's table that has an outline.
std::vector<MaskCase> MaskCases() {
  std::vector<MaskCase> cases;
  for (const pmk::LookEntry& e : pmk::kLooks) {
    if (e.outlines == pmk::Outlines::None) continue;
    const pmk::Look look = e.look;
    const std::uint32_t key =
        e.pictures == pmk::Pictures::Sprite         ? pmk::kSpriteKey
        : e.pictures == pmk::Pictures::StartButton  ? pmk::kStartButtonKey
        : e.pictures == pmk::Pictures::ControlPanel ? pmk::kControlPanelKey
                                                    : pmk::kBalloonKey;
    cases.push_back(
        {TestName(e.name), e.outlines == pmk::Outlines::Balloon, e.outline,
         [look]() -> const pmk::PixelGrid& { return pmk::GridOf(look); }, key});
  }
  return cases;
}

// The table names each sprite and each filled outline once.
TEST(LookTable, EverySpriteAndFilledOutlineOnce) {
  std::set<int> sprites, cellOutlines, balloonOutlines, balloonEnds;
  for (const pmk::LookEntry& e : pmk::kLooks) {
    if (e.pictures == pmk::Pictures::Sprite) {
      EXPECT_TRUE(sprites.insert(e.picture).second) << e.name;
    }
    if (e.pictures == pmk::Pictures::BalloonEnd) {
      EXPECT_TRUE(balloonEnds.insert(e.picture).second) << e.name;
    }
    if (e.outlines == pmk::Outlines::Cell) {
      EXPECT_TRUE(cellOutlines.insert(e.outline).second) << e.name;
    }
    if (e.outlines == pmk::Outlines::Balloon) {
      EXPECT_TRUE(balloonOutlines.insert(e.outline).second) << e.name;
    }
  }
  const auto upTo = [](int last) {
    std::set<int> all;
    for (int i = 0; i <= last; ++i) all.insert(i);
    return all;
  };
  EXPECT_EQ(sprites, upTo(12));
  EXPECT_EQ(cellOutlines, upTo(14));  // 15 is never filled
  EXPECT_EQ(balloonOutlines, upTo(3));
  EXPECT_EQ(balloonEnds, upTo(3));
}

// Sizes the window the way its owner does: the cells, the start button and
// the panel through their helpers, an end piece as the balloon sizes it (270
// twips high, 120 or 105 wide).
void SizeFor(platform::HWND window, const MaskCase& c) {
  if (c.balloon) {
    platform::SetWindowHeightTwips(window, 270);
    platform::SetWindowWidthTwips(window, c.grid().width == 8 ? 120 : 105);
  } else if (c.entry == pmk::OutlineOf(pmk::Look::StartButton)) {
    pmk::SizeStartButton(window);
  } else if (c.entry == pmk::OutlineOf(pmk::Look::ControlPanel)) {
    pmk::SizeControlPanel(window);
  } else {
    pmk::SizeCell(window);
  }
}

class OutlineMatchesPicture : public ShapeWindow,
                              public ::testing::WithParamInterface<MaskCase> {};

TEST_P(OutlineMatchesPicture, ExactlyTheNonKeyPixels) {
  const MaskCase& c = GetParam();
  const pmk::PixelGrid& grid = c.grid();
  const platform::HWND window = NewWindow();
  SizeFor(window, c);
  // The window is exactly as large as its picture.
  ASSERT_EQ(headless::Info(window).width, grid.width);
  ASSERT_EQ(headless::Info(window).height, grid.height);

  std::uint32_t count = 0;
  if (c.balloon) {
    pmk::ApplyBalloonShape(c.entry, window);
    count = pmk::BalloonShapes[static_cast<std::size_t>(c.entry)].Count();
  } else {
    pmk::ApplyShape(c.entry, window);
    count = pmk::CellShapes[static_cast<std::size_t>(c.entry)].Count();
  }
  EXPECT_EQ(headless::LastRegionByteLength(), 32 + 16 * count);
  EXPECT_EQ(headless::Info(window).region.size(), count);

  int mismatches = 0;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const bool painted = (grid.At(x, y) & 0xFFFFFFu) != c.key;
      const bool covered = headless::HitTest(window, x, y);
      if (painted != covered && ++mismatches <= 10)
        ADD_FAILURE() << "pixel (" << x << "," << y << "): picture "
                      << (painted ? "painted" : "key") << ", outline "
                      << (covered ? "covers" : "cuts");
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryOutline, OutlineMatchesPicture,
                         ::testing::ValuesIn(MaskCases()),
                         [](const ::testing::TestParamInfo<MaskCase>& info) {
                           return info.param.name;
                         });

// At a scale of 2 or 3 the window is s times its picture, and its outline
// is the record scaled: every picture pixel a square of s x s device pixels,
// covered or cut as a whole.
class ScaledOutlineMatchesPicture
    : public ShapeWindow,
      public ::testing::WithParamInterface<std::tuple<MaskCase, int>> {};

TEST_P(ScaledOutlineMatchesPicture, EveryPictureDevicePixelCoveredOrCut) {
  const MaskCase& c = std::get<0>(GetParam());
  const int s = std::get<1>(GetParam());
  headless::Config config;
  config.scale = s;
  headless::Reset(config);
  pmk::LoadBalloonShapes();
  pmk::LoadShapes();
  const pmk::PixelGrid& grid = c.grid();
  const platform::HWND window = NewWindow();
  SizeFor(window, c);
  ASSERT_EQ(headless::Info(window).width, s * grid.width);
  ASSERT_EQ(headless::Info(window).height, s * grid.height);
  if (c.balloon) {
    pmk::ApplyBalloonShape(c.entry, window);
  } else {
    pmk::ApplyShape(c.entry, window);
  }
  int mismatches = 0;
  for (int y = 0; y < s * grid.height; ++y) {
    for (int x = 0; x < s * grid.width; ++x) {
      const bool painted = (grid.At(x / s, y / s) & 0xFFFFFFu) != c.key;
      if (painted != headless::HitTest(window, x, y) && ++mismatches <= 10)
        ADD_FAILURE() << "device pixel (" << x << "," << y << ")";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOutline, ScaledOutlineMatchesPicture,
    ::testing::Combine(::testing::ValuesIn(MaskCases()),
                       ::testing::Values(2, 3)),
    [](const ::testing::TestParamInfo<std::tuple<MaskCase, int>>& info) {
      return std::get<0>(info.param).name + "_x" +
             std::to_string(std::get<1>(info.param));
    });

// ---------------------------------------------------------------------------
// What is handed to the platform.

TEST_F(ShapeWindow, HandsTheRecordsByteLengthToThePlatform) {
  const platform::HWND window = NewWindow();
  pmk::ApplyShape(0, window);
  EXPECT_EQ(headless::LastRegionByteLength(), 112u);
  pmk::ApplyShape(11, window);
  EXPECT_EQ(headless::LastRegionByteLength(), 672u);
  pmk::ApplyBalloonShape(1, window);
  EXPECT_EQ(headless::LastRegionByteLength(), 352u);
  pmk::ApplyBalloonShape(0, window);
  EXPECT_EQ(headless::LastRegionByteLength(), 240u);
}

TEST_F(ShapeWindow, TheRegionIsTheRecordsRectanglesInStoredOrder) {
  const platform::HWND window = NewWindow();
  pmk::ApplyShape(12, window);
  const std::vector<platform::Rect> applied = headless::Info(window).region;
  const std::vector<platform::Rect> stored = RectsOf(pmk::CellShapes[12]);
  ASSERT_EQ(applied.size(), stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(applied[i].left, stored[i].left) << i;
    EXPECT_EQ(applied[i].top, stored[i].top) << i;
    EXPECT_EQ(applied[i].right, stored[i].right) << i;
    EXPECT_EQ(applied[i].bottom, stored[i].bottom) << i;
  }
}

TEST_F(ShapeWindow, ASecondShapeReplacesTheFirst) {
  const platform::HWND window = NewWindow("sfrmR");
  pmk::SizeCell(window);
  pmk::ApplyShape(0, window);
  pmk::ApplyShape(9, window);
  const headless::WindowInfo info = headless::Info(window);
  EXPECT_EQ(info.region.size(), pmk::CellShapes[9].Count());
  // (1,5) belongs to the blast but not to the wave; (2,9) to the wave but
  // not to the blast.
  EXPECT_TRUE(headless::HitTest(window, 1, 5));
  EXPECT_FALSE(headless::HitTest(window, 2, 9));
  // The first region went with its outline.
  EXPECT_EQ(headless::Alive().regions, 1);
}

TEST_F(ShapeWindow, AShapeGivenWhileHiddenHoldsOnceShown) {
  const platform::HWND window =
      platform::CreateWindow(platform::WindowKind::Popup, "hidden");
  platform::MoveWindowTwips(window, 0, 0);
  pmk::SizeCell(window);
  pmk::ApplyShape(2, window);
  platform::ShowWindow(window, true);
  EXPECT_TRUE(headless::HitTest(window, 2, 9));
  EXPECT_FALSE(headless::HitTest(window, 6, 6));
}

// ---------------------------------------------------------------------------
// Failures end the program after a message box.

struct FatalCase {
  std::string name;
  bool balloon;
  int entry;
  std::function<void()> fault;
  std::string text;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class ShapeFailure : public ShapeWindow,
                     public ::testing::WithParamInterface<FatalCase> {};

TEST_P(ShapeFailure, ShowsTheMessageAndEndsTheProgram) {
  const FatalCase& c = GetParam();
  const platform::HWND window = NewWindow();
  std::vector<std::pair<std::string, std::string>> boxes;
  headless::OnMessageBox(
      [&](const std::string& text, const std::string& title) {
        boxes.emplace_back(text, title);
      });
  if (c.fault) c.fault();
  std::optional<int> exitCode;
  try {
    if (c.balloon)
      pmk::ApplyBalloonShape(c.entry, window);
    else
      pmk::ApplyShape(c.entry, window);
  } catch (const platform::ProgramExit& e) {
    exitCode = e.code;
  }
  ASSERT_TRUE(exitCode.has_value()) << "the program went on";
  EXPECT_EQ(*exitCode, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, c.text);
  EXPECT_EQ(boxes[0].second, "PMK");
  EXPECT_FALSE(headless::Info(window).hasRegion);
  EXPECT_EQ(headless::Alive().regions, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothTables, ShapeFailure,
    ::testing::Values(
        FatalCase{"CellRegionRefused", false, 0,
                  [] { headless::FailExtCreateRegion(); }, kLoadFailed},
        FatalCase{"BalloonRegionRefused", true, 1,
                  [] { headless::FailExtCreateRegion(); }, kLoadFailed},
        FatalCase{"CellWindowRefused", false, 11,
                  [] { headless::FailSetWindowRgn(); }, kShapeFailed},
        FatalCase{"BalloonWindowRefused", true, 0,
                  [] { headless::FailSetWindowRgn(); }, kShapeFailed},
        // The never-filled entries hold no record the platform accepts.
        FatalCase{"CellEntry15", false, 15, nullptr, kLoadFailed},
        FatalCase{"BalloonEntry4", true, 4, nullptr, kLoadFailed}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
      return info.param.name;
    });

// An entry outside the table is a programming error: it stops at the
// assertion, or, without assertions, ends the program like a record that
// cannot be read. It never reads past the table.
TEST_F(ShapeWindow, AnEntryOutsideTheTableNeverReadsPastIt) {
  const platform::HWND window = NewWindow();
#ifdef NDEBUG
  int boxes = 0;
  headless::OnMessageBox([&](const std::string& text, const std::string&) {
    EXPECT_EQ(text, kLoadFailed);
    ++boxes;
  });
  EXPECT_THROW(pmk::ApplyShape(16, window), platform::ProgramExit);
  EXPECT_THROW(pmk::ApplyShape(-1, window), platform::ProgramExit);
  EXPECT_THROW(pmk::ApplyBalloonShape(5, window), platform::ProgramExit);
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(headless::LastRegionByteLength(), 0u);
#else
  EXPECT_DEATH(pmk::ApplyShape(16, window), "entry");
  EXPECT_DEATH(pmk::ApplyBalloonShape(-1, window), "entry");
#endif
}

// ---------------------------------------------------------------------------
// Sizes: height first, then width, in twips; at 15 twips per pixel the
// windows take their outlines' pixel sizes.

TEST_F(ShapeWindow, SizeHelpersSetHeightThenWidth) {
  const struct {
    const char* name;
    void (*size)(platform::HWND);
    int width, height;  // pixels
  } cases[] = {{"SizeCell", pmk::SizeCell, 12, 12},
               {"SizeStartButton", pmk::SizeStartButton, 80, 21},
               {"SizeControlPanel", pmk::SizeControlPanel, 73, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::HWND window = NewWindow(c.name);
    platform::SetWindowWidthTwips(window, 300);
    platform::SetWindowHeightTwips(window, 300);
    headless::ClearLog();
    c.size(window);
    EXPECT_EQ(headless::Info(window).width, c.width);
    EXPECT_EQ(headless::Info(window).height, c.height);
    std::vector<std::string> sizes;
    for (const headless::LogEntry& e : headless::Log())
      if (e.window == c.name && e.what == "size") sizes.push_back(e.detail);
    const std::string w = std::to_string(c.width);
    const std::string h = std::to_string(c.height);
    EXPECT_EQ(sizes, (std::vector<std::string>{"20," + h, w + "," + h}));
  }
}

}  // namespace
