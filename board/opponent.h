// The computer opponent: its hidden fleet and its blind aim, dealt by the
// rules from the platform's random source and shown on the cells.
#pragma once

namespace pmk {

// Hides Stage + 5 middles (at most 40) in up to five ships on EnemyBoard;
// no look changes.
void PlaceEnemyFleet();
// One bomb per intact middle of EnemyBoard at a random player cell not yet
// hit, missed or aimed at, each shown aimed at; stops at 50 bombs a stage.
void PlaceEnemyBombs();

}  // namespace pmk
