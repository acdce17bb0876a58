#include "core/model.h"

namespace pmk {

Board PlayerBoard;
Board EnemyBoard;

}  // namespace pmk
