// The speech balloon on the headless backend: where its three pieces land
// in twips and in pixels, how they meet, and its life in time.
#include "balloon/balloon.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/cells.h"
#include "core/screen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "tests/support/fixture.h"

namespace {

using headless::WindowInfo;

const std::string kShipText = "船を3隻セットしてください";

class BalloonTest : public pmktest::GameFixture {
 protected:
  static WindowInfo Piece(const char* name) {
    const platform::HWND window = headless::FindWindow(name);
    EXPECT_NE(window, nullptr) << name;
    return window ? headless::Info(window) : WindowInfo{};
  }
  static bool AnyPieceShown() {
    return platform::IsWindowVisible(headless::FindWindow("frmL")) ||
           platform::IsWindowVisible(headless::FindWindow("frmC")) ||
           platform::IsWindowVisible(headless::FindWindow("frmR"));
  }
};

// A rectangle in twips, compared with a window's pixels after the
// platform's rounding.
struct TwipsBox {
  double left, top, width, height;
};
void ExpectAt(const WindowInfo& info, const TwipsBox& box) {
  EXPECT_EQ(info.left, platform::TwipsToPixelsX(box.left)) << info.name;
  EXPECT_EQ(info.top, platform::TwipsToPixelsY(box.top)) << info.name;
  EXPECT_EQ(info.width, platform::TwipsToPixelsX(box.width)) << info.name;
  EXPECT_EQ(info.height, platform::TwipsToPixelsY(box.height)) << info.name;
}

// The rectangles of a BalloonShapes entry, read from its record.
std::vector<platform::Rect> OutlineOf(int entry) {
  const auto& record = pmk::BalloonShapes[entry];
  std::vector<platform::Rect> rects;
  for (std::uint32_t i = 0; i < record.Count(); ++i) {
    const auto* w = &record.words[8 + 4 * i];
    rects.push_back({static_cast<int>(w[0]), static_cast<int>(w[1]),
                     static_cast<int>(w[2]), static_cast<int>(w[3])});
  }
  return rects;
}

TEST_F(BalloonTest, PiecesLandWhereTheAnchorPutsThemInBothDirections) {
  const double B = pmk::ScreenBottom();
  const std::string longText(40, 'x');
  struct Case {
    std::string text;
    double x;
    int direction;
    int leftPicture, rightPicture;
  };
  const Case cases[] = {
      {kShipText, 810, 0, 0, 1},
      {longText + kShipText, 810, 0, 0, 1},
      {kShipText, 3690, 1, 2, 3},
      {"敵全滅", 3690, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " direction " + std::to_string(c.direction));
    pmk::HideBalloon();
    pmk::ShowBalloon(c.text, c.x, B - 180, c.direction);
    const double w = platform::TextWidthTwips(pmk::kBalloonFont, c.text);
    const WindowInfo left = Piece("frmL");
    const WindowInfo centre = Piece("frmC");
    const WindowInfo right = Piece("frmR");
    if (c.direction == 0) {
      ExpectAt(left, {810, B - 330, 120, 270});
      ExpectAt(centre, {930, B - 320, w, 220});
      ExpectAt(right, {930 + w, B - 330, 105, 270});
    } else {
      ExpectAt(left, {c.x - 105 - w, B - 330, 105, 270});
      ExpectAt(centre, {c.x - w, B - 320, w, 220});
      ExpectAt(right, {c.x, B - 330, 120, 270});
    }
    // The tail's tip is 60 twips above the anchor's cell row.
    EXPECT_EQ(left.top + left.height, platform::TwipsToPixelsY(B - 60));

    EXPECT_EQ(left.picture,
              platform::PictureName(pmk::BalloonEndPicture(c.leftPicture)));
    EXPECT_EQ(right.picture,
              platform::PictureName(pmk::BalloonEndPicture(c.rightPicture)));
    EXPECT_EQ(left.region, OutlineOf(c.leftPicture));
    EXPECT_EQ(right.region, OutlineOf(c.rightPicture));
    ASSERT_EQ(centre.texts.size(), 1u);
    EXPECT_EQ(centre.texts[0].text, c.text);
    EXPECT_EQ(centre.texts[0].x, 0);
    EXPECT_EQ(centre.texts[0].y, platform::TwipsToPixelsY(40));
    for (const WindowInfo* piece : {&left, &centre, &right}) {
      EXPECT_TRUE(piece->visible) << piece->name;
      EXPECT_TRUE(piece->topmost) << piece->name;
      EXPECT_FALSE(piece->enabled) << piece->name;
    }
  }
}

TEST_F(BalloonTest, PiecesHaveTheirCaptionsAndTheCentreIsWhite) {
  pmk::ShowBalloon(kShipText, 810, 5000, 0);
  EXPECT_EQ(Piece("frmL").caption, "LEFT");
  EXPECT_EQ(Piece("frmC").caption, "CENTER");
  EXPECT_EQ(Piece("frmR").caption, "RIGHT");
  EXPECT_EQ(Piece("frmC").backColor, 0xFFFFFFu);
  EXPECT_TRUE(pmk::BalloonShapesLoaded);
}

// Where a balloon stands does not depend on whether one is up, also where
// a new piece's 150 twips round to another number of pixels (12 twips a
// pixel: 12 px, 144 twips).
TEST_F(BalloonTest, ABalloonShownWhileOneIsUpStandsWhereANewOneWould) {
  for (const double twipsPerPixel : {15.0, 12.0, 7.5}) {
    SCOPED_TRACE(twipsPerPixel);
    config.twipsPerPixel = twipsPerPixel;
    Restart();
    const double B = pmk::ScreenBottom();
    pmk::ShowBalloon("一つ目", 810, B - 180, 0);
    const WindowInfo first = Piece("frmL");
    const platform::HWND centre = headless::FindWindow("frmC");

    pmk::ShowBalloon(kShipText, 810, B - 180, 0);
    EXPECT_EQ(headless::FindWindow("frmC"), centre);  // the same windows
    EXPECT_EQ(Piece("frmL").top, first.top);
    pmk::HideBalloon();
    pmk::ShowBalloon(kShipText, 810, B - 180, 0);
    EXPECT_EQ(Piece("frmL").top, first.top);  // a new one, the same place
    // The old text is gone; only the new one and the two lines are drawn.
    pmk::ShowBalloon("三つ目", 810, B - 180, 0);
    EXPECT_EQ(Piece("frmL").top, first.top);
    const WindowInfo c = Piece("frmC");
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].text, "三つ目");
    EXPECT_EQ(c.lines.size(), 2u);
  }
  // At 15 twips a pixel the tail's tip is 60 twips above the anchor's cell
  // row, as on new pieces.
  config.twipsPerPixel = 15.0;
  Restart();
  const double B = pmk::ScreenBottom();
  pmk::ShowBalloon("一つ目", 810, B - 180, 0);
  pmk::ShowBalloon(kShipText, 810, B - 180, 0);
  EXPECT_EQ(Piece("frmL").top, platform::TwipsToPixelsY(B - 330));
}

// Any direction but 0 and 1 leaves the end pieces as they are and shifts
// nothing: after a balloon of direction 1, and on new pieces.
TEST_F(BalloonTest, AnOtherDirectionKeepsTheEndPiecesAndShiftsNothing) {
  const double B = pmk::ScreenBottom();
  for (int direction : {2, -1, 7}) {
    SCOPED_TRACE(direction);
    pmk::HideBalloon();
    pmk::ShowBalloon(kShipText, 3690, B - 180, 1);
    const WindowInfo left = Piece("frmL");
    const WindowInfo right = Piece("frmR");

    pmk::ShowBalloon("次", 3690, B - 180, direction);
    const WindowInfo left2 = Piece("frmL");
    const WindowInfo right2 = Piece("frmR");
    EXPECT_EQ(left2.picture, left.picture);
    EXPECT_EQ(right2.picture, right.picture);
    EXPECT_EQ(left2.width, left.width);
    EXPECT_EQ(left2.height, left.height);
    EXPECT_EQ(right2.width, right.width);
    EXPECT_EQ(left2.region, left.region);
    EXPECT_EQ(right2.region, right.region);
    EXPECT_EQ(left2.left, platform::TwipsToPixelsX(3690));  // no shift
    EXPECT_EQ(left2.top, left.top);  // where a new balloon stands
    EXPECT_EQ(left2.top, platform::TwipsToPixelsY(B - 180 - 150));
  }

  // New pieces keep their first pictures, no outline, 150 twips high.
  pmk::CloseBalloon();
  pmk::ShowBalloon(kShipText, 810, B - 180, 5);
  const WindowInfo left = Piece("frmL");
  EXPECT_EQ(left.picture, platform::PictureName(pmk::BalloonEndPicture(0)));
  EXPECT_EQ(Piece("frmR").picture,
            platform::PictureName(pmk::BalloonEndPicture(1)));
  EXPECT_FALSE(left.hasRegion);
  EXPECT_EQ(left.height, platform::TwipsToPixelsY(150));
  EXPECT_EQ(left.top, platform::TwipsToPixelsY(B - 330));
  EXPECT_EQ(Piece("frmC").left, left.left + left.width);
}

TEST_F(BalloonTest, HideBalloonWithNoneUpDoesNothing) {
  const headless::Counts before = headless::Alive();
  pmk::HideBalloon();
  pmk::HideBalloon();
  EXPECT_FALSE(AnyPieceShown());
  EXPECT_EQ(headless::Alive().windows, before.windows);
  EXPECT_TRUE(headless::Log().empty());

  pmk::ShowBalloon(kShipText, 810, 5000, 0);
  headless::ClearLog();
  pmk::HideBalloon();
  pmk::HideBalloon();
  EXPECT_FALSE(AnyPieceShown());
  EXPECT_FALSE(pmk::BalloonUp());
  // Hidden in the order frmL, frmC, frmR, once; nothing is destroyed.
  std::vector<std::string> logged;
  for (const auto& entry : headless::Log()) {
    logged.push_back(entry.window + " " + entry.what);
  }
  EXPECT_EQ(logged,
            (std::vector<std::string>{"frmL hide", "frmC hide", "frmR hide"}));
  EXPECT_EQ(headless::Alive().windows, before.windows + 3);
}

// The balloon is one view: a new message changes the pieces in place, and
// one that stands where the last one stood costs no move and no new look.
TEST_F(BalloonTest, ANewMessageChangesThePiecesInPlace) {
  const double B = pmk::ScreenBottom();
  pmk::ShowBalloon("あと3発セットしてください", 3690, B - 180, 0);
  const platform::HWND pieces[] = {headless::FindWindow("frmL"),
                                   headless::FindWindow("frmC"),
                                   headless::FindWindow("frmR")};
  const struct {
    bool hideFirst;
    std::vector<std::string> logged;
  } cases[] = {
      {false, {"frmL topmost", "frmC topmost", "frmR topmost"}},
      {true,
       {"frmL hide", "frmC hide", "frmR hide", "frmL topmost", "frmL show",
        "frmC topmost", "frmC show", "frmR topmost", "frmR show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hideFirst);
    headless::ClearLog();
    if (c.hideFirst) pmk::HideBalloon();
    pmk::ShowBalloon("あと2発セットしてください", 3690, B - 180, 0);
    std::vector<std::string> logged;
    for (const auto& entry : headless::Log()) {
      logged.push_back(entry.window + " " + entry.what);
    }
    EXPECT_EQ(logged, c.logged);
    EXPECT_EQ(headless::FindWindow("frmL"), pieces[0]);
    EXPECT_EQ(headless::FindWindow("frmC"), pieces[1]);
    EXPECT_EQ(headless::FindWindow("frmR"), pieces[2]);
    EXPECT_EQ(pmktest::BalloonText(), "あと2発セットしてください");
  }
}

// The timed message stands on its anchor (here the player's first cell, as
// the outcome of a turn has it) for exactly its time on the virtual clock,
// then goes.
TEST_F(BalloonTest, TimedMessageStandsOnItsAnchorForItsTime) {
  pmk::BuildBoards(pmktest::TestSession());
  const std::uint32_t start = headless::Now();
  std::string textMidway;
  WindowInfo leftMidway{};
  bool upJustBefore = false;
  headless::At(start + 1000, [&] {
    textMidway = pmktest::BalloonText();
    leftMidway = Piece("frmL");
  });
  headless::At(start + 1999, [&] { upJustBefore = pmk::BalloonUp(); });

  pmk::ShowTimedMessage(
      "敵全滅", 2000, pmk::BalloonAnchor{pmk::PlayerAnchorX(), pmk::AnchorY()});

  EXPECT_EQ(headless::Now() - start, 2000u);
  EXPECT_EQ(textMidway, "敵全滅");
  EXPECT_TRUE(upJustBefore);
  EXPECT_FALSE(AnyPieceShown());
  // One cell height above the first player cell, which is 180 twips high.
  const double cellTop = pmk::CellTop(pmk::ScreenBottom(), 0);
  EXPECT_EQ(leftMidway.left, platform::TwipsToPixelsX(pmk::PlayerCellLeft(0)));
  EXPECT_EQ(leftMidway.top, platform::TwipsToPixelsY(cellTop - 180 - 150));
  int shows = 0, hides = 0;
  for (const auto& entry : headless::Log()) {
    if (entry.window != "frmL") continue;
    if (entry.what == "show") {
      ++shows;
      EXPECT_EQ(entry.tick, start);
    }
    if (entry.what == "hide") {
      ++hides;
      EXPECT_EQ(entry.tick, start + 2000);
    }
  }
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(hides, 1);
}

TEST_F(BalloonTest, TimedMessageWithoutAnAnchorOnlyTakesItsTime) {
  const std::uint32_t start = headless::Now();
  pmk::ShowTimedMessage("敵全滅", 500, std::nullopt);
  EXPECT_EQ(headless::Now() - start, 500u);
  EXPECT_FALSE(AnyPieceShown());
}

// At every scale, and wherever the anchor's twips fall between pixels, the
// centre piece touches both end pieces, starts on their border row 1, and
// its two lines lie on the border rows 1 and 15 of the end pictures.
class BalloonPixelTest : public BalloonTest,
                         public ::testing::WithParamInterface<double> {};

TEST_P(BalloonPixelTest, PiecesMeetAndLinesContinueTheBorderRows) {
  config.twipsPerPixel = GetParam();
  Restart();
  const double t = GetParam();
  const double B = pmk::ScreenBottom();
  const double anchorsX[] = {810, 810 + t / 2, 3690.3, 7 * t + t / 2};
  const double offsetsY[] = {0, 0.47 * t, 0.55 * t, 0.67 * t, 0.8 * t, 0.9 * t};
  const std::string texts[] = {kShipText, "あと2発セットしてください", ""};
  for (int direction : {0, 1}) {
    for (double x : anchorsX) {
      for (double dy : offsetsY) {
        for (const std::string& text : texts) {
          SCOPED_TRACE(testing::Message()
                       << "direction " << direction << " x " << x << " dy "
                       << dy << " text '" << text << "'");
          pmk::HideBalloon();
          pmk::ShowBalloon(text, x, B - 180 - dy, direction);
          const WindowInfo l = Piece("frmL");
          const WindowInfo c = Piece("frmC");
          const WindowInfo r = Piece("frmR");
          const auto& leftGrid = pmk::BalloonEndGrid(direction == 0 ? 0 : 2);
          const auto& rightGrid = pmk::BalloonEndGrid(direction == 0 ? 1 : 3);

          // The end pieces are their pictures, pixel for pixel.
          EXPECT_EQ(l.width, leftGrid.width);
          EXPECT_EQ(l.height, leftGrid.height);
          EXPECT_EQ(r.width, rightGrid.width);
          EXPECT_EQ(r.height, rightGrid.height);
          // No gap and no overlap.
          EXPECT_EQ(c.left, l.left + l.width);
          EXPECT_EQ(r.left, c.left + c.width);
          EXPECT_EQ(c.width, platform::TwipsToPixelsX(platform::TextWidthTwips(
                                 pmk::kBalloonFont, text)));
          EXPECT_EQ(r.top, l.top);
          EXPECT_EQ(c.top, l.top + 1);
          EXPECT_EQ(c.height, 15);
          if (direction == 1) {
            EXPECT_EQ(r.left, platform::TwipsToPixelsX(x));
          } else {
            EXPECT_EQ(l.left, platform::TwipsToPixelsX(x));
          }

          // Each line lies on a row where both seams of the end pictures
          // are black: rows 1 and 15.
          ASSERT_EQ(c.lines.size(), 2u);
          std::vector<int> rows;
          for (const auto& line : c.lines) {
            EXPECT_EQ(line.y1, line.y2);
            EXPECT_EQ(line.x1, 0);
            EXPECT_GE(line.x2, c.width - 1);
            EXPECT_EQ(line.rgb, 0u);
            EXPECT_EQ(line.width, 1);
            const int row = c.top + line.y1 - l.top;
            rows.push_back(row);
            EXPECT_EQ(leftGrid.At(leftGrid.width - 1, row), 0xFF000000u);
            EXPECT_EQ(rightGrid.At(0, row), 0xFF000000u);
          }
          EXPECT_EQ(rows, (std::vector<int>{1, 15}));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, BalloonPixelTest,
                         ::testing::Values(15.0, 12.0, 10.0, 7.5, 20.0,
                                           1440.0 / 101));

// At a scale of 2 or 3 every picture row is that many device rows: the end
// pieces are their pictures scaled, the centre piece starts one picture row
// below them and is 15 picture rows high, and its lines, one picture row
// thick, lie on the scaled border rows 1 and 15 of the end pictures.
class BalloonScaleTest : public BalloonTest,
                         public ::testing::WithParamInterface<int> {};

TEST_P(BalloonScaleTest, PiecesMeetWithEveryRowScaled) {
  const int s = GetParam();
  config.scale = s;
  Restart();
  const double t = platform::TwipsPerPixelX();
  ASSERT_DOUBLE_EQ(t, 15.0 / s);
  const double B = pmk::ScreenBottom();
  for (int direction : {0, 1}) {
    for (double x : {810.0, 810 + t / 2, 3690.3}) {
      for (const std::string& text : {kShipText, std::string("あと2発")}) {
        SCOPED_TRACE(testing::Message() << "direction " << direction << " x "
                                        << x << " text '" << text << "'");
        pmk::HideBalloon();
        pmk::ShowBalloon(text, x, B - 180, direction);
        const WindowInfo l = Piece("frmL");
        const WindowInfo c = Piece("frmC");
        const WindowInfo r = Piece("frmR");
        const auto& leftGrid = pmk::BalloonEndGrid(direction == 0 ? 0 : 2);
        const auto& rightGrid = pmk::BalloonEndGrid(direction == 0 ? 1 : 3);
        EXPECT_EQ(l.width, s * leftGrid.width);
        EXPECT_EQ(l.height, s * leftGrid.height);
        EXPECT_EQ(r.width, s * rightGrid.width);
        EXPECT_EQ(r.height, s * rightGrid.height);
        // The 96-dpi sizes in twips, so the same places as at scale 1.
        EXPECT_DOUBLE_EQ(platform::WindowHeightTwips(l.handle), 270);
        EXPECT_DOUBLE_EQ(platform::WindowWidthTwips(l.handle),
                         leftGrid.width * 15.0);
        EXPECT_EQ(c.left, l.left + l.width);
        EXPECT_EQ(r.left, c.left + c.width);
        EXPECT_EQ(r.top, l.top);
        EXPECT_EQ(c.top, l.top + s);
        EXPECT_EQ(c.height, 15 * s);
        // The text fits: the centre piece is as wide as the text at s times
        // its 96-dpi size.
        EXPECT_EQ(c.width, platform::TwipsToPixelsX(platform::TextWidthTwips(
                               pmk::kBalloonFont, text)));
        ASSERT_EQ(c.texts.size(), 1u);
        EXPECT_EQ(c.texts[0].text, text);
        // Each end piece's outline is its record scaled.
        const auto scaled = [s](std::vector<platform::Rect> rects) {
          for (platform::Rect& q : rects) {
            q = {q.left * s, q.top * s, q.right * s, q.bottom * s};
          }
          return rects;
        };
        EXPECT_EQ(l.region, scaled(OutlineOf(direction == 0 ? 0 : 2)));
        EXPECT_EQ(r.region, scaled(OutlineOf(direction == 0 ? 1 : 3)));

        ASSERT_EQ(c.lines.size(), 2u);
        std::vector<int> rows;
        for (const auto& line : c.lines) {
          EXPECT_EQ(line.y1, line.y2);
          EXPECT_EQ(line.x1, 0);
          EXPECT_GE(line.x2, c.width - 1);
          EXPECT_EQ(line.width, s);
          // Every device row the line covers is on the same picture row,
          // black at both seams.
          const int first = c.top + line.y1 - l.top;
          EXPECT_EQ(first % s, 0);
          rows.push_back(first / s);
          EXPECT_EQ(leftGrid.At(leftGrid.width - 1, first / s), 0xFF000000u);
          EXPECT_EQ(rightGrid.At(0, first / s), 0xFF000000u);
        }
        EXPECT_EQ(rows, (std::vector<int>{1, 15}));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, BalloonScaleTest, ::testing::Values(2, 3, 4));

}  // namespace
