// The computer opponent: a hidden fleet that grows with the stage, and a
// blind aim of one bomb per intact middle of that fleet.
#include "board/opponent.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "board/cells.h"
#include "core/model.h"
#include "core/state.h"

namespace pmk {

namespace {

constexpr int kSlots = 5;
constexpr int kMaxMiddlesPerShip = 8;  // a ship of ten cells fills a row
constexpr int kBombLimit = 50;

// Int(draw × n): a uniform whole number 0 to n - 1.
int Draw(int n) {
  const int k = static_cast<int>(std::floor(platform::Rnd() * n));
  return k < 0 ? 0 : (k >= n ? n - 1 : k);
}

// Whether a ship of `length` cells starting at p stays in p's row and
// crosses no other ship.
bool ShipFits(int p, int length) {
  if (p % 10 + length > 10) return false;
  for (int k = 0; k < length; ++k) {
    if (EnemyBoard[p + k] != kWater) return false;
  }
  return true;
}

bool AnyShipFits(int length) {
  for (int p = 0; p < kBoardCells; ++p) {
    if (ShipFits(p, length)) return true;
  }
  return false;
}

void SetEnemyMarker(int position, const std::string& marker) {
  EnemyBoard[position] = marker;
  if (position < EnemyCells.Count()) {
    EnemyCells.Item(position + 1)->LBLR.Caption = marker;
  }
}

// Only cells that stand on the screen can be aimed at.
bool IsPlayerCellAimable(int item) {
  return item <= PlayerCells.Count() &&
         CanAim(PlayerBoard, PlayerAimed, item - 1);
}

bool AnyPlayerCellAimable() {
  for (int item = 1; item <= PlayerCells.Count(); ++item) {
    if (IsPlayerCellAimable(item)) return true;
  }
  return false;
}

}  // namespace

void PlaceEnemyFleet() {
  // Stage + 5 middles, 40 from stage 35 on (five ships of eight).
  const int middles = Stage >= 35 ? 40 : Stage + 5;

  // Deal the middles to five ship slots, at most eight a slot.
  std::array<std::int16_t, kSlots> counts{};
  for (int i = 0; i < middles; ++i) {
    int slot = Draw(kSlots);
    while (counts[slot] >= kMaxMiddlesPerShip) slot = Draw(kSlots);
    ++counts[slot];
  }

  for (int slot = 0; slot < kSlots; ++slot) {
    const int m = counts[slot];
    if (m == 0) continue;
    const int length = m + 2;
    // On the empty board of a new stage some row is always free; the check
    // only keeps a board that was not empty from stalling the search.
    if (!AnyShipFits(length)) continue;
    int p = Draw(kBoardCells);
    while (!ShipFits(p, length)) p = Draw(kBoardCells);
    SetEnemyMarker(p, kBow);
    for (int k = 1; k <= m; ++k) SetEnemyMarker(p + k, kMiddle);
    SetEnemyMarker(p + m + 1, kStern);
  }
}

void PlaceEnemyBombs() {
  EnemyBombs.Clear();
  for (int i = 0; i < kBoardCells; ++i) {
    if (EnemyBoard[i] != kMiddle) continue;
    // Below the limit each stage's earlier bombs leave a cell free; the
    // check only guards boards that were changed behind the game's back.
    if (!AnyPlayerCellAimable()) return;
    int item = Draw(kBoardCells) + 1;
    while (!IsPlayerCellAimable(item)) item = Draw(kBoardCells) + 1;
    sfrmL& cell = *PlayerCells.Item(item);
    PlayerAimed[item - 1] = true;
    cell.LBLL.Caption = kAimed;
    GiveLook(cell.hWnd, kAimedLook);
    EnemyBombs.Add(item - 1);
    EnemyBombCount = static_cast<std::int16_t>(EnemyBombCount + 1);
    if (EnemyBombCount >= kBombLimit) return;
  }
}

}  // namespace pmk
