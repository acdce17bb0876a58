// The session without a window: what its handlers' inputs meet while an
// action runs. The bombs fall and the outcome's message stands on the
// virtual clock; inputs told meanwhile get the rules' answer at once, and
// the action's own last assignment stands at the end.
#include "game/session.h"

#include <string>
#include <vector>

#include "board/cells.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

using K = pmk::Input::Kind;

class SessionTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    headless::OnMessageBox(
        [this](const std::string&, const std::string&) { ++boxes; });
  }
  // A turn ready to resolve, no window built: a ship "<o>" at the start of
  // row 0 on each board, and one bomb each way (1 hits the middle, 9 is
  // water).
  static void Turn(int playerBomb, int enemyBomb) {
    pmk::Game& game = TestGame();
    game.GameState = pmk::State(pmk::Phase::Fire);
    game.PlayerBoard[0] = pmk::Cell::Bow;
    game.PlayerBoard[1] = pmk::Cell::Middle;
    game.PlayerBoard[2] = pmk::Cell::Stern;
    game.EnemyBoard[0] = pmk::Cell::Bow;
    game.EnemyBoard[1] = pmk::Cell::Middle;
    game.EnemyBoard[2] = pmk::Cell::Stern;
    game.PlayerBombs.Add(playerBomb);
    game.EnemyBombs.Add(enemyBomb);
  }
  int boxes = 0;
};

TEST_F(SessionTest, InputsDuringTheFallsAndTheMessageDoNotInterruptIt) {
  const struct {
    const char* what;
    int playerBomb, enemyBomb;  // decide the turn
    std::uint32_t after;        // ticks after the resolution begins
    K kind;
    int position;
    pmk::Happened told;     // the rules' answer at that moment
    const char* phaseThen;  // and the phase they left
    const char* phaseAfter;
  } cases[] = {
      // During the first bomb's frames.
      {"end chosen, turn goes on", 9, 9, 100, K::EndChosen, -1,
       pmk::Happened::PhaseChosen, "game-over", "MAIN"},
      {"start, turn goes on", 9, 9, 100, K::Start, -1,
       pmk::Happened::PhaseChosen, "game", "MAIN"},
      {"close mark, stage won", 1, 9, 100, K::Close, -1,
       pmk::Happened::PhaseChosen, "end", "game"},
      {"a ship, refused", 9, 9, 100, K::ShipAt, 20, pmk::Happened::Refused,
       "FIRE", "MAIN"},
      {"a bomb, refused", 9, 9, 700, K::BombAt, 30, pmk::Happened::Refused,
       "FIRE", "MAIN"},
      // During the outcome's two-second message.
      {"end chosen, game lost", 9, 1, 3000, K::EndChosen, -1,
       pmk::Happened::PhaseChosen, "game-over", "game-over"},
      {"start, game lost", 9, 1, 3000, K::Start, -1, pmk::Happened::PhaseChosen,
       "game", "game-over"},
      {"end chosen, stage won", 1, 9, 3000, K::EndChosen, -1,
       pmk::Happened::PhaseChosen, "game-over", "game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Turn(c.playerBomb, c.enemyBomb);
    const pmk::Board boardBefore = TestGame().PlayerBoard;
    std::vector<pmk::Outcome> told;
    std::vector<std::string> phaseSeen;
    headless::At(headless::Now() + c.after, [&] {
      told.push_back(TestSession().Tell({c.kind, c.position}));
      phaseSeen.push_back(TestGame().GameState.str());
    });
    TestSession().ResolveBombs();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].what, c.told);
    EXPECT_EQ(told[0].phase, c.phaseThen);
    EXPECT_EQ(phaseSeen[0], c.phaseThen);
    EXPECT_EQ(TestGame().GameState, c.phaseAfter);
    // Both bombs fell whatever was told: the turn ran to its end.
    EXPECT_TRUE(TestGame().PlayerBombs.Empty());
    EXPECT_TRUE(TestGame().EnemyBombs.Empty());
    if (c.kind == K::ShipAt) {
      // A refused ship changes no cell but the bombs' own.
      for (int p = 3; p < pmk::kBoardCells; ++p) {
        if (p == c.enemyBomb) continue;
        EXPECT_EQ(TestGame().PlayerBoard[p], boardBefore[p]) << p;
      }
    }
  }
}

// The loop's next pass acts on what the rules left: an input told while
// the session waits is carried out by the action of its phase.
TEST_F(SessionTest, TheNextPassRunsTheActionOfTheToldPhase) {
  const struct {
    const char* before;
    K kind;
    const char* after;  // once the next pass has run
  } cases[] = {
      {"SET2", K::EndChosen, "start-dlg"},  // the teardown
      {"BOM3", K::EndChosen, "start-dlg"},
      {"start-dlg", K::Close, "end"},
      {"SET3", K::ShipAt, "SET2"},  // a ship: the phase counts down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.after);
    Restart();
    TestGame().GameState = StateOf(c.before);
    const pmk::Outcome told = TestSession().Tell({c.kind, 0});
    EXPECT_NE(told.what, pmk::Happened::Refused);
    TestSession().LoopIteration();
    EXPECT_EQ(TestGame().GameState, c.after);
    EXPECT_EQ(pmk::PlayerCells.Count(), 0);
  }
  EXPECT_EQ(boxes, 0);
}

}  // namespace
}  // namespace pmktest
