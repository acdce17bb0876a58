// The computer opponent on the screen: the rules deal its fleet and bombs
// from the platform's random source (Action::DealFleet, Action::DealBombs);
// the aimed cells show its aim.
#pragma once

#include <vector>

namespace pmk {

// Shows each player cell the computer aims at (the outcome's enemyBombs)
// as aimed at.
void ShowEnemyAim(const std::vector<int>& positions);

}  // namespace pmk
