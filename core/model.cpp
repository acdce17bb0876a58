/*
 * Defines two boards and their aimed flags, all false at start.
 */
#include "core/model.h"

namespace pmk {

Board PlayerBoard;
Board EnemyBoard;
Aimed PlayerAimed{};
Aimed EnemyAimed{};

}  // namespace pmk
