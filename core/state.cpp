#include "core/state.h"

namespace pmk {

std::string GameState = kStateStartDlg;
std::int32_t Score = 0;
std::int32_t Stage = 1;
std::int16_t EnemyBombCount = 0;
std::int16_t PlayerBombCount = 0;
Collection<int> PlayerBombs;
Collection<int> EnemyBombs;

}  // namespace pmk
