// Seeded whole games on the headless backend, played as fast as the machine
// runs them by a player who places ships at random and hunts along the rows
// of its hits: the wall time of many games, and the processor cost of one
// turn (the "MAIN" and "BOM0" actions and the "FIRE" resolution) at stage 1
// against stage 35, where the computer's fleet has 40 middles.
//
// The headless clock is virtual, so every Wait costs only the events it
// pumps: what is measured is the game's own work and the backend's
// bookkeeping, not the animation's pauses.
//
// Usage: pmk_bench_games [games]   (default 1000)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using pmktest::Side;

double MicrosBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// A left click on a cell at its centre, which no neighbour covers while the
// cell shows the water look (every cell the player clicks); otherwise at any
// free pixel of its outline.
void ClickCentre(Side side, int position) {
  const platform::HWND cell = pmktest::Cell(side, position);
  if (cell == nullptr) return;
  const headless::WindowInfo info = headless::Info(cell);
  const int x = info.width / 2, y = info.height / 2;
  if (headless::WindowAt(info.left + x, info.top + y) == cell) {
    headless::ClickWindow(cell, x, y);
  } else {
    pmktest::ClickCell(side, position);
  }
}

// Sees what a player sees: its own board, and the hits ("×") and misses
// ("－") on the computer's board. Ships go to random free places; bombs go
// next to a hit in its row first (ships lie in rows), else anywhere open.
class Player {
 public:
  explicit Player(std::uint64_t seed) : rng_(seed) {}

  // Queues the click the state waits for, if it waits for one.
  void Act() {
    const std::string& state = pmktest::TestGame().GameState.str();
    if (state.size() != 4) return;
    const int count = state.back() - '0';
    if (count < 1 || count > 9) return;
    if (state.rfind("SET", 0) == 0) {
      PlaceShip();
    } else if (state.rfind("BOM", 0) == 0) {
      Aim();
    }
  }

 private:
  int Pick(const std::vector<int>& from) {
    std::uniform_int_distribution<std::size_t> d(0, from.size() - 1);
    return from[d(rng_)];
  }

  void PlaceShip() {
    std::vector<int> free;
    for (int p = 0; p < pmk::kBoardCells; ++p) {
      if (p % 10 > 6) continue;
      bool water = true;
      for (int k = 0; k < 4; ++k)
        water &= pmktest::TestGame().PlayerBoard[p + k] == pmk::Cell::Water;
      if (water) free.push_back(p);
    }
    if (!free.empty()) ClickCentre(Side::Player, Pick(free));
  }

  void Aim() {
    std::vector<int> open, nextToHit;
    for (int p = 0; p < pmk::kBoardCells; ++p) {
      if (!pmk::CanAim(pmktest::TestGame().EnemyBoard,
                       pmktest::TestGame().EnemyAimed, p))
        continue;
      open.push_back(p);
      const bool hitLeft =
          p % 10 > 0 && pmktest::TestGame().EnemyBoard[p - 1] == pmk::Cell::Hit;
      const bool hitRight =
          p % 10 < 9 && pmktest::TestGame().EnemyBoard[p + 1] == pmk::Cell::Hit;
      if (hitLeft || hitRight) nextToHit.push_back(p);
    }
    if (!nextToHit.empty()) {
      ClickCentre(Side::Enemy, Pick(nextToHit));
    } else if (!open.empty()) {
      ClickCentre(Side::Enemy, Pick(open));
    }
  }

  std::mt19937_64 rng_;
};

struct Turn {
  double micros = 0;  // the MAIN, BOM0 and FIRE passes together
  int bombs = 0;      // both sides' bombs resolved by the FIRE pass
  int stage = 0;
  bool firstOfStage = false;  // both fleets whole when it began
  std::string outcome;        // GameState after FIRE
};

struct Game {
  double micros = 0;
  int stagesWon = 0;
  int turns = 0;
  bool finished = false;
};

// Plays one game from the start button to its return, starting at `stage`.
Game PlayGame(std::uint64_t seed, int stage, std::vector<Turn>* turns) {
  Game game;
  headless::ClearLog();
  platform::SetRandomSeed(seed);
  Player player(seed * 7919 + 1);
  pmktest::TestSession()
      .LoopIteration();  // "start-dlg": the start button stands
  if (!pmk::frmStart::Exists()) return game;
  pmktest::TestGame().Stage = stage;
  const Clock::time_point begin = Clock::now();
  pmktest::PressStartButton();

  Turn turn;
  bool firstOfStage = true;
  for (int pass = 0; pass < 200000; ++pass) {
    const std::string state = pmktest::TestGame().GameState.str();
    if (pass > 0 && state == "start-dlg") {
      game.finished = true;
      break;
    }
    player.Act();
    const bool turnPass = state == "MAIN" || state == "BOM0" || state == "FIRE";
    if (state == "MAIN") {
      turn = Turn{};
      turn.stage = pmktest::TestGame().Stage;
      turn.firstOfStage = firstOfStage;
    }
    if (state == "FIRE") {
      turn.bombs = pmktest::TestGame().PlayerBombs.Count() +
                   pmktest::TestGame().EnemyBombs.Count();
    }
    const Clock::time_point t0 = Clock::now();
    pmktest::TestSession().LoopIteration();
    const Clock::time_point t1 = Clock::now();
    if (turnPass) turn.micros += MicrosBetween(t0, t1);
    if (state == "FIRE") {
      turn.outcome = pmktest::TestGame().GameState.str();
      turns->push_back(turn);
      ++game.turns;
      firstOfStage = turn.outcome == "game";
      if (firstOfStage) ++game.stagesWon;
    }
  }
  game.micros = MicrosBetween(begin, Clock::now());
  return game;
}

// Turns that began with both fleets whole at `stage` and led to the next
// turn, so that no outcome message or score file is in them.
std::vector<Turn> FirstTurns(const std::vector<Turn>& turns, int stage) {
  std::vector<Turn> chosen;
  for (const Turn& t : turns) {
    if (t.stage == stage && t.firstOfStage && t.outcome == "MAIN") {
      chosen.push_back(t);
    }
  }
  return chosen;
}

void PrintTurnRows(const char* label, const std::vector<Turn>& turns,
                   bench::Summary* perTurn) {
  std::vector<double> micros, perBomb, bombs;
  for (const Turn& t : turns) {
    micros.push_back(t.micros);
    bombs.push_back(t.bombs);
    if (t.bombs > 0) perBomb.push_back(t.micros / t.bombs);
  }
  *perTurn = bench::Summarize(micros);
  const bench::Summary b = bench::Summarize(bombs);
  bench::PrintRow(std::string("turn cost, ") + label, "us", *perTurn, 1, "", "",
                  "first turns of a stage that go on to the next turn; "
                  "bombs per turn median " +
                      bench::Fixed(b.median, 0) + " (" +
                      bench::Fixed(b.min, 0) + "-" + bench::Fixed(b.max, 0) +
                      ")");
  bench::PrintRow(std::string("cost per bomb, ") + label, "us",
                  bench::Summarize(perBomb), 2, "", "",
                  "the turn's cost over its bombs");
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

  // The high-score file goes to a folder of its own.
  char name[] = "/tmp/pmk-bench-XXXXXX";
  const char* folder = mkdtemp(name);
  if (folder == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  headless::Config config;
  config.exeFolder = folder;
  headless::Reset(config);
  pmktest::TestSession().StartUp();

  std::vector<Turn> warmTurns;
  for (int i = 0; i < 20; ++i) PlayGame(900000 + i, 1, &warmTurns);

  // Stage 1: whole games, seeded 1 to `games`.
  std::vector<Turn> turns;
  std::vector<double> gameMillis;
  int finished = 0, stagesWon = 0, turnCount = 0;
  const Clock::time_point begin = Clock::now();
  for (int i = 1; i <= games; ++i) {
    const Game g = PlayGame(static_cast<std::uint64_t>(i), 1, &turns);
    gameMillis.push_back(g.micros / 1000);
    finished += g.finished ? 1 : 0;
    stagesWon += g.stagesWon;
    turnCount += g.turns;
  }
  const double totalSeconds = MicrosBetween(begin, Clock::now()) / 1e6;

  // Stage 35: games that begin with the computer's fleet at 40 middles.
  std::vector<Turn> turns35;
  for (int i = 1; i <= games; ++i) {
    PlayGame(static_cast<std::uint64_t>(100000 + i), 35, &turns35);
  }

  bench::PrintRow(std::to_string(games) + " seeded headless games, total", "s",
                  bench::Summarize({totalSeconds}), 2, "", "",
                  std::to_string(finished) + " finished, " +
                      std::to_string(turnCount) + " turns, " +
                      std::to_string(stagesWon) + " stages won");
  bench::PrintRow("one headless game", "ms", bench::Summarize(gameMillis), 2,
                  "", "", "from the start button's press to its return");

  bench::Summary stage1, stage35;
  PrintTurnRows("stage 1", FirstTurns(turns, 1), &stage1);
  PrintTurnRows("stage 35 (40 middles)", FirstTurns(turns35, 35), &stage35);
  const double ratio = stage1.median > 0 ? stage35.median / stage1.median : 0;
  bench::PrintRow("turn cost, stage 35 / stage 1", "x",
                  bench::Summarize({ratio}), 2, "<= 2",
                  bench::Verdict(ratio <= 2), "ratio of the medians");

  pmktest::ResetGame();
  headless::Reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
