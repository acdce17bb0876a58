// The game driver's variables, which handlers on every level read and write.
// Handlers hand work to the driver only by writing GameState; the next pass
// of the main loop carries it out.
#pragma once

#include <cstdint>
#include <string>

#include "core/collection.h"

namespace pmk {

// One of: "start-dlg", "game", "SET3".."SET0", "MAIN", "BOM<n>" (n >= 0,
// one digit), "FIRE", "game-over", "end". Compared exactly.
extern std::string GameState;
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
