// Before the tables are filled, every record is zero.
#include <gtest/gtest.h>

#include "shapes/shapes.h"

namespace {

// Checks that the tables start out zero and that each loader fills its own table only. Nothing
// else in the process may load them before this test runs.
template <typename Table>
bool AllZero(const Table& table) {
  for (const auto& record : table)
    for (std::uint32_t word : record.words)
      if (word != 0) return false;
  return true;
}

TEST(UnloadedShapes, EveryRecordIsZeroUntilTheTablesAreLoaded) {
  EXPECT_TRUE(AllZero(pmk::CellShapes));
  EXPECT_TRUE(AllZero(pmk::BalloonShapes));
  pmk::LoadShapes();
  EXPECT_FALSE(AllZero(pmk::CellShapes));
  EXPECT_TRUE(AllZero(pmk::BalloonShapes));
  pmk::LoadBalloonShapes();
  EXPECT_FALSE(AllZero(pmk::BalloonShapes));
}

}  // namespace
