#include "core/rules.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pmk {

namespace {

constexpr int kSlots = 5;
constexpr int kMaxMiddlesPerShip = 8;  // a ship of ten cells fills a row
constexpr int kBombLimit = 50;

// Int(draw × n): a uniform whole number 0 to n - 1.
int Draw(const RandomSource& random, int n) {
  const int k = static_cast<int>(std::floor(random() * n));
  return k < 0 ? 0 : (k >= n ? n - 1 : k);
}

// Whether a ship of `length` cells starting at p stays in p's row and
// crosses no other ship.
bool ShipFits(const Board& board, int p, int length) {
  if (p % 10 + length > 10) return false;
  for (int k = 0; k < length; ++k) {
    if (board[p + k] != Cell::Water) return false;
  }
  return true;
}

bool AnyShipFits(const Board& board, int length) {
  for (int p = 0; p < kBoardCells; ++p) {
    if (ShipFits(board, p, length)) return true;
  }
  return false;
}

bool AnyAimable(const Board& board, const Aimed& aimed) {
  for (int p = 0; p < kBoardCells; ++p) {
    if (CanAim(board, aimed, p)) return true;
  }
  return false;
}

// The bomb at the head of one side's list falls: the board's marker
// decides.
Fall Drop(Game& game, Side side) {
  const bool enemy = side == Side::Enemy;
  Collection<int>& bombs = enemy ? game.PlayerBombs : game.EnemyBombs;
  Board& board = enemy ? game.EnemyBoard : game.PlayerBoard;
  Aimed& aimed = enemy ? game.EnemyAimed : game.PlayerAimed;
  const int p = bombs.Item(1);
  bombs.RemoveFirst();
  game.PlayerBombFellLast = enemy;
  if (p < 0 || p >= kBoardCells) return {side, p, Result::Nothing};
  const Cell cell = board[p];
  if (IsShipPart(cell)) {
    board[p] = Cell::Hit;
    aimed[p] = false;
    if (enemy) ++game.Score;
    return {side, p, Result::Hit};
  }
  if (cell == Cell::Water) {
    board[p] = Cell::Miss;
    aimed[p] = false;
    return {side, p, Result::Miss};
  }
  return {side, p, Result::Nothing};
}

}  // namespace

Placement PlaceShip(Game& game, int bow) {
  if (game.GameState.phase() != Phase::Set) return Placement::NotPlacing;
  const int count = game.GameState.count();
  if (count <= 0) return Placement::FleetComplete;
  if (bow < 0 || bow >= kBoardCells || bow % 10 > 10 - kShipCells) {
    return Placement::OutOfRow;
  }
  for (int k = 0; k < kShipCells; ++k) {
    if (game.PlayerBoard[bow + k] != Cell::Water) return Placement::Taken;
  }
  for (int k = 0; k < kShipCells; ++k)
    game.PlayerBoard[bow + k] = kShipParts[k];
  game.GameState = State(Phase::Set, count - 1);
  return Placement::Placed;
}

Aiming Aim(Game& game, int position) {
  if (game.GameState.phase() != Phase::Bom) return Aiming::NotAiming;
  const int count = game.GameState.count();
  if (count <= 0) return Aiming::TurnComplete;
  if (!CanAim(game.EnemyBoard, game.EnemyAimed, position)) {
    return Aiming::NotAimable;
  }
  game.EnemyAimed[position] = true;
  game.PlayerBombs.Add(position);
  game.GameState = State(Phase::Bom, count - 1);
  game.PlayerBombCount = static_cast<std::int16_t>(game.PlayerBombCount + 1);
  // By the 50th bomb of a stage every computer cell has been aimed at once;
  // bombs still due this turn are dropped.
  if (game.PlayerBombCount >= kBombLimit) game.GameState = State(Phase::Bom);
  return Aiming::Aimed;
}

void BeginStage(Game& game) {
  game.EnemyBombCount = 0;
  game.PlayerBombCount = 0;
  game.GameState = State(Phase::Set, 3);
}

int BeginTurn(Game& game) {
  game.PlayerBombs.Clear();
  game.PlayerBombFellLast = false;
  const int bombs = CountMiddles(game.PlayerBoard);
  game.GameState = State(Phase::Bom, bombs);
  return bombs;
}

void DealEnemyFleet(Game& game, const RandomSource& random) {
  // Stage + 5 middles, 40 from stage 35 on (five ships of eight).
  const int middles = game.Stage >= 35 ? 40 : game.Stage + 5;

  // Deal the middles to five ship slots, at most eight a slot.
  std::array<std::int16_t, kSlots> counts{};
  for (int i = 0; i < middles; ++i) {
    int slot = Draw(random, kSlots);
    while (counts[slot] >= kMaxMiddlesPerShip) slot = Draw(random, kSlots);
    ++counts[slot];
  }

  Board& board = game.EnemyBoard;
  for (int slot = 0; slot < kSlots; ++slot) {
    const int m = counts[slot];
    if (m == 0) continue;
    const int length = m + 2;
    // On the empty board of a new stage some row is always free; the check
    // only keeps a board that was not empty from stalling the search.
    if (!AnyShipFits(board, length)) continue;
    int p = Draw(random, kBoardCells);
    while (!ShipFits(board, p, length)) p = Draw(random, kBoardCells);
    board[p] = Cell::Bow;
    for (int k = 1; k <= m; ++k) board[p + k] = Cell::Middle;
    board[p + m + 1] = Cell::Stern;
  }
}

void DealEnemyBombs(Game& game, const RandomSource& random) {
  game.EnemyBombs.Clear();
  for (int i = 0; i < kBoardCells; ++i) {
    if (game.EnemyBoard[i] != Cell::Middle) continue;
    // Below the limit each stage's earlier bombs leave a cell free; the
    // check only guards boards that were changed behind the game's back.
    if (!AnyAimable(game.PlayerBoard, game.PlayerAimed)) return;
    int p = Draw(random, kBoardCells);
    while (!CanAim(game.PlayerBoard, game.PlayerAimed, p)) {
      p = Draw(random, kBoardCells);
    }
    game.PlayerAimed[p] = true;
    game.EnemyBombs.Add(p);
    game.EnemyBombCount = static_cast<std::int16_t>(game.EnemyBombCount + 1);
    if (game.EnemyBombCount >= kBombLimit) return;
  }
}

std::optional<Fall> NextFall(Game& game) {
  const bool playerHas = !game.PlayerBombs.Empty();
  const bool enemyHas = !game.EnemyBombs.Empty();
  if (!playerHas && !enemyHas) {
    game.PlayerBombFellLast = false;
    return std::nullopt;
  }
  const bool playersTurn = playerHas && (!enemyHas || !game.PlayerBombFellLast);
  // The player's bombs fall on the computer's board, and the other way.
  return Drop(game, playersTurn ? Side::Enemy : Side::Player);
}

TurnOutcome OutcomeOfTurn(const Game& game) {
  if (CountMiddles(game.PlayerBoard) == 0) return TurnOutcome::Lost;
  if (CountMiddles(game.EnemyBoard) == 0) return TurnOutcome::StageWon;
  return TurnOutcome::GoOn;
}

void FinishTurn(Game& game, TurnOutcome outcome) {
  switch (outcome) {
    case TurnOutcome::Lost:
      game.GameState = State(Phase::GameOver);
      game.Score = 0;
      game.Stage = 1;
      break;
    case TurnOutcome::StageWon:
      ++game.Stage;
      ResetBoards(game);
      game.GameState = State(Phase::Game);
      break;
    case TurnOutcome::GoOn:
      game.GameState = State(Phase::Main);
      break;
  }
}

void ResetBoards(Game& game) {
  game.PlayerBoard.fill(Cell::Water);
  game.EnemyBoard.fill(Cell::Water);
  game.PlayerAimed.fill(false);
  game.EnemyAimed.fill(false);
}

Action DueAction(const Game& game) {
  const State& state = game.GameState;
  switch (state.phase()) {
    case Phase::StartDlg:
      return Action::StartDlg;
    case Phase::Game:
      return Action::OpenStage;
    case Phase::Set:
      return state.count() == 0 ? Action::DealFleet : Action::None;
    case Phase::Main:
      return Action::OpenTurn;
    case Phase::Bom:
      return state.count() == 0 ? Action::DealBombs : Action::None;
    case Phase::Fire:
      return Action::DropBomb;
    case Phase::GameOver:
      return Action::EndGame;
    case Phase::End:
      return Action::Quit;
  }
  return Action::None;
}

bool WaitsForInput(const Game& game) {
  switch (game.GameState.phase()) {
    case Phase::StartDlg:
      return true;
    case Phase::Set:
    case Phase::Bom:
      return game.GameState.count() != 0;
    case Phase::Game:
    case Phase::Main:
    case Phase::Fire:
    case Phase::GameOver:
    case Phase::End:
      return false;
  }
  return true;
}

Middles MiddlesOf(const Game& game) {
  return {CountMiddles(game.PlayerBoard), CountMiddles(game.EnemyBoard)};
}

namespace {

Outcome Take(Game& game, const Input& input, Outcome out) {
  switch (input.kind) {
    case Input::Kind::ShipAt:
      out.placement = PlaceShip(game, input.position);
      if (*out.placement == Placement::Placed) out.what = Happened::ShipPlaced;
      return out;
    case Input::Kind::BombAt:
      out.aiming = Aim(game, input.position);
      if (*out.aiming == Aiming::Aimed) out.what = Happened::BombAimed;
      return out;
    case Input::Kind::Start:
      game.GameState = State(Phase::Game);
      break;
    case Input::Kind::Close:
      game.GameState = State(Phase::End);
      break;
    case Input::Kind::EndChosen:
      game.GameState = State(Phase::GameOver);
      break;
  }
  out.what = Happened::PhaseChosen;
  return out;
}

Outcome Run(Game& game, Action action, const RandomSource& random,
            Outcome out) {
  switch (action) {
    case Action::StartUp:
      game.GameState = State(Phase::StartDlg);
      game.Score = 0;
      game.Stage = 1;
      out.what = Happened::Begun;
      break;
    case Action::OpenStage:
      BeginStage(game);
      out.what = Happened::StageOpened;
      break;
    case Action::DealFleet:
      DealEnemyFleet(game, random);
      game.GameState = State(Phase::Main);
      out.what = Happened::FleetDealt;
      break;
    case Action::OpenTurn:
      BeginTurn(game);
      out.what = Happened::TurnOpened;
      break;
    case Action::DealBombs:
      DealEnemyBombs(game, random);
      out.enemyBombs.assign(game.EnemyBombs.begin(), game.EnemyBombs.end());
      game.GameState = State(Phase::Fire);
      out.what = Happened::BombsDealt;
      break;
    case Action::DropBomb:
      out.fall = NextFall(game);
      out.turn = OutcomeOfTurn(game);
      out.what = out.fall ? Happened::BombFell : Happened::AllFallen;
      break;
    case Action::FinishTurn:
      out.turn = OutcomeOfTurn(game);
      FinishTurn(game, out.turn);
      out.what = Happened::TurnFinished;
      break;
    case Action::EndGame:
      ResetBoards(game);
      game.GameState = State(Phase::StartDlg);
      out.what = Happened::GameEnded;
      break;
    case Action::None:
    case Action::StartDlg:
    case Action::Quit:
      break;
  }
  return out;
}

}  // namespace

Outcome Step(Game& game, const Move& move, const RandomSource& random) {
  Outcome out;
  out.what = Happened::Refused;
  out.middles = MiddlesOf(game);
  out.score = game.Score;
  if (const Input* input = std::get_if<Input>(&move)) {
    out = Take(game, *input, std::move(out));
  } else {
    out.what = Happened::Nothing;
    out = Run(game, std::get<Action>(move), random, std::move(out));
  }
  out.phase = game.GameState;
  out.left = game.GameState.count();
  return out;
}

}  // namespace pmk
