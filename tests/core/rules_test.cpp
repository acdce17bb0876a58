// The rules of a game as a value: no window, no backend, no clock. Each
// case sets up a Game, applies one rule and reads the outcome and the value.
#include "core/rules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace pmk {
namespace {

// A board from five rows of ten characters: '.' water, '<' bow, 'o'
// middle, '>' stern, 'x' hit, '-' miss.
Board MakeBoard(const std::string& rows) {
  Board board{};
  for (std::size_t p = 0; p < kBoardCells && p < rows.size(); ++p) {
    switch (rows[p]) {
      case '<':
        board[p] = Cell::Bow;
        break;
      case 'o':
        board[p] = Cell::Middle;
        break;
      case '>':
        board[p] = Cell::Stern;
        break;
      case 'x':
        board[p] = Cell::Hit;
        break;
      case '-':
        board[p] = Cell::Miss;
        break;
      default:
        board[p] = Cell::Water;
        break;
    }
  }
  return board;
}

// The State of an exact text; the test fails on any other.
State StateOf(const std::string& text) {
  const std::optional<State> state = ParseState(text);
  EXPECT_TRUE(state.has_value()) << text;
  return state.value_or(State());
}

std::string Row(const Board& board, int row) {
  std::string text;
  for (int c = 0; c < 10; ++c) {
    const Cell m = board[row * 10 + c];
    text += m == Cell::Bow      ? "<"
            : m == Cell::Middle ? "o"
            : m == Cell::Stern  ? ">"
            : m == Cell::Hit    ? "x"
            : m == Cell::Miss   ? "-"
                                : ".";
  }
  return text;
}

constexpr char kEmpty[] = "";
constexpr char kShipAt3[] =  // a ship in cells 3-6, row 0
    "...<oo>...";

TEST(StateTest, TheExactStringsAndTheirPhases) {
  const struct {
    const char* text;
    std::optional<Phase> phase;  // nothing: no State has this text
    int count;
  } cases[] = {
      {"start-dlg", Phase::StartDlg, 0},
      {"game", Phase::Game, 0},
      {"SET3", Phase::Set, 3},
      {"SET0", Phase::Set, 0},
      {"MAIN", Phase::Main, 0},
      {"BOM6", Phase::Bom, 6},
      {"BOM0", Phase::Bom, 0},
      {"BOM12", Phase::Bom, 12},
      {"FIRE", Phase::Fire, 0},
      {"game-over", Phase::GameOver, 0},
      {"end", Phase::End, 0},
      // A typo is no phase: it does not become one that waits forever.
      {"", std::nullopt, 0},
      {"SET", std::nullopt, 0},
      {"SETx", std::nullopt, 0},
      {"SET-1", std::nullopt, 0},
      {"SET03", std::nullopt, 0},
      {"BOMx", std::nullopt, 0},
      {"Game", std::nullopt, 0},
      {"BOM123", std::nullopt, 0},
      {"start-dlg ", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const std::optional<State> s = ParseState(c.text);
    ASSERT_EQ(s.has_value(), c.phase.has_value()) << c.text;
    if (!s) continue;
    EXPECT_EQ(s->phase(), *c.phase) << c.text;
    EXPECT_EQ(s->count(), c.count) << c.text;
    EXPECT_EQ(s->str(), c.text);
    EXPECT_EQ(State(*c.phase, c.count), *s) << c.text;
    EXPECT_EQ(State(*c.phase, c.count), c.text) << c.text;
  }
}

// Every phase has its own text, and reads back as itself.
TEST(StateTest, EveryPhaseRoundTrips) {
  std::set<std::string> texts;
  for (int k = 0; k < kPhaseCount; ++k) {
    const State state(static_cast<Phase>(k), 2);
    EXPECT_FALSE(state.str().empty()) << k;
    texts.insert(state.str());
    EXPECT_EQ(ParseState(state.str()), state) << state;
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kPhaseCount));
}

// The printed form of each cell, as logs and the replay format show it.
TEST(CellTest, MarkersAsPrinted) {
  const struct {
    Cell cell;
    const char* marker;
  } cases[] = {
      {Cell::Water, ""},
      {Cell::Bow, "\xEF\xBC\x9C"},
      {Cell::Middle, "\xE2\x97\x8B"},
      {Cell::Stern, "\xEF\xBC\x9E"},
      {Cell::Hit, "\xC3\x97"},
      {Cell::Miss, "\xEF\xBC\x8D"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marker(c.cell), c.marker);
  Board board{};
  Aimed aimed{};
  board[3] = Cell::Hit;
  aimed[4] = true;
  EXPECT_EQ(Reading(board, aimed, 3), "\xC3\x97");
  EXPECT_EQ(Reading(board, aimed, 4), "\xEF\xBC\x81");
  EXPECT_EQ(Reading(board, aimed, 5), "");
}

TEST(PlaceShipTest, PlacedOrRefused) {
  const struct {
    const char* state;
    const char* board;
    int bow;
    Placement expected;
    const char* stateAfter;
    const char* row0After;
  } cases[] = {
      {"SET3", kEmpty, 0, Placement::Placed, "SET2", "<oo>......"},
      {"SET1", kEmpty, 6, Placement::Placed, "SET0", "......<oo>"},
      {"SET3", "<oo>", 4, Placement::Placed, "SET2", "<oo><oo>.."},
      {"SET3", kEmpty, 7, Placement::OutOfRow, "SET3", ".........."},
      {"SET3", kEmpty, 9, Placement::OutOfRow, "SET3", ".........."},
      {"SET3", kEmpty, -1, Placement::OutOfRow, "SET3", ".........."},
      {"SET3", kEmpty, 50, Placement::OutOfRow, "SET3", ".........."},
      {"SET2", kShipAt3, 0, Placement::Taken, "SET2", "...<oo>..."},
      {"SET2", kShipAt3, 6, Placement::Taken, "SET2", "...<oo>..."},
      {"SET2", kShipAt3, 3, Placement::Taken, "SET2", "...<oo>..."},
      {"SET0", kEmpty, 0, Placement::FleetComplete, "SET0", ".........."},
      {"BOM3", kEmpty, 0, Placement::NotPlacing, "BOM3", ".........."},
      {"MAIN", kEmpty, 0, Placement::NotPlacing, "MAIN", ".........."},
  };
  for (const auto& c : cases) {
    Game game;
    game.GameState = StateOf(c.state);
    game.PlayerBoard = MakeBoard(c.board);
    EXPECT_EQ(PlaceShip(game, c.bow), c.expected) << c.state << " " << c.bow;
    EXPECT_EQ(game.GameState, c.stateAfter) << c.state << " " << c.bow;
    EXPECT_EQ(Row(game.PlayerBoard, 0), c.row0After) << c.bow;
    EXPECT_EQ(Row(game.PlayerBoard, 1), "..........") << c.bow;
  }
}

TEST(PlaceShipTest, ALowerRowTakesTheShipInThatRow) {
  Game game;
  game.GameState = State(Phase::Set, 3);
  ASSERT_EQ(PlaceShip(game, 46), Placement::Placed);
  EXPECT_EQ(Row(game.PlayerBoard, 4), "......<oo>");
  EXPECT_EQ(CountMiddles(game.PlayerBoard), 2);
}

TEST(AimTest, AimedOrRefused) {
  const struct {
    const char* state;
    char marker;  // what position 5 holds
    bool aimedBefore;
    int bombCount;  // the player's bombs of the stage so far
    Aiming expected;
    const char* stateAfter;
  } cases[] = {
      {"BOM6", '.', false, 0, Aiming::Aimed, "BOM5"},
      {"BOM1", 'o', false, 3, Aiming::Aimed, "BOM0"},
      {"BOM2", '<', false, 0, Aiming::Aimed, "BOM1"},
      // The 50th bomb of a stage ends the turn at once.
      {"BOM6", '.', false, 49, Aiming::Aimed, "BOM0"},
      {"BOM6", 'x', false, 0, Aiming::NotAimable, "BOM6"},
      {"BOM6", '-', false, 0, Aiming::NotAimable, "BOM6"},
      {"BOM6", '.', true, 0, Aiming::NotAimable, "BOM6"},
      {"BOM0", '.', false, 0, Aiming::TurnComplete, "BOM0"},
      {"SET3", '.', false, 0, Aiming::NotAiming, "SET3"},
      {"FIRE", '.', false, 0, Aiming::NotAiming, "FIRE"},
  };
  for (const auto& c : cases) {
    Game game;
    game.GameState = StateOf(c.state);
    game.EnemyBoard = MakeBoard(std::string(5, '.') + c.marker);
    game.EnemyAimed[5] = c.aimedBefore;
    game.PlayerBombCount = static_cast<std::int16_t>(c.bombCount);
    const bool aimed = c.expected == Aiming::Aimed;
    EXPECT_EQ(Aim(game, 5), c.expected) << c.state << " " << c.marker;
    EXPECT_EQ(game.GameState, c.stateAfter) << c.state << " " << c.marker;
    EXPECT_EQ(game.PlayerBombs.Count(), aimed ? 1 : 0) << c.state;
    EXPECT_EQ(game.PlayerBombCount, c.bombCount + (aimed ? 1 : 0));
    EXPECT_EQ(game.EnemyAimed[5], aimed || c.aimedBefore);
    // Aiming decides nothing: the board keeps what the bomb will meet.
    EXPECT_EQ(Row(game.EnemyBoard, 0)[5], c.marker);
  }
}

TEST(AimTest, OffTheBoardIsNotAimable) {
  for (int p : {-1, 50, 1000}) {
    Game game;
    game.GameState = State(Phase::Bom, 3);
    EXPECT_EQ(Aim(game, p), Aiming::NotAimable) << p;
    EXPECT_EQ(game.GameState, "BOM3");
  }
}

TEST(TurnTest, StageAndTurnBeginnings) {
  Game game;
  game.PlayerBombCount = 12;
  game.EnemyBombCount = 9;
  // Both sides' bomb counts start again with the stage, because the limit of 50 holds per stage.
  BeginStage(game);
  EXPECT_EQ(game.GameState, "SET3");
  EXPECT_EQ(game.PlayerBombCount, 0);
  EXPECT_EQ(game.EnemyBombCount, 0);

  // Rows 0 and 1 hold two and three middles, and the ship in row 2 has only a hit left between its
  // ends. The turn therefore gets 2 + 3 + 0 = 5 bombs.
  game.PlayerBoard = MakeBoard("<oo>......<ooo>.....<x>");
  // A bomb left from an earlier turn, which BeginTurn has to drop.
  game.PlayerBombs.Add(17);
  EXPECT_EQ(BeginTurn(game), 5);
  EXPECT_EQ(game.GameState, "BOM5");
  EXPECT_TRUE(game.PlayerBombs.Empty());
}

// What one NextFall should report. The side names the board the bomb falls on, not who dropped it:
// the player's bombs come out as Side::Enemy.
struct Expected {
  Side side;
  int position;
  Result result;
};

// Bombs leave the two lists in the order they were added, one from each side in turn while both
// have some. In the second case 1 meets a middle and scores, 6 meets water, 4 was hit before, and
// the second 6 meets the miss the first one left, so the score is 1. Hits on the player's board
// add nothing to the score.
TEST(NextFallTest, EachFallInItsOrder) {
  const struct {
    const char* name;
    std::vector<int> playerBombs;  // fall on the computer's board
    std::vector<int> enemyBombs;   // fall on the player's board
    std::vector<Expected> falls;
    const char* enemyRow0After;
    const char* playerRow0After;
    int score;
  } cases[] = {
      {"none", {}, {}, {}, "<oo>x-....", "<oo>......", 0},
      {"hit, miss, earlier hit and miss",
       {1, 6, 4, 6},
       {},
       {{Side::Enemy, 1, Result::Hit},
        {Side::Enemy, 6, Result::Miss},
        {Side::Enemy, 4, Result::Nothing},
        {Side::Enemy, 6, Result::Nothing}},
       "<xo>x--...",
       "<oo>......",
       1},
      {"the sides take turns, the player first",
       {0, 9},
       {3, 8},
       {{Side::Enemy, 0, Result::Hit},
        {Side::Player, 3, Result::Hit},
        {Side::Enemy, 9, Result::Miss},
        {Side::Player, 8, Result::Miss}},
       "xoo>x-...-",
       "<oox....-.",
       1},
      {"the side with bombs left goes on alone",
       {2},
       {0, 1, 6},
       {{Side::Enemy, 2, Result::Hit},
        {Side::Player, 0, Result::Hit},
        {Side::Player, 1, Result::Hit},
        {Side::Player, 6, Result::Miss}},
       "<ox>x-....",
       "xxo>..-...",
       1},
      {"the computer alone",
       {},
       {7},
       {{Side::Player, 7, Result::Miss}},
       "<oo>x-....",
       "<oo>...-..",
       0},
      {"off the board",
       {-1, 50},
       {},
       {{Side::Enemy, -1, Result::Nothing}, {Side::Enemy, 50, Result::Nothing}},
       "<oo>x-....",
       "<oo>......",
       0},
  };
  for (const auto& c : cases) {
    Game game;
    game.Score = 0;
    game.EnemyBoard = MakeBoard("<oo>x-....");
    game.PlayerBoard = MakeBoard("<oo>......");
    // Aimed at as Aim leaves it: only what a bomb can still fall on.
    for (int p : c.playerBombs) {
      // The list is filled directly, not through Aim, which would refuse a repeated or an
      // off-board position.
      game.PlayerBombs.Add(p);
      // The range is tested first, because -1 and 50 are among the bombs and would index outside
      // the board.
      if (p >= 0 && p < kBoardCells && IsAimable(game.EnemyBoard[p])) {
        game.EnemyAimed[p] = true;
      }
    }
    for (int p : c.enemyBombs) {
      game.EnemyBombs.Add(p);
      // The computer's bombs in the table all lie on the board, so no range check is needed here;
      // a new case has to keep to that.
      game.PlayerAimed[p] = IsAimable(game.PlayerBoard[p]);
    }
    std::vector<Fall> falls;
    while (const std::optional<Fall> fall = NextFall(game)) {
      falls.push_back(*fall);
      // Stops a NextFall that never runs out of bombs; the longest case has four falls.
      ASSERT_LE(falls.size(), 10u) << c.name;
    }
    // Ends the test on a wrong count, since the loop below indexes both lists with the same i.
    ASSERT_EQ(falls.size(), c.falls.size()) << c.name;
    for (std::size_t i = 0; i < falls.size(); ++i) {
      EXPECT_EQ(falls[i].side, c.falls[i].side) << c.name << " " << i;
      EXPECT_EQ(falls[i].position, c.falls[i].position) << c.name << " " << i;
      EXPECT_EQ(falls[i].result, c.falls[i].result) << c.name << " " << i;
    }
    EXPECT_EQ(Row(game.EnemyBoard, 0), c.enemyRow0After) << c.name;
    EXPECT_EQ(Row(game.PlayerBoard, 0), c.playerRow0After) << c.name;
    EXPECT_EQ(game.Score, c.score) << c.name;
    // A fallen bomb leaves its position no longer aimed at.
    for (int p = 0; p < kBoardCells; ++p) {
      EXPECT_FALSE(game.EnemyAimed[p]) << c.name << " " << p;
      EXPECT_FALSE(game.PlayerAimed[p]) << c.name << " " << p;
    }
  }
}

TEST(OutcomeTest, EachOutcomeOfAStage) {
  const struct {
    const char* player;
    const char* enemy;
    TurnOutcome outcome;
    const char* state;
    int score;
    int stage;
  } cases[] = {
      {"<oo>", "<oo>", TurnOutcome::GoOn, "MAIN", 7, 3},
      {"<xx>", "<oo>", TurnOutcome::Lost, "game-over", 0, 1},
      // Both fleets gone in one turn: the player's loss comes first.
      {"<xx>", "<xx>", TurnOutcome::Lost, "game-over", 0, 1},
      {"<ox>", "xxx>", TurnOutcome::StageWon, "game", 7, 4},
      // Only middles count: bows and sterns keep no ship afloat.
      {"<x>.", "<oo>", TurnOutcome::Lost, "game-over", 0, 1},
  };
  for (const auto& c : cases) {
    Game game;
    game.Score = 7;
    game.Stage = 3;
    game.GameState =
        State(Phase::Bom, 2);  // as a handler may have written meanwhile
    game.PlayerBoard = MakeBoard(c.player);
    game.EnemyBoard = MakeBoard(c.enemy);
    game.PlayerAimed[9] = true;
    EXPECT_EQ(OutcomeOfTurn(game), c.outcome) << c.player << " " << c.enemy;
    FinishTurn(game, OutcomeOfTurn(game));
    EXPECT_EQ(game.GameState, c.state) << c.player << " " << c.enemy;
    EXPECT_EQ(game.Score, c.score) << c.player << " " << c.enemy;
    EXPECT_EQ(game.Stage, c.stage) << c.player << " " << c.enemy;
    if (c.outcome == TurnOutcome::StageWon) {
      EXPECT_EQ(Row(game.PlayerBoard, 0), "..........");
      EXPECT_EQ(Row(game.EnemyBoard, 0), "..........");
      EXPECT_FALSE(game.PlayerAimed[9]);
    }
  }
}

// A random source that gives the draws of a script, then those of a seeded
// generator.
class Draws {
 public:
  explicit Draws(std::vector<double> script, unsigned seed = 1)
      : script_(std::move(script)), engine_(seed) {}
  // The returned source points back at this object, so the Draws must outlive every use of it, and
  // all sources taken from it share one script and one count.
  RandomSource Source() {
    return [this] {
      // Counts scripted and generated draws alike, so used() shows whether a rule drew more often
      // than its script foresaw.
      ++used_;
      if (next_ < script_.size()) return script_[next_++];
      return std::uniform_real_distribution<double>(0, 1)(engine_);
    };
  }
  int used() const { return used_; }

 private:
  std::vector<double> script_;
  std::size_t next_ = 0;
  std::mt19937 engine_;
  int used_ = 0;
};

// The draw that Int(draw × n) turns into k.
double Pick(int k, int n) { return (k + 0.5) / n; }

TEST(OpponentRulesTest, AScriptedFleet) {
  // Stage 1: six middles dealt to slots 0,0,1,1,1 and 4; slot 0 tries a bow
  // at 8 (no room in the row), then lands at 0; slot 1 at 0 is taken, then
  // 10; slot 4 at 20.
  std::vector<double> script;
  // Pick aims at the middle of its interval, out of reach of rounding: Pick(4, 5) is 0.9, and 0.9
  // x 5 = 4.5 is cut to 4.
  for (int slot : {0, 0, 1, 1, 1, 4}) script.push_back(Pick(slot, 5));
  // Slot 0 has two middles and needs four cells, so 8 would run to 11. Slot 1 has three and needs
  // five cells. Slots 2 and 3 got no middle and use up no draw.
  for (int p : {8, 0, 0, 10, 20}) script.push_back(Pick(p, 50));
  Draws draws(script);
  Game game;
  game.Stage = 1;
  DealEnemyFleet(game, draws.Source());
  // Six draws for the slots and five for the positions; one more would mean a draw outside the
  // script.
  EXPECT_EQ(draws.used(), 11);
  EXPECT_EQ(Row(game.EnemyBoard, 0), "<oo>......");
  EXPECT_EQ(Row(game.EnemyBoard, 1), "<ooo>.....");
  EXPECT_EQ(Row(game.EnemyBoard, 2), "<o>.......");
  EXPECT_EQ(CountMiddles(game.EnemyBoard), 6);
}

TEST(OpponentRulesTest, AFullSlotIsDrawnAgain) {
  // Stage 35: forty middles, eight a slot; a draw of a full slot is drawn
  // again, so every row is one ship of ten.
  std::vector<double> script;
  // Fills slot 2 with all the middles a row can hold between a bow and a stern.
  for (int i = 0; i < 8; ++i) script.push_back(Pick(2, 5));
  script.push_back(Pick(2, 5));  // slot 2 is full
  // After the nine scripted draws the seeded generator deals the other 32 middles. The seed does
  // not matter to the result, because a ship of ten cells fits a row only from its first column.
  Draws draws(script, 5);
  Game game;
  game.Stage = 35;
  DealEnemyFleet(game, draws.Source());
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(Row(game.EnemyBoard, row), "<oooooooo>") << row;
  }
}

TEST(OpponentRulesTest, EverySeedGivesASoundFleetOfItsSize) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Draws draws({}, seed);
    Game game;
    // The seeds run through stages 1 to 40: seed 40 gives stage 1 and seed 39 gives stage 40. From
    // stage 35 on the fleet stays at 40 middles.
    game.Stage = 1 + static_cast<int>(seed % 40);
    DealEnemyFleet(game, draws.Source());
    ASSERT_EQ(CountMiddles(game.EnemyBoard), std::min(game.Stage + 5, 40))
        << seed;
    for (int row = 0; row < 5; ++row) {
      const std::string r = Row(game.EnemyBoard, row);
      // Whole ships only: "<", middles, ">", and water between them.
      std::size_t c = 0;
      // Steps over water cell by cell and over a ship in one go. In "<oo>.<o>.." c goes from 0 to
      // 4, to 5, then to 8 and on to the end.
      while (c < r.size()) {
        if (r[c] == '.') {
          ++c;
          continue;
        }
        // A ship that ran over from the row above would begin this row with a middle or a stern
        // and fail here.
        ASSERT_EQ(r[c], '<') << seed << " " << r;
        const std::size_t stern = r.find('>', c);
        ASSERT_NE(stern, std::string::npos) << seed << " " << r;
        // A distance of 2 from bow to stern leaves room for one middle, the least a ship may have.
        ASSERT_GE(stern - c, 2u) << seed << " " << r;
        ASSERT_EQ(r.substr(c + 1, stern - c - 1),
                  std::string(stern - c - 1, 'o'))
            << seed << " " << r;
        c = stern + 1;
      }
    }
  }
}

// The number of bombs follows the computer's own middles, while the cells are drawn on the
// player's board. The second 1 is refused because the first had just been aimed there, which
// leaves 1, 49 and 0 from seven draws; 0 is a bow and may be aimed at.
TEST(OpponentRulesTest, ScriptedBombsSkipWhatCannotBeAimedAt) {
  Game game;
  game.EnemyBoard = MakeBoard("<ooo>");  // three middles, three bombs
  game.PlayerBoard = MakeBoard("<oo>x-");
  game.PlayerAimed[7] = true;
  game.EnemyBombs.Add(30);  // left over: the list starts anew
  // 4 hit and 5 missed earlier, 7 aimed at: drawn again.
  Draws draws({Pick(4, 50), Pick(1, 50), Pick(5, 50), Pick(7, 50), Pick(1, 50),
               Pick(49, 50), Pick(0, 50)});
  DealEnemyBombs(game, draws.Source());
  EXPECT_EQ(std::vector<int>(game.EnemyBombs.begin(), game.EnemyBombs.end()),
            (std::vector<int>{1, 49, 0}));
  EXPECT_EQ(game.EnemyBombCount, 3);
  for (int p : {0, 1, 7, 49}) EXPECT_TRUE(game.PlayerAimed[p]) << p;
  EXPECT_EQ(draws.used(), 7);
}

TEST(OpponentRulesTest, NoCellTwiceAndNoBombAfterTheFiftieth) {
  const struct {
    int before;  // the computer's bombs of the stage so far
    int middles;
    int expected;
  } cases[] = {{0, 6, 6}, {46, 6, 4}, {49, 40, 1}, {50, 6, 0}};
  for (const auto& c : cases) {
    Game game;
    for (int p = 0; p < c.middles; ++p) game.EnemyBoard[p] = Cell::Middle;
    // The earlier bombs missed.
    for (int p = 0; p < c.before; ++p) game.PlayerBoard[p] = Cell::Miss;
    game.EnemyBombCount = static_cast<std::int16_t>(c.before);
    Draws draws({}, 11);
    DealEnemyBombs(game, draws.Source());
    EXPECT_EQ(game.EnemyBombs.Count(), c.expected) << c.before;
    EXPECT_EQ(game.EnemyBombCount, c.before + c.expected) << c.before;
    std::set<int> cells(game.EnemyBombs.begin(), game.EnemyBombs.end());
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(c.expected));
    for (int p : cells) EXPECT_GE(p, c.before) << "a missed cell again";
  }
}

TEST(OpponentRulesTest, ABoardWithNothingLeftToAimAtStopsTheAim) {
  Game game;
  game.EnemyBoard = MakeBoard("<oo>");
  game.PlayerBoard.fill(Cell::Miss);
  Draws draws({}, 3);
  DealEnemyBombs(game, draws.Source());
  EXPECT_TRUE(game.EnemyBombs.Empty());
  EXPECT_EQ(draws.used(), 0);
}

}  // namespace
}  // namespace pmk

namespace pmk {
namespace {

// What a handler tells, in every phase: the rules take a ship or a bomb only
// while the phase asks for one, and the three choices write their phase
// whatever it was.
TEST(StepTest, InputsInEveryPhase) {
  using K = Input::Kind;
  const struct {
    const char* state;
    K kind;
    int position;
    Happened expected;
    const char* stateAfter;
  } cases[] = {
      {"SET3", K::ShipAt, 0, Happened::ShipPlaced, "SET2"},
      {"SET1", K::ShipAt, 6, Happened::ShipPlaced, "SET0"},
      {"SET3", K::ShipAt, 7, Happened::Refused, "SET3"},
      {"SET0", K::ShipAt, 0, Happened::Refused, "SET0"},
      {"BOM2", K::ShipAt, 0, Happened::Refused, "BOM2"},
      {"FIRE", K::ShipAt, 0, Happened::Refused, "FIRE"},
      {"BOM2", K::BombAt, 5, Happened::BombAimed, "BOM1"},
      {"BOM1", K::BombAt, 5, Happened::BombAimed, "BOM0"},
      {"BOM0", K::BombAt, 5, Happened::Refused, "BOM0"},
      {"SET3", K::BombAt, 5, Happened::Refused, "SET3"},
      {"FIRE", K::BombAt, 5, Happened::Refused, "FIRE"},
      {"game", K::BombAt, 5, Happened::Refused, "game"},
      {"start-dlg", K::Start, -1, Happened::PhaseChosen, "game"},
      {"start-dlg", K::Close, -1, Happened::PhaseChosen, "end"},
      {"start-dlg", K::EndChosen, -1, Happened::PhaseChosen, "game-over"},
      {"SET2", K::EndChosen, -1, Happened::PhaseChosen, "game-over"},
      {"FIRE", K::EndChosen, -1, Happened::PhaseChosen, "game-over"},
      {"end", K::Start, -1, Happened::PhaseChosen, "game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " +
                 std::to_string(static_cast<int>(c.kind)));
    Game game;
    game.GameState = StateOf(c.state);
    const Outcome out = Step(game, Input{c.kind, c.position});
    EXPECT_EQ(out.what, c.expected);
    EXPECT_EQ(game.GameState, c.stateAfter);
    EXPECT_EQ(out.phase, game.GameState);
    EXPECT_EQ(out.left, game.GameState.count());
    EXPECT_EQ(out.placement.has_value(), c.kind == K::ShipAt);
    EXPECT_EQ(out.aiming.has_value(), c.kind == K::BombAt);
  }
}

// The counters a click shows are the boards as the click found them: a
// ship placed shows its middles on the next click, as the panel always did.
TEST(StepTest, AnInputsMiddlesAreTheBoardsItFound) {
  Game game;
  game.GameState = State(Phase::Set, 3);
  game.EnemyBoard = MakeBoard("<ooo>");
  Outcome out = Step(game, Input{Input::Kind::ShipAt, 0});
  EXPECT_EQ(out.what, Happened::ShipPlaced);
  EXPECT_EQ(out.middles.player, 0);
  EXPECT_EQ(out.middles.enemy, 3);
  out = Step(game, Input{Input::Kind::ShipAt, 0});  // taken: refused
  EXPECT_EQ(out.what, Happened::Refused);
  EXPECT_EQ(out.placement, Placement::Taken);
  EXPECT_EQ(out.middles.player, 2);
}

// The action of each phase, and whether the loop then sleeps until the
// next event.
TEST(StepTest, TheActionDueInEveryPhase) {
  const struct {
    const char* state;
    Action action;
    bool waits;
  } cases[] = {
      {"start-dlg", Action::StartDlg, true},
      {"game", Action::OpenStage, false},
      {"SET3", Action::None, true},
      {"SET1", Action::None, true},
      {"SET0", Action::DealFleet, false},
      {"MAIN", Action::OpenTurn, false},
      {"BOM4", Action::None, true},
      {"BOM0", Action::DealBombs, false},
      {"FIRE", Action::DropBomb, false},
      {"game-over", Action::EndGame, false},
      {"end", Action::Quit, false},
  };
  for (const auto& c : cases) {
    Game game;
    game.GameState = StateOf(c.state);
    EXPECT_EQ(DueAction(game), c.action) << c.state;
    EXPECT_EQ(WaitsForInput(game), c.waits) << c.state;
  }
}

// Each action's own transition, from a game as the phase leaves it.
TEST(StepTest, EachActionWritesItsPhase) {
  const struct {
    Action action;
    const char* state;
    Happened expected;
    const char* stateAfter;
  } cases[] = {
      {Action::StartUp, "end", Happened::Begun, "start-dlg"},
      {Action::OpenStage, "game", Happened::StageOpened, "SET3"},
      {Action::DealFleet, "SET0", Happened::FleetDealt, "MAIN"},
      {Action::OpenTurn, "MAIN", Happened::TurnOpened, "BOM4"},
      {Action::DealBombs, "BOM0", Happened::BombsDealt, "FIRE"},
      {Action::DropBomb, "FIRE", Happened::BombFell, "FIRE"},
      {Action::FinishTurn, "FIRE", Happened::TurnFinished, "MAIN"},
      {Action::EndGame, "game-over", Happened::GameEnded, "start-dlg"},
      {Action::StartDlg, "start-dlg", Happened::Nothing, "start-dlg"},
      {Action::Quit, "end", Happened::Nothing, "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Game game;
    game.GameState = StateOf(c.state);
    game.Score = 5;
    game.Stage = 2;
    game.PlayerBoard = MakeBoard("<oo>......<oo>");
    game.EnemyBoard = MakeBoard("<o>");
    game.PlayerBombs.Add(30);
    Draws draws({}, 7);
    const Outcome out = Step(game, c.action, draws.Source());
    EXPECT_EQ(out.what, c.expected);
    EXPECT_EQ(game.GameState, c.stateAfter);
    EXPECT_EQ(out.phase, game.GameState);
  }
}

// Dealing: the computer's bombs come back in the outcome, in the order the
// rules chose them.
TEST(StepTest, DealtBombsComeBackInTheOutcome) {
  Game game;
  game.GameState = State(Phase::Bom, 0);
  game.EnemyBoard = MakeBoard("<ooo>");
  Draws draws({}, 13);
  const Outcome out = Step(game, Action::DealBombs, draws.Source());
  ASSERT_EQ(out.enemyBombs.size(), 3u);
  EXPECT_EQ(out.enemyBombs,
            std::vector<int>(game.EnemyBombs.begin(), game.EnemyBombs.end()));
  for (int p : out.enemyBombs) EXPECT_TRUE(game.PlayerAimed[p]) << p;
}

// Bombs fall one step at a time; the last step finds none and tells the
// turn's outcome, and FinishTurn's assignment replaces whatever a handler
// wrote in between (the menu's end during the animation).
TEST(StepTest, TheFallsThenTheOutcomesOwnAssignment) {
  const struct {
    const char* player;
    const char* enemy;
    std::vector<int> playerBombs;  // on the computer's board
    std::vector<int> enemyBombs;   // on the player's board
    TurnOutcome outcome;
    const char* stateAfter;
    int scoreAfter;
  } cases[] = {
      {"<oo>", "<o>", {0}, {3}, TurnOutcome::GoOn, "MAIN", 1},
      {"<oo>", "<o>", {1}, {}, TurnOutcome::StageWon, "game", 1},
      {"<o>", "<oo>", {}, {1}, TurnOutcome::Lost, "game-over", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stateAfter);
    Game game;
    game.GameState = State(Phase::Fire);
    game.PlayerBoard = MakeBoard(c.player);
    game.EnemyBoard = MakeBoard(c.enemy);
    for (int p : c.playerBombs) game.PlayerBombs.Add(p);
    for (int p : c.enemyBombs) game.EnemyBombs.Add(p);
    std::size_t falls = 0;
    Outcome out = Step(game, Action::DropBomb);
    for (; out.what == Happened::BombFell; out = Step(game, Action::DropBomb)) {
      ASSERT_TRUE(out.fall.has_value());
      ++falls;
      // A handler's end between two falls changes nothing that falls.
      Step(game, Input{Input::Kind::EndChosen});
    }
    EXPECT_EQ(falls, c.playerBombs.size() + c.enemyBombs.size());
    EXPECT_EQ(out.what, Happened::AllFallen);
    EXPECT_EQ(out.turn, c.outcome);
    EXPECT_EQ(out.score, c.playerBombs.empty() ? 0 : 1);
    const Outcome finished = Step(game, Action::FinishTurn);
    EXPECT_EQ(finished.turn, c.outcome);
    EXPECT_EQ(game.GameState, c.stateAfter);
    EXPECT_EQ(game.Score, c.scoreAfter);
  }
}

}  // namespace
}  // namespace pmk
