// The stored region records: headers, bounds and rectangles as listed, the
// zero room behind them, and what loading the tables twice does.
#include "tests/shapes/records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/headless/headless.h"
#include "shapes/shapes.h"

namespace {

using shapestest::RectsOf;

// Checks the filled region tables against a list of expected counts and bounds. Each row of
// kListed becomes a parameter of ShapeRecords, whose Of() picks the table and returns one view for
// the header, room and rectangle checks. ShapeTables looks at the tables as a whole: totals,
// entries that loading leaves at zero, and a second load. The tables are globals shared by the
// tests, so both fixtures load them before a test, and a test that overwrites entries which
// loading skips has to clear those itself.
enum class Table { Cell, Balloon };

struct Listed {
  Table table;
  int entry;
  std::uint32_t count;
  // Left, top, right, bottom: the order of header words 4 to 7.
  platform::Rect bound;
};

// Rectangle counts and bounding rectangles of every filled record.
const Listed kListed[] = {
    {Table::Cell, 0, 5, {2, 2, 11, 11}},
    {Table::Cell, 1, 16, {1, 0, 11, 11}},
    {Table::Cell, 2, 2, {2, 0, 11, 11}},
    {Table::Cell, 3, 8, {3, 1, 9, 11}},
    {Table::Cell, 4, 6, {1, 4, 11, 11}},
    {Table::Cell, 5, 4, {1, 5, 11, 11}},
    {Table::Cell, 6, 8, {1, 1, 11, 11}},
    {Table::Cell, 7, 4, {1, 5, 11, 11}},
    {Table::Cell, 8, 4, {1, 0, 11, 11}},
    {Table::Cell, 9, 12, {1, 0, 11, 11}},
    {Table::Cell, 10, 12, {1, 0, 11, 11}},
    {Table::Cell, 11, 40, {2, 0, 76, 20}},
    {Table::Cell, 12, 35, {1, 1, 72, 32}},
    {Table::Cell, 13, 5, {1, 1, 11, 11}},
    {Table::Cell, 14, 3, {1, 5, 11, 11}},
    {Table::Balloon, 0, 13, {0, 0, 121, 270}},
    {Table::Balloon, 1, 20, {0, 0, 106, 270}},
    {Table::Balloon, 2, 12, {0, 0, 106, 270}},
    {Table::Balloon, 3, 18, {0, 0, 121, 270}},
};

// googletest finds this by argument-dependent lookup for its failure messages, so it has to stay
// in the namespace of Listed; otherwise a row is printed as raw bytes.
void PrintTo(const Listed& l, std::ostream* os) {
  *os << (l.table == Table::Cell ? "CellShapes " : "BalloonShapes ") << l.entry;
}

class ShapeRecords : public ::testing::TestWithParam<Listed> {
 protected:
  void SetUp() override {
    pmk::LoadBalloonShapes();
    pmk::LoadShapes();
  }

  // The record's words and rectangles, whichever table it is in.
  struct View {
    // Points into the global table and owns nothing; rects below is a copy.
    const std::uint32_t* words;
    std::size_t size;
    std::uint32_t byteLength;
    std::vector<platform::Rect> rects;
  };
  static View Of(const Listed& l) {
    if (l.table == Table::Cell) {
      const auto& r = pmk::CellShapes[static_cast<std::size_t>(l.entry)];
      return {r.words.data(), r.words.size(), r.ByteLength(), RectsOf(r)};
    }
    const auto& r = pmk::BalloonShapes[static_cast<std::size_t>(l.entry)];
    return {r.words.data(), r.words.size(), r.ByteLength(), RectsOf(r)};
  }
};

TEST_P(ShapeRecords, HeaderHoldsTheListedCountAndBound) {
  const Listed& l = GetParam();
  const View v = Of(l);
  EXPECT_EQ(v.words[0], 32u);
  EXPECT_EQ(v.words[1], 1u);
  EXPECT_EQ(v.words[2], l.count);
  // Four words, so 16 bytes, a rectangle. Cell entry 0 lists 5: 80 here and, with the 32 bytes of
  // the eight header words, 112 as the byte length.
  EXPECT_EQ(v.words[3], 16 * l.count);
  EXPECT_EQ(shapestest::Signed(v.words[4]), l.bound.left);
  EXPECT_EQ(shapestest::Signed(v.words[5]), l.bound.top);
  EXPECT_EQ(shapestest::Signed(v.words[6]), l.bound.right);
  EXPECT_EQ(shapestest::Signed(v.words[7]), l.bound.bottom);
  EXPECT_EQ(v.byteLength, 32 + 16 * l.count);
}

TEST_P(ShapeRecords, RoomBehindTheLastRectangleIsZero) {
  const View v = Of(GetParam());
  // Rectangles start at word 8 and take four words each, so with 5 of them the room begins at word
  // 28. A record without room behind its rectangles makes the loop empty.
  for (std::size_t i = 8 + 4 * GetParam().count; i < v.size; ++i)
    EXPECT_EQ(v.words[i], 0u) << "word " << i;
}

// Horizontal bands listed by top, then by left, that do not overlap, each
// well formed and inside the stored bound.
TEST_P(ShapeRecords, RectanglesAreOrderedBandsInsideTheBound) {
  const Listed& l = GetParam();
  const std::vector<platform::Rect> rects = Of(l).rects;
  ASSERT_EQ(rects.size(), l.count);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const platform::Rect& r = rects[i];
    SCOPED_TRACE("rectangle " + std::to_string(i));
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
    EXPECT_GE(r.left, l.bound.left);
    EXPECT_GE(r.top, l.bound.top);
    EXPECT_LE(r.right, l.bound.right);
    EXPECT_LE(r.bottom, l.bound.bottom);
    if (i == 0) continue;
    const platform::Rect& p = rects[i - 1];
    // Comparing neighbours is enough for the whole list: within a band each rectangle starts at or
    // right of the one before, and a new band starts at or below the last bottom. Touching edges
    // are allowed.
    EXPECT_TRUE(p.top < r.top || (p.top == r.top && p.right <= r.left))
        << "after (" << p.left << "," << p.top << "," << p.right << ","
        << p.bottom << ")";
    // Bands with the same top share their bottom; a later band starts at or
    // below the bottom of the one before.
    if (p.top == r.top) {
      EXPECT_EQ(p.bottom, r.bottom);
    } else {
      EXPECT_GE(r.top, p.bottom);
    }
  }
}

std::string Name(const ::testing::TestParamInfo<Listed>& info) {
  // Test names must be unique, and both tables have an entry 0, so the table goes in front: Cell0,
  // Balloon0.
  return std::string(info.param.table == Table::Cell ? "Cell" : "Balloon") +
         std::to_string(info.param.entry);
}

INSTANTIATE_TEST_SUITE_P(EveryFilledRecord, ShapeRecords,
                         ::testing::ValuesIn(kListed), Name);

class ShapeTables : public ::testing::Test {
 protected:
  void SetUp() override {
    pmk::LoadBalloonShapes();
    pmk::LoadShapes();
  }
};

TEST_F(ShapeTables, BoundsLargerThanTheRectanglesStayAsListed) {
  // The bound's top is 0, the first rectangle starts lower.
  const struct {
    int entry;
    int firstTop;
  } cases[] = {{1, 1}, {2, 9}, {8, 7}, {9, 1}, {10, 1}, {11, 1}};
  for (const auto& c : cases) {
    const auto& record = pmk::CellShapes[static_cast<std::size_t>(c.entry)];
    EXPECT_EQ(record.words[5], 0u) << "entry " << c.entry;
    EXPECT_EQ(RectsOf(record).front().top, c.firstTop) << "entry " << c.entry;
  }
}

TEST_F(ShapeTables, HoldTheListedNumberOfRectangles) {
  std::uint32_t cells = 0;
  std::uint32_t balloon = 0;
  for (const auto& record : pmk::CellShapes) cells += record.Count();
  for (const auto& record : pmk::BalloonShapes) balloon += record.Count();
  // The sum of the Cell counts in kListed, as 63 = 13 + 20 + 12 + 18 is for Balloon. The loops
  // walk the whole tables, so a filled entry absent from the list shows up here.
  EXPECT_EQ(cells, 164u);
  EXPECT_EQ(balloon, 63u);
}

TEST_F(ShapeTables, NeverFilledEntriesStayZero) {
  for (std::uint32_t word : pmk::CellShapes[15].words) EXPECT_EQ(word, 0u);
  for (std::uint32_t word : pmk::BalloonShapes[4].words) EXPECT_EQ(word, 0u);
}

// Loading writes every record whole, room included, so a second load puts
// back exactly what the first one stored.
TEST_F(ShapeTables, LoadingAgainStoresTheSameValues) {
  const auto cells = pmk::CellShapes;
  const auto balloon = pmk::BalloonShapes;
  // A nonzero pattern, so that a word the second load fails to write, even one in the zero room,
  // differs from the copy taken above.
  for (auto& record : pmk::CellShapes) record.words.fill(0xDEADBEEF);
  for (auto& record : pmk::BalloonShapes) record.words.fill(0xDEADBEEF);
  // Loading does not fill these two entries. Without clearing them by hand they would keep the
  // pattern, fail the comparison below and stay dirty for later tests in the same process.
  pmk::CellShapes[15].words.fill(0);
  pmk::BalloonShapes[4].words.fill(0);
  pmk::LoadShapes();
  pmk::LoadBalloonShapes();
  for (std::size_t e = 0; e < cells.size(); ++e)
    EXPECT_EQ(pmk::CellShapes[e].words, cells[e].words) << "cell entry " << e;
  for (std::size_t e = 0; e < balloon.size(); ++e)
    EXPECT_EQ(pmk::BalloonShapes[e].words, balloon[e].words)
        << "balloon entry " << e;
}

}  // namespace
