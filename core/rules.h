// The rules of a game as functions of its value: no window, no wait, no
// platform call. They are the only code that writes a Game. Step is the
// one door the running game goes through: it takes what the player did or
// the action due in the phase, changes the game and returns what happened,
// for the windows to show.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "core/game.h"

namespace pmk {

// A draw in [0, 1), as the platform's Rnd() gives it.
using RandomSource = std::function<double()>;

enum class Side { Player, Enemy };

// The cells of a placed ship from its bow, left to right.
inline constexpr int kShipCells = 4;
inline constexpr Cell kShipParts[kShipCells] = {Cell::Bow, Cell::Middle,
                                                Cell::Middle, Cell::Stern};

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

// What the player did, as a handler tells it.
struct Input {
  enum class Kind {
    ShipAt,     // a click on the player's board: a ship's bow at `position`
    BombAt,     // a click on the computer's board: a bomb at `position`
    Start,      // a press on the start button's warship: "game"
    Close,      // a click on the start button's close mark: "end"
    EndChosen,  // the menu's 終了: "game-over"
  };
  Kind kind;
  int position = -1;
};

// The actions of the phases, which the session's loop runs between pumps.
enum class Action {
  None,        // the phase waits for the player (ships or bombs to set)
  StartUp,     // the program starts: "start-dlg", Score 0, Stage 1
  StartDlg,    // "start-dlg": the start button stands; waits for the player
  OpenStage,   // "game", once the boards stand: three ships to place
  DealFleet,   // "SET0": the computer's hidden fleet, then "MAIN"
  OpenTurn,    // "MAIN": one bomb per intact middle, "BOM<n>"
  DealBombs,   // "BOM0": the computer's aim, then "FIRE"
  DropBomb,    // "FIRE": the next bomb falls, until none is left
  FinishTurn,  // "FIRE", once every bomb has fallen: the outcome's own
               // assignments ("game-over", the next stage, the next turn)
  EndGame,     // "game-over": both boards to water, "start-dlg"
  Quit,        // "end": the loop ends
};
// The action the phase calls for; for "FIRE" its first step, DropBomb.
Action DueAction(const Game& game);
// Whether the phase waits for the player once its action has run: the
// start button, and ships or bombs still to set.
bool WaitsForInput(const Game& game);

using Move = std::variant<Input, Action>;

// What a move did.
enum class Happened {
  Refused,       // an input the phase or the board does not take
  ShipPlaced,    // four cells from the bow; `left` ships still to place
  BombAimed,     // `left` bombs still to set this turn
  PhaseChosen,   // Start, Close or EndChosen wrote its phase
  Begun,         // StartUp: a game at its start-up values
  StageOpened,   // three ships to place
  FleetDealt,    // the computer's fleet hidden
  TurnOpened,    // `left` bombs to set
  BombsDealt,    // the computer's bombs in `enemyBombs`
  BombFell,      // `fall`
  AllFallen,     // no bomb left; `turn` decides the turn, at `score`
  TurnFinished,  // the outcome `turn` assigned
  GameEnded,     // boards to water, "start-dlg"
  Nothing,       // an action that changes nothing (StartDlg, Quit, None)
};

// The intact middles of each board: what the counter panel shows.
struct Middles {
  int player = 0;
  int enemy = 0;
};
Middles MiddlesOf(const Game& game);

struct Outcome {
  Happened what = Happened::Nothing;
  State phase;                           // the phase after the move
  int left = 0;                          // its ships or bombs still to set
  Middles middles;                       // as the move found the boards
  std::int32_t score = 0;                // as the move found it
  std::optional<Placement> placement;    // ShipAt: the rules' answer
  std::optional<Aiming> aiming;          // BombAt: the rules' answer
  std::optional<Fall> fall;              // BombFell
  TurnOutcome turn = TurnOutcome::GoOn;  // AllFallen, TurnFinished
  std::vector<int> enemyBombs;           // BombsDealt, in order
};

// Carries out one move. An input is taken or refused as the phase and the
// board decide; Start, Close and EndChosen write their phase whatever it
// was. An action runs as asked, whatever a handler wrote since the action
// began, so that its own last assignment stands. DealFleet and DealBombs
// draw from `random`.
Outcome Step(Game& game, const Move& move, const RandomSource& random = {});

// Where the handlers tell what the player did: the running session. The
// answer is the rules' outcome, for the handler to show.
class Listener {
 public:
  virtual Outcome Tell(const Input& input) = 0;

 protected:
  ~Listener() = default;
};

}  // namespace pmk
