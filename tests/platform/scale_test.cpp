// The whole-number scale: how it is chosen from the DPI and PMK_SCALE, and
// what every backend derives from it (twips per pixel, font pixel sizes,
// picture pixels, outlines), run on the headless backend.
#include "platform/common/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/common/region_data.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/platform/record_builder.h"

namespace {

using platform::detail::ChooseScale;

struct Choice {
  double dpi;
  const char* override;  // PMK_SCALE, null when unset
  int scale;
  bool warns;
};

TEST(ChooseScale, FromTheDpiRoundedHalfUpOrFromPmkScale) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Choice cases[] = {
      {96, nullptr, 1, false},
      {72, nullptr, 1, false},  // below 96: still 1
      {1, nullptr, 1, false},
      {119.9, nullptr, 1, false},
      {120, nullptr, 1, false},  // 1.25
      {143.9, nullptr, 1, false},
      {144, nullptr, 2, false},  // 1.5: halves go up
      {168, nullptr, 2, false},  // 1.75
      {192, nullptr, 2, false},
      {239, nullptr, 2, false},
      {240, nullptr, 3, false},  // 2.5
      {288, nullptr, 3, false},
      {384, nullptr, 4, false},
      {768, nullptr, 8, false},
      {100000, nullptr, platform::detail::kMaxDpiScale, false},
      {0, nullptr, 1, false},  // not a DPI: as 96
      {-192, nullptr, 1, false},
      {nan, nullptr, 1, false},
      {inf, nullptr, 1, false},
      {96, "", 1, false},  // set but empty: as unset
      {192, "", 2, false},
      {96, "1", 1, false},
      {96, "2", 2, false},
      {96, "3", 3, false},
      {96, "4", 4, false},
      {192, "1", 1, false},  // the variable wins over the DPI
      {288, "2", 2, false},
      {192, "0", 2, true},
      {96, "5", 1, true},
      {144, "-1", 2, true},
      {96, "2.0", 1, true},
      {96, "02", 1, true},
      {96, " 2", 1, true},
      {96, "2 ", 1, true},
      {288, "x", 3, true},
      {96, "1.5", 1, true},
  };
  for (const Choice& c : cases) {
    const std::string shown =
        c.override ? '"' + std::string(c.override) + '"' : std::string("unset");
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, PMK_SCALE " << shown);
    const platform::detail::ScaleChoice choice = ChooseScale(c.dpi, c.override);
    EXPECT_EQ(choice.scale, c.scale);
    EXPECT_EQ(!choice.warning.empty(), c.warns);
    if (c.warns) {
      // One line that names the variable and the scale taken instead.
      EXPECT_EQ(choice.warning.find('\n'), std::string::npos);
      EXPECT_NE(choice.warning.find("PMK_SCALE"), std::string::npos);
      EXPECT_NE(choice.warning.find(std::to_string(c.scale)),
                std::string::npos);
    }
  }
}

TEST(ScalePixels, RepeatsEveryPixelScaleTimesAcrossAndDown) {
  // 3 x 2: a b c / d e f.
  const std::vector<std::uint32_t> pixels = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(platform::detail::ScalePixels(3, 2, pixels, 1), pixels);
  EXPECT_EQ(platform::detail::ScalePixels(3, 2, pixels, 2),
            (std::vector<std::uint32_t>{1, 1, 2, 2, 3, 3,  //
                                        1, 1, 2, 2, 3, 3,  //
                                        4, 4, 5, 5, 6, 6,  //
                                        4, 4, 5, 5, 6, 6}));
  const auto three = platform::detail::ScalePixels(3, 2, pixels, 3);
  ASSERT_EQ(three.size(), 9u * 6u);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(three[static_cast<std::size_t>(y * 9 + x)],
                pixels[static_cast<std::size_t>(y / 3 * 3 + x / 3)])
          << x << "," << y;
    }
  }
  // Missing pixels are transparent, as CreatePicture takes them.
  EXPECT_EQ(platform::detail::ScalePixels(2, 1, {7}, 2),
            (std::vector<std::uint32_t>{7, 7, 0, 0, 7, 7, 0, 0}));
  EXPECT_TRUE(platform::detail::ScalePixels(0, 5, pixels, 2).empty());
  EXPECT_TRUE(platform::detail::ScalePixels(3, 2, pixels, 0).empty());
}

class AtScale : public testing::Test {
 protected:
  void Use(int scale) {
    headless::Config config;
    config.scale = scale;
    headless::Reset(config);
  }
  void TearDown() override { headless::Reset(); }
};

TEST_F(AtScale, TwipsPerPixelAreFifteenOverTheScale) {
  for (int s : {1, 2, 3, 4}) {
    Use(s);
    EXPECT_EQ(platform::Scale(), s);
    EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 15.0 / s);
    EXPECT_DOUBLE_EQ(platform::TwipsPerPixelY(), 15.0 / s);
    // A cell, the start button and the counter panel land at s times their
    // 96-dpi pixels.
    EXPECT_EQ(platform::TwipsToPixelsX(180), 12 * s);
    EXPECT_EQ(platform::TwipsToPixelsX(1200), 80 * s);
    EXPECT_EQ(platform::TwipsToPixelsY(315), 21 * s);
    EXPECT_EQ(platform::TwipsToPixelsY(495), 33 * s);
  }
  // A screen of its own keeps its twips per pixel.
  headless::Config config;
  config.scale = 2;
  config.twipsPerPixel = 10;
  headless::Reset(config);
  EXPECT_DOUBLE_EQ(platform::TwipsPerPixelX(), 10.0);
}

TEST_F(AtScale, FontsAreScaleTimesTheirPixelSizeAt96Dpi) {
  struct Size {
    double points;
    int px96;
  };
  // 8.25 points is 11 px at 96 dpi, 9 points 12, 12 points 16.
  const Size sizes[] = {{8.25, 11}, {9, 12}, {12, 16},
                        {0.1, 1},   {0, 12}, {-3, 12}};
  for (int s : {1, 2, 3}) {
    Use(s);
    for (const Size& size : sizes) {
      EXPECT_EQ(platform::detail::FontPixelSize(size.points), s * size.px96)
          << size.points << " points at scale " << s;
    }
  }
}

TEST_F(AtScale, HeadlessTextMeasuresScaleTimesWider) {
  const platform::Font font{"ＭＳ Ｐゴシック", 8.25, false};
  const std::string text = "あと2発";
  Use(1);
  const double width1 = platform::TextWidthTwips(font, text);
  const double height1 = platform::TextHeightTwips(font, text);
  for (int s : {2, 3}) {
    Use(s);
    // Twips stay the same: s times the pixels at 1 / s the twips each.
    EXPECT_DOUBLE_EQ(platform::TextWidthTwips(font, text), width1) << s;
    EXPECT_DOUBLE_EQ(platform::TextHeightTwips(font, text), height1) << s;
    EXPECT_EQ(platform::TwipsToPixelsX(platform::TextWidthTwips(font, text)),
              s * (6 + 3 * 11));
  }
}

TEST(ScaledRegionRecords, EveryCoordinateTimesTheScale) {
  const std::vector<platform::Rect> rects = {{2, 0, 9, 1}, {-3, 1, 12, 4}};
  const auto bytes = pmk_test::Record(rects);
  const auto length = static_cast<platform::DWORD>(bytes.size());
  for (int s : {1, 2, 3, 4, 64}) {
    const auto f = static_cast<float>(s);
    const platform::XFORM scale{f, 0, 0, f, 0, 0};
    const auto parsed = platform::ParseRgnData(&scale, length, bytes.data());
    ASSERT_TRUE(parsed.has_value()) << s;
    ASSERT_EQ(parsed->size(), rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ((*parsed)[i].left, rects[i].left * s);
      EXPECT_EQ((*parsed)[i].top, rects[i].top * s);
      EXPECT_EQ((*parsed)[i].right, rects[i].right * s);
      EXPECT_EQ((*parsed)[i].bottom, rects[i].bottom * s);
    }
  }
  // Only a whole, equal scale of both axes from 1 to 64 without a shift.
  const platform::XFORM refused[] = {
      {2, 0, 0, 3, 0, 0},
      {1.5f, 0, 0, 1.5f, 0, 0},
      {0, 0, 0, 0, 0, 0},
      {-2, 0, 0, -2, 0, 0},
      {65, 0, 0, 65, 0, 0},
      {2, 0, 0, 2, 1, 0},
      {2, 0, 0, 2, 0, 1},
      {2, 1, 0, 2, 0, 0},
      {2, 0, 1, 2, 0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0,
       std::numeric_limits<float>::quiet_NaN(), 0, 0},
      {std::numeric_limits<float>::infinity(), 0, 0,
       std::numeric_limits<float>::infinity(), 0, 0}};
  for (const platform::XFORM& x : refused) {
    EXPECT_FALSE(platform::ParseRgnData(&x, length, bytes.data()).has_value())
        << x.eM11 << " " << x.eM12 << " " << x.eM21 << " " << x.eM22 << " "
        << x.eDx << " " << x.eDy;
  }
  // Scaled coordinates that leave 32 bits refuse the record.
  const platform::XFORM four{4, 0, 0, 4, 0, 0};
  for (const platform::Rect& far : {platform::Rect{0, 0, 0x20000000, 1},
                                    platform::Rect{-0x20000001, 0, 0, 1}}) {
    const auto big = pmk_test::Record({far});
    EXPECT_FALSE(
        platform::ParseRgnData(&four, static_cast<platform::DWORD>(big.size()),
                               big.data())
            .has_value());
  }
  const auto edge = pmk_test::Record({{0, 0, 0x1FFFFFFF, 1}});
  EXPECT_TRUE(platform::ParseRgnData(
                  &four, static_cast<platform::DWORD>(edge.size()), edge.data())
                  .has_value());
}

// The screen's new DPIs, told one after the other, leave the last one's
// scale pending until it is taken, unless PMK_SCALE fixed the scale; a
// DPI of the scale in force leaves nothing pending.
TEST(PendingScale, TheLastDpiToldIsPendingUnlessPmkScaleFixedTheScale) {
  struct Case {
    const char* override;  // PMK_SCALE, null when unset
    double startDpi;
    std::vector<double> told;
    int pending;  // PendingScale after them
    int taken;    // Scale after UsePendingScale
  };
  const Case cases[] = {
      {nullptr, 96, {192}, 2, 2},
      {nullptr, 192, {96}, 1, 1},
      {nullptr, 96, {144, 288}, 3, 3},
      {nullptr, 96, {192, 96}, 0, 1},
      {nullptr, 144, {192}, 0, 2},
      {nullptr, 96, {0}, 0, 1},
      {"2", 96, {288}, 0, 2},
      {"1", 192, {96, 192}, 0, 1},
      // A PMK_SCALE that is not a scale leaves the DPI in charge.
      {"x", 96, {192}, 2, 2},
  };
  const char* saved = std::getenv("PMK_SCALE");
  const std::string savedValue = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.override ? c.override : "unset") + " from " +
                 std::to_string(c.startDpi));
    if (c.override) {
      ::setenv("PMK_SCALE", c.override, 1);
    } else {
      ::unsetenv("PMK_SCALE");
    }
    platform::detail::InitScale(c.startDpi);
    const int before = platform::Scale();
    EXPECT_EQ(platform::PendingScale(), 0);
    for (double dpi : c.told) platform::detail::NoteScreenDpi(dpi);
    EXPECT_EQ(platform::Scale(), before) << "taken before it was asked for";
    EXPECT_EQ(platform::PendingScale(), c.pending);
    platform::UsePendingScale();
    EXPECT_EQ(platform::Scale(), c.taken);
    EXPECT_EQ(platform::PendingScale(), 0);
  }
  if (saved) {
    ::setenv("PMK_SCALE", savedValue.c_str(), 1);
  } else {
    ::unsetenv("PMK_SCALE");
  }
  headless::Reset();
}

}  // namespace
