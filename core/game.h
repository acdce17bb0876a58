// The game as one value: the phase, the score and stage, both boards, the
// positions aimed at and the bombs of the turn. The rules that change it are
// in core/rules.h; the windows only show what they return.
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
  Board PlayerBoard;
  Board EnemyBoard;
  Aimed PlayerAimed{};
  Aimed EnemyAimed{};
  // While bombs fall: whether the last one was the player's, so that the
  // computer's is next.
  bool PlayerBombFellLast = false;
};

// The game the windows show, which handlers on every level read and write.
extern Game TheGame;

// Its parts under their own names.
inline State& GameState = TheGame.GameState;
inline std::int32_t& Score = TheGame.Score;
inline std::int32_t& Stage = TheGame.Stage;
inline std::int16_t& EnemyBombCount = TheGame.EnemyBombCount;
inline std::int16_t& PlayerBombCount = TheGame.PlayerBombCount;
inline Collection<int>& PlayerBombs = TheGame.PlayerBombs;
inline Collection<int>& EnemyBombs = TheGame.EnemyBombs;
inline Board& PlayerBoard = TheGame.PlayerBoard;
inline Board& EnemyBoard = TheGame.EnemyBoard;
inline Aimed& PlayerAimed = TheGame.PlayerAimed;
inline Aimed& EnemyAimed = TheGame.EnemyAimed;

}  // namespace pmk
