// The computer opponent, seeded: the size and soundness of its fleet, and
// its aim over the turns of a stage.
#include "board/opponent.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/cells.h"
#include "core/rules.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

class OpponentTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    pmk::BuildBoards(pmktest::TestSession());
  }
  // A fresh stage's boards.
  void NewStage(int stage, std::uint64_t seedValue) {
    pmk::ClearBoards();
    pmk::ResetBoards(TestGame());
    pmk::BuildBoards(pmktest::TestSession());
    pmktest::TestGame().Stage = stage;
    pmktest::TestGame().EnemyBombCount = 0;
    platform::SetRandomSeed(seedValue);
  }
  // The computer's fleet and its aim as the session's loop deals them: the
  // rules with the platform's draws, the aim shown on the cells.
  static void PlaceEnemyFleet() {
    pmk::Step(TestGame(), pmk::Action::DealFleet, platform::Rnd);
  }
  static void PlaceEnemyBombs() {
    pmk::ShowEnemyAim(
        pmk::Step(TestGame(), pmk::Action::DealBombs, platform::Rnd)
            .enemyBombs);
  }
};

// Checks that every row holds whole ships only: a bow, one to eight
// middles and a stern, left to right, and open water between them.
// Returns the number of ships; -1 for a broken board.
int CountSoundShips(const pmk::Board& board) {
  int ships = 0;
  for (int row = 0; row < 5; ++row) {
    int c = 0;
    while (c < 10) {
      const pmk::Cell m = board[row * 10 + c];
      if (m == pmk::Cell::Water) {
        ++c;
        continue;
      }
      if (m != pmk::Cell::Bow) return -1;
      int middles = 0;
      ++c;
      while (c < 10 && board[row * 10 + c] == pmk::Cell::Middle) {
        ++middles;
        ++c;
      }
      if (c == 10 || board[row * 10 + c] != pmk::Cell::Stern) return -1;
      if (middles < 1 || middles > 8) return -1;
      ++c;
      ++ships;
    }
  }
  return ships;
}

TEST_F(OpponentTest, TheFleetGrowsWithTheStageUpToForty) {
  const struct {
    int stage;
    int middles;
  } cases[] = {{1, 6},   {2, 7},   {10, 15},   {34, 39},
               {35, 40}, {36, 40}, {1000, 40}, {2147483647, 40}};
  for (const auto& c : cases) {
    NewStage(c.stage, 7);
    PlaceEnemyFleet();
    EXPECT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard), c.middles)
        << c.stage;
    EXPECT_GE(CountSoundShips(pmktest::TestGame().EnemyBoard), 1) << c.stage;
  }
}

TEST_F(OpponentTest, FortyMiddlesFillTheBoardWithFiveFullRows) {
  NewStage(35, 3);
  PlaceEnemyFleet();
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(pmktest::TestGame().EnemyBoard[row * 10], pmk::Cell::Bow);
    for (int c = 1; c <= 8; ++c) {
      EXPECT_EQ(pmktest::TestGame().EnemyBoard[row * 10 + c],
                pmk::Cell::Middle);
    }
    EXPECT_EQ(pmktest::TestGame().EnemyBoard[row * 10 + 9], pmk::Cell::Stern);
  }
}

TEST_F(OpponentTest, ShipsNeverWrapOrOverlapWhateverTheSeed) {
  for (std::uint64_t s = 1; s <= 400; ++s) {
    const int stage = 1 + static_cast<int>(s % 36);
    NewStage(stage, s);
    PlaceEnemyFleet();
    const int ships = CountSoundShips(pmktest::TestGame().EnemyBoard);
    ASSERT_GE(ships, 1) << "seed " << s << " stage " << stage;
    ASSERT_LE(ships, 5) << "seed " << s;
    ASSERT_EQ(pmk::CountMiddles(pmktest::TestGame().EnemyBoard),
              std::min(stage + 5, 40))
        << "seed " << s;
    for (int p = 0; p < 50; ++p) {
      // The fleet is hidden: no cell shows it, none is aimed at.
      ASSERT_FALSE(pmktest::TestGame().EnemyAimed[p]) << s << " " << p;
      ASSERT_EQ(SpriteOf(Cell(Side::Enemy, p)), 0) << s << " " << p;
    }
  }
}

TEST_F(OpponentTest, TheSameSeedHidesTheSameFleet) {
  NewStage(5, 42);
  PlaceEnemyFleet();
  const pmk::Board first = pmktest::TestGame().EnemyBoard;
  NewStage(5, 42);
  PlaceEnemyFleet();
  EXPECT_EQ(pmktest::TestGame().EnemyBoard, first);
}

TEST_F(OpponentTest, OneBombPerIntactMiddleOnFreshCells) {
  NewStage(4, 11);
  PlaceEnemyFleet();  // 9 middles
  // Hit middles no longer fire: take two out.
  int hit = 0;
  for (int p = 0; p < 50 && hit < 2; ++p) {
    if (pmktest::TestGame().EnemyBoard[p] == pmk::Cell::Middle) {
      pmktest::TestGame().EnemyBoard[p] = pmk::Cell::Hit;
      ++hit;
    }
  }
  pmktest::TestGame().EnemyBombs.Add(
      17);  // left over: the collection starts anew
  PlaceEnemyBombs();
  EXPECT_EQ(pmktest::TestGame().EnemyBombs.Count(), 7);
  EXPECT_EQ(pmktest::TestGame().EnemyBombCount, 7);
  std::set<int> aimed;
  for (int p : pmktest::TestGame().EnemyBombs) {
    ASSERT_GE(p, 0);
    ASSERT_LT(p, 50);
    aimed.insert(p);
    EXPECT_EQ(Caption(Side::Player, p), pmk::kAimedMarker);
    EXPECT_EQ(SpriteOf(Cell(Side::Player, p)), 3);
  }
  EXPECT_EQ(aimed.size(), 7u);
  for (int p = 0; p < pmk::kBoardCells; ++p) {
    EXPECT_EQ(pmktest::TestGame().PlayerAimed[p], aimed.count(p) == 1) << p;
  }
}

TEST_F(OpponentTest, NoCellTwiceInAStageAndNoBombAfterTheFiftieth) {
  for (std::uint64_t s = 1; s <= 40; ++s) {
    NewStage(1 + static_cast<int>(s % 36), s);
    PlaceEnemyFleet();
    std::set<int> aimed;
    int turns = 0;
    while (pmktest::TestGame().EnemyBombCount < 50) {
      ASSERT_LT(++turns, 50) << "seed " << s;
      const int middles = pmk::CountMiddles(pmktest::TestGame().EnemyBoard);
      const int before = pmktest::TestGame().EnemyBombCount;
      PlaceEnemyBombs();
      EXPECT_EQ(pmktest::TestGame().EnemyBombs.Count(),
                std::min(middles, 50 - before))
          << "seed " << s;
      for (int p : pmktest::TestGame().EnemyBombs) {
        ASSERT_TRUE(aimed.insert(p).second) << "seed " << s << " cell " << p;
        // As the resolution leaves it: a miss.
        pmktest::TestGame().PlayerBoard[p] = pmk::Cell::Miss;
        pmktest::TestGame().PlayerAimed[p] = false;
      }
    }
    EXPECT_EQ(aimed.size(), 50u);
    PlaceEnemyBombs();
    EXPECT_TRUE(pmktest::TestGame().EnemyBombs.Empty()) << "seed " << s;
    EXPECT_EQ(pmktest::TestGame().EnemyBombCount, 50);
  }
}

// The rules aim from the value alone; with the boards on the screen the
// cells show exactly the value's choices, draw for draw.
TEST_F(OpponentTest, TheCellsShowTheAimTheValueDeals) {
  for (std::uint64_t s = 1; s <= 30; ++s) {
    NewStage(1 + static_cast<int>(s % 36), s);
    PlaceEnemyFleet();
    pmk::Game alone = pmktest::TestGame();
    platform::SetRandomSeed(s * 31);
    PlaceEnemyBombs();
    platform::SetRandomSeed(s * 31);
    pmk::DealEnemyBombs(alone, platform::Rnd);
    ASSERT_EQ(
        std::vector<int>(pmktest::TestGame().EnemyBombs.begin(),
                         pmktest::TestGame().EnemyBombs.end()),
        std::vector<int>(alone.EnemyBombs.begin(), alone.EnemyBombs.end()))
        << "seed " << s;
    for (int p = 0; p < pmk::kBoardCells; ++p) {
      EXPECT_EQ(SpriteOf(Cell(Side::Player, p)), alone.PlayerAimed[p] ? 3 : 0)
          << "seed " << s << " cell " << p;
    }
  }
}

TEST_F(OpponentTest, TheAimTakesShipCellsAndWaterAlike) {
  // Ships on 12 of the player's 50 cells; over many seeded turns the share
  // of bombs on them stays near 12/50.
  int onShips = 0;
  int total = 0;
  for (std::uint64_t s = 1; s <= 200; ++s) {
    NewStage(1, s);
    for (int bow : {0, 10, 20}) {
      pmktest::TestGame().PlayerBoard[bow] = pmk::Cell::Bow;
    }
    pmktest::TestGame().EnemyBoard[0] =
        pmk::Cell::Middle;  // one middle, one bomb a turn
    for (int i = 0; i < 6; ++i) {
      PlaceEnemyBombs();
      const int p = pmktest::TestGame().EnemyBombs.Item(1);
      onShips += p % 10 < 4 && p < 30 ? 1 : 0;
      ++total;
    }
  }
  const double share = static_cast<double>(onShips) / total;
  EXPECT_GT(share, 0.15);
  EXPECT_LT(share, 0.33);
}

}  // namespace
}  // namespace pmktest
