// The game as one value: the phase, the score and stage, both boards, the
// positions aimed at and the bombs of the turn. The rules in core/rules.h
// are the only code that changes it; the running game's value belongs to
// one Session (game/session.h), and the windows show what the rules return.
#pragma once

#include <cstdint>

#include "core/collection.h"
#include "core/model.h"
#include "core/state.h"

namespace pmk {

struct Game {
  State GameState;
  // The player's hits on enemy cells over all stages of a game.
  std::int32_t Score = 0;
  // The stage number; sizes the computer's fleet.
  std::int32_t Stage = 1;
  // Bombs placed by each side in the current stage, each limited to 50.
  std::int16_t EnemyBombCount = 0;
  std::int16_t PlayerBombCount = 0;
  // Board positions (0-49) aimed at in the current turn, in order.
  Collection<int> PlayerBombs;
  Collection<int> EnemyBombs;
  Board PlayerBoard{};
  Board EnemyBoard{};
  Aimed PlayerAimed{};
  Aimed EnemyAimed{};
  // While bombs fall: whether the last one was the player's, so that the
  // computer's is next.
  bool PlayerBombFellLast = false;
};

}  // namespace pmk
