// The primary monitor's work area among several monitors, from the docks'
// struts and the desktop's per-monitor areas: the arithmetic, with no
// server. The e2e tests (tests/e2e/monitors_test.cpp) read it off real
// desktops.
#include "platform/qt/work_area.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace qtb::x11 {
// How a failed expectation prints a box.
void PrintTo(const Box& b, std::ostream* out) {
  *out << b.x << "," << b.y << " " << b.width << "x" << b.height;
}
}  // namespace qtb::x11

namespace {

using qtb::x11::AreaOnMonitor;
using qtb::x11::Box;
using qtb::x11::FullEdgeStrut;
using qtb::x11::LessStruts;
using qtb::x11::Strut;

// A partial strut along one edge: its width and the span along the edge.
Strut Left(long width, long firstRow, long lastRow) {
  return Strut{width, 0, 0, 0, firstRow, lastRow, 0, 0, 0, 0, 0, 0};
}
Strut Right(long width, long firstRow, long lastRow) {
  return Strut{0, width, 0, 0, 0, 0, firstRow, lastRow, 0, 0, 0, 0};
}
Strut Top(long height, long firstColumn, long lastColumn) {
  return Strut{0, 0, height, 0, 0, 0, 0, 0, firstColumn, lastColumn, 0, 0};
}
Strut Bottom(long height, long firstColumn, long lastColumn) {
  return Strut{0, 0, 0, height, 0, 0, 0, 0, 0, 0, firstColumn, lastColumn};
}

TEST(WorkAreaTest, TheMonitorLessTheStrutsThatReachIntoIt) {
  // A screen of 3200 x 1050: a tall monitor of 1920 x 1050 and a short one
  // of 1280 x 800 beside it, one or the other on the left.
  const Box tallLeft{0, 0, 1920, 1050}, shortRight{1920, 0, 1280, 800};
  const Box shortLeft{0, 0, 1280, 800}, tallRight{1280, 0, 1920, 1050};
  const struct {
    const char* what;
    Box monitor;
    std::vector<Strut> struts;
    Box expected;
  } cases[] = {
      {"no dock", tallLeft, {}, tallLeft},
      {"a dock on its left",
       tallLeft,
       {Left(62, 0, 1049)},
       {62, 0, 1858, 1050}},
      {"a panel along its bottom",
       tallLeft,
       {Bottom(30, 0, 1919)},
       {0, 0, 1920, 1020}},
      {"a top bar and a left dock",
       tallLeft,
       {Top(32, 0, 1919), Left(64, 32, 1049)},
       {64, 32, 1856, 1018}},
      {"the other monitor's bottom panel, 280 above the screen's bottom",
       tallLeft,
       {Bottom(280, 1920, 3199)},
       tallLeft},
      {"the other monitor's panel and its own",
       tallLeft,
       {Bottom(280, 1920, 3199), Bottom(30, 0, 1919)},
       {0, 0, 1920, 1020}},
      {"its own bottom panel, 280 above the screen's bottom",
       shortLeft,
       {Bottom(280, 0, 1279)},
       {0, 0, 1280, 770}},
      {"a whole-edge strut of the tall monitor's panel, below it",
       shortLeft,
       {FullEdgeStrut(0, 0, 0, 30, 3200, 1050)},
       shortLeft},
      {"a dock on the left of the right monitor",
       tallRight,
       {Left(1280 + 62, 0, 1049)},
       {1342, 0, 1858, 1050}},
      {"a dock on the left monitor's left, not on it",
       tallRight,
       {Left(62, 0, 799)},
       tallRight},
      {"a dock on the right monitor's left edge would take it all",
       shortLeft,
       {Left(1342, 0, 799)},
       shortLeft},
      {"a dock along the right edge of the screen",
       tallRight,
       {Right(48, 0, 1049)},
       {1280, 0, 1872, 1050}},
      {"a right dock on the tall monitor's rows below the short one",
       shortRight,
       {Right(48, 900, 1049)},
       shortRight},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LessStruts(c.monitor, 3200, 1050, c.struts), c.expected)
        << c.what;
  }
}

TEST(WorkAreaTest, AWholeEdgeStrutReservesTheWholeEdge) {
  const Strut s = FullEdgeStrut(62, 0, 0, 30, 1024, 768);
  EXPECT_EQ(s, (Strut{62, 0, 0, 30, 0, 767, 0, 767, 0, 1023, 0, 1023}));
  EXPECT_EQ(LessStruts({0, 0, 1024, 768}, 1024, 768, {s}),
            (Box{62, 0, 962, 738}));
}

TEST(WorkAreaTest, TheDesktopsAreaOnTheMonitorIsTheOneThatCoversMostOfIt) {
  // As mutter publishes them: one area a monitor, in its own order.
  const std::vector<Box> areas = {{1920, 32, 1280, 768}, {0, 32, 1920, 1018}};
  EXPECT_EQ(AreaOnMonitor({0, 0, 1920, 1050}, areas), (Box{0, 32, 1920, 1018}));
  EXPECT_EQ(AreaOnMonitor({1920, 0, 1280, 800}, areas),
            (Box{1920, 32, 1280, 768}));
  EXPECT_FALSE(AreaOnMonitor({3200, 0, 800, 600}, areas).has_value());
  EXPECT_FALSE(AreaOnMonitor({0, 0, 1920, 1050}, {}).has_value());
}

}  // namespace
