// The computer opponent on the screen: its aim, shown on the player's
// cells.
#include "board/opponent.h"

#include "board/cells.h"

namespace pmk {

void ShowEnemyAim(const std::vector<int>& positions) {
  for (const int p : positions) ShowLook(Side::Player, p, Look::Aimed);
}

}  // namespace pmk
