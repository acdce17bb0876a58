// The game driver's variables, which handlers on every level read and write.
// Handlers hand work to the driver only by writing GameState; the next pass
// of the main loop carries it out.
#pragma once

#include <cstdint>
#include <string>

#include "core/collection.h"

namespace pmk {

// One of the values below, compared exactly.
extern std::string GameState;

// The values of GameState, in the order a game goes through them.
inline constexpr char kStateStartDlg[] = "start-dlg";  // the start button
inline constexpr char kStateGame[] = "game";  // a stage's boards to build
// "SET3".."SET0": the ships still to place, after the prefix.
inline constexpr char kStateSetPrefix[] = "SET";
inline constexpr char kStateSet3[] = "SET3";
inline constexpr char kStateSet0[] = "SET0";
inline constexpr char kStateMain[] = "MAIN";  // a turn to begin
// "BOM<n>": the bombs still to set this turn (one digit), after the prefix.
inline constexpr char kStateBomPrefix[] = "BOM";
inline constexpr char kStateBom0[] = "BOM0";
inline constexpr char kStateFire[] = "FIRE";           // the bombs to resolve
inline constexpr char kStateGameOver[] = "game-over";  // boards to take down
inline constexpr char kStateEnd[] = "end";             // the program ends

// The player's hits on enemy cells over all stages of a game.
extern std::int32_t Score;
// The stage number; sizes the computer's fleet.
extern std::int32_t Stage;
// Bombs placed by each side in the current stage, each limited to 50.
extern std::int16_t EnemyBombCount;
extern std::int16_t PlayerBombCount;
// Board positions (0-49) aimed at in the current turn, in order.
extern Collection<int> PlayerBombs;
extern Collection<int> EnemyBombs;

}  // namespace pmk
