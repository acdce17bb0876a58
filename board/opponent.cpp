// The computer opponent on the screen: the rules deal its fleet and bombs
// from the platform's random source; the aimed cells show it.
#include "board/opponent.h"

#include "board/cells.h"
#include "core/rules.h"

namespace pmk {

void PlaceEnemyFleet() { DealEnemyFleet(TheGame, platform::Rnd); }

void PlaceEnemyBombs() {
  DealEnemyBombs(TheGame, platform::Rnd);
  for (const int p : EnemyBombs) ShowLook(Side::Player, p, Look::Aimed);
}

}  // namespace pmk
