// The running game: one Session owns the Game value, takes what the
// handlers tell it and runs the main loop over GameState. Only the rules
// (core/rules.h) change the game; the session shows what they return.
#pragma once

#include "core/game.h"
#include "core/rules.h"

namespace pmk {

class Session final : public Listener {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Seeds the random source, fills the high-score captions and both region
  // tables, and sets GameState "start-dlg", Score 0, Stage 1.
  void StartUp();
  // One pass of the main loop: pump events, carry out the action of
  // GameState, then, while the state waits for the player, sleep until the
  // next event arrives.
  void LoopIteration();
  // Whether GameState is "end".
  bool Ended() const { return game_.GameState.phase() == Phase::End; }
  // The action of "FIRE": resolves both sides' bombs with their
  // animations, then decides the turn.
  void ResolveBombs();

  // A handler's input: the rules take or refuse it at once, and the next
  // pass of the loop acts on the phase they leave.
  Outcome Tell(const Input& input) override;

  const Game& game() const { return game_; }
  // The game itself, for tests and tools that set up a position by hand;
  // the game's own code changes it only through Step.
  Game& EditForTest() { return game_; }

 private:
  Outcome Apply(const Move& move);
  void RunStateAction();
  void ShowStartButton();
  void OpenStage();
  void PlaceComputerFleet();
  void OpenTurn();
  void AimComputerBombs();
  void EndGame();
  void ShowGameLost(const Outcome& fallen);
  void ShowStageWon();

  Game game_;
};

// A session from start-up until GameState is "end", then every window and
// picture released: the program's own in Main(), or one a test holds.
void Main(Session& session);
void Main();

}  // namespace pmk
