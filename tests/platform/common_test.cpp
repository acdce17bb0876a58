// The parts of the platform shared by every backend, run on the headless
// one for its twips per pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// Checks the conversion from twips to pixels and the random numbers. Each Rounding row goes
// through one parameterized test, which resets the headless backend to the row's scale and
// converts on both axes. The random tests draw from a generator shared by the whole process, so
// they set a seed before they draw.
struct Rounding {
  double twipsPerPixel;
  double twips;
  int pixels;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Rounding.
void PrintTo(const Rounding& c, std::ostream* os) {
  *os << c.twips << " twips at " << c.twipsPerPixel << " per pixel";
}

class TwipsToPixels : public testing::TestWithParam<Rounding> {};

TEST_P(TwipsToPixels, NearestWithHalvesToEven) {
  const Rounding& c = GetParam();
  headless::Config config;
  config.twipsPerPixel = c.twipsPerPixel;
  headless::Reset(config);
  EXPECT_EQ(platform::TwipsToPixelsX(c.twips), c.pixels) << c.twips;
  EXPECT_EQ(platform::TwipsToPixelsY(c.twips), c.pixels) << c.twips;
}

// Exact halves go to the even neighbour: at 15 twips per pixel, 22.5 is 1.5 pixels and gives 2,
// while 37.5 is 2.5 and also gives 2. These inputs are exact in binary, so the halves really are
// halves.
INSTANTIATE_TEST_SUITE_P(
    At15And7_5, TwipsToPixels,
    testing::Values(Rounding{15, 0, 0}, Rounding{15, 180, 12},
                    Rounding{15, 7.5, 0}, Rounding{15, 22.5, 2},
                    Rounding{15, 37.5, 2}, Rounding{15, 52.5, 4},
                    Rounding{15, 7.4, 0}, Rounding{15, 7.6, 1},
                    Rounding{15, -7.5, 0}, Rounding{15, -22.5, -2},
                    Rounding{15, 10295, 686}, Rounding{15, 11070, 738},
                    Rounding{7.5, 3.75, 0}, Rounding{7.5, 11.25, 2},
                    Rounding{7.5, 18.75, 2}, Rounding{7.5, 26.25, 4},
                    Rounding{7.5, 180, 24}, Rounding{7.5, 1095, 146},
                    Rounding{7.5, -11.25, -2}));

TEST(TwipsToPixelsLimits, HugeAndNotANumberStayInRange) {
  headless::Reset();
  // Converting a double outside the range of int is undefined in C++, so the limits must be
  // applied before the cast.
  EXPECT_EQ(platform::TwipsToPixelsX(1e300), INT_MAX);
  EXPECT_EQ(platform::TwipsToPixelsX(-1e300), INT_MIN);
  EXPECT_EQ(platform::TwipsToPixelsY(std::nan("")), 0);
}

TEST(Rnd, DrawsLieInZeroToOneAndCoverEveryPosition) {
  platform::SetRandomSeed(12345);
  std::set<int> positions;
  // About 400 draws fall on each of the 50 positions, and the fixed seed makes the outcome
  // repeatable. A draw of 1.0 would give position 50, off the end.
  for (int i = 0; i < 20000; ++i) {
    const double d = platform::Rnd();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    positions.insert(static_cast<int>(d * 50));
  }
  EXPECT_EQ(positions.size(), 50u);
  EXPECT_EQ(*positions.begin(), 0);
  EXPECT_EQ(*positions.rbegin(), 49);
}

TEST(Rnd, RepeatsForASeedAndDiffersBetweenSeeds) {
  const auto draws = [](std::uint64_t seed) {
    platform::SetRandomSeed(seed);
    std::vector<double> out;
    for (int i = 0; i < 100; ++i) out.push_back(platform::Rnd());
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  platform::Randomize();  // seeds from the clock; draws stay in range
  const double d = platform::Rnd();
  EXPECT_TRUE(d >= 0.0 && d < 1.0);
}

}  // namespace
