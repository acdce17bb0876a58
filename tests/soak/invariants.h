// What must hold after every pass of the main loop, whatever the player
// clicked: captions against boards, the fleet counters, the state string,
// Score and Stage, the bomb counts and collections, and which windows exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game.h"

namespace soak {

// The game as it stood before a pass, and what a bomb resolution would make
// of it: the boards with both collections' bombs dropped on them and the
// player's hits among them. The resolution reads nothing else, so this
// prediction is exact whenever "FIRE" resolves.
struct PassStart {
  std::string state;
  std::int32_t score = 0;
  std::int32_t stage = 1;
  pmk::Board playerAfter;
  pmk::Board enemyAfter;
  int hits = 0;
};
PassStart Snapshot();

// Whether the pass that began at `before` ran the bomb resolution: only
// "FIRE" resolves, and its outcome is one of "MAIN", "game", "game-over"
// ("終了" pumped before the action leads to "start-dlg" instead).
bool Resolved(const PassStart& before);

// One line per broken invariant after a pass; empty when all hold.
std::vector<std::string> CheckAfterPass(const PassStart& before);

// True for the strings of the state table.
bool IsKnownState(const std::string& state);

}  // namespace soak
