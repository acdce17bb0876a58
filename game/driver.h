// The game driver: start-up, the main loop over GameState and the bomb
// resolution.
#pragma once

namespace pmk {

// Seeds the random source, fills the high-score captions and both region
// tables, and sets GameState "start-dlg", Score 0, Stage 1.
void StartUp();
// One pass of the main loop: pump events, carry out the action of
// GameState, then, while the state waits for the player, sleep until the
// next event arrives.
void LoopIteration();
// StartUp, then LoopIteration until GameState is "end".
void Main();
// The action of "FIRE": resolves both sides' bombs, then decides the turn.
void ResolveBombs();

}  // namespace pmk
