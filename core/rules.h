// The rules of a game as functions of its value: no window, no wait, no
// platform call. Each returns what happened, for the windows to show.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/game.h"

namespace pmk {

// A draw in [0, 1), as the platform's Rnd() gives it.
using RandomSource = std::function<double()>;

enum class Side { Player, Enemy };

// The markers of a ship from its bow, left to right.
inline constexpr int kShipCells = 4;
extern const std::string* const kShipMarkers[kShipCells];

// A click on the player's board while ships are placed.
enum class Placement {
  Placed,         // four cells from the bow; GameState counts down
  NotPlacing,     // GameState is not "SET<n>"
  FleetComplete,  // "SET0": a click pumped before the driver moves on
  OutOfRow,       // the ship would leave the bow's row
  Taken,          // one of its four cells holds a ship
};
Placement PlaceShip(Game& game, int bow);

// A click on the computer's board while bombs are set.
enum class Aiming {
  Aimed,         // marked; GameState counts down ("BOM0" at 50 a stage)
  NotAiming,     // GameState is not "BOM<n>"
  TurnComplete,  // "BOM0": a click pumped before the driver moves on
  NotAimable,    // hit, missed or aimed at already
};
Aiming Aim(Game& game, int position);

// A new stage's boards stand: no bomb yet, three ships to place.
void BeginStage(Game& game);
// A new turn: one bomb per intact middle of the player's fleet. Returns the
// number of bombs.
int BeginTurn(Game& game);

// Hides Stage + 5 middles (at most 40) in up to five ships on the
// computer's board.
void DealEnemyFleet(Game& game, const RandomSource& random);
// One bomb per intact middle of the computer's board at a random player
// position not yet hit, missed or aimed at, into EnemyBombs (emptied
// first); stops at 50 bombs a stage.
void DealEnemyBombs(Game& game, const RandomSource& random);

// One bomb's fall. Hit: a ship part becomes "×" (and the player's hit
// scores). Miss: water becomes "－". Nothing: an earlier hit or miss, or a
// position off the board.
enum class Result { Hit, Miss, Nothing };
struct Fall {
  Side side;  // the board the bomb falls on
  int position;
  Result result;
};
// The player's first bomb, the computer's first, the player's second, and
// so on; whichever side has bombs left goes on alone. Nothing once both
// lists are empty.
std::optional<Fall> NextFall(Game& game);

// Once every bomb has fallen: lost when the player has no intact middle
// left, won when the computer has none, else the game goes on.
enum class TurnOutcome { Lost, StageWon, GoOn };
TurnOutcome OutcomeOfTurn(const Game& game);
// The outcome's own assignments, made last: "game-over" with Score 0 and
// Stage 1; the next stage on water boards; or the next turn.
void FinishTurn(Game& game, TurnOutcome outcome);

// Both boards back to open water, nothing aimed at.
void ResetBoards(Game& game);

}  // namespace pmk
