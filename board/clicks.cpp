// The player's clicks on the boards: ship placement on the left board,
// aiming on the right one. The handlers change the boards and write the
// next GameState; the driver does the rest on its next pass.
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/model.h"
#include "core/state.h"
#include "shell/shell.h"

namespace pmk {

namespace {

bool StateBeginsWith(const char* prefix) {
  return GameState.rfind(prefix, 0) == 0;
}

// The ships or bombs still to set: the numeric value of the state's last
// character ("SET2" -> 2); anything but a digit counts as 0.
int StateCount() {
  if (GameState.empty()) return 0;
  const char last = GameState.back();
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

// The balloon one cell height above the first cell of the board to click.
void ShowCountdown(const std::string& text, bool overEnemyBoard) {
  if (PlayerCells.Empty() || EnemyCells.Empty()) return;
  ShowBalloon(text, overEnemyBoard ? EnemyAnchorX() : PlayerAnchorX(),
              AnchorY(), 0);
}

struct ShipCell {
  const std::string& marker;
  Look look;
};
const ShipCell kShip[4] = {{kBow, kBowLook},
                           {kMiddle, kFirstMiddleLook},
                           {kMiddle, kSecondMiddleLook},
                           {kStern, kSternLook}};

}  // namespace

void sfrmL::Form_Click() {
  const int p = Index;
  ShowFleetCounters();  // before any test, on every click
  if (!StateBeginsWith(kStateSetPrefix)) return;
  // "SET0": the fleet is complete. A second click pumped before the driver
  // moves on must not place a fourth ship and write "SET-1".
  const int count = StateCount();
  if (count <= 0) return;
  if (p < 0 || p >= kBoardCells || p % 10 > 6) return;  // out of the row
  for (int k = 0; k < 4; ++k) {
    if (PlayerBoard[p + k] != kWater) return;
  }

  for (int k = 0; k < 4; ++k) {
    const int position = p + k;
    PlayerBoard[position] = kShip[k].marker;
    if (position < PlayerCells.Count()) {
      sfrmL& cell = *PlayerCells.Item(position + 1);
      cell.LBLL.Caption = kShip[k].marker;
      GiveLook(cell.hWnd, kShip[k].look);
    }
  }

  GameState = kStateSetPrefix + std::to_string(count - 1);
  HideBalloon();
  const int left = StateCount();
  if (left == 0) return;  // the driver goes on from "SET0"
  ShowCountdown("あと" + std::to_string(left) + "隻セットしてください", false);
}

void sfrmR::Form_Click() {
  ShowFleetCounters();  // before any test, on every click
  if (!StateBeginsWith(kStateBomPrefix)) return;
  // "BOM0": every bomb of the turn is set (see the placement above).
  const int count = StateCount();
  if (count <= 0) return;
  // Hit, missed or already aimed at this turn.
  if (!CanAim(EnemyBoard, EnemyAimed, Index)) return;

  EnemyAimed[Index] = true;
  LBLR.Caption = kAimed;
  GiveLook(hWnd, kAimedLook);
  PlayerBombs.Add(Index);
  GameState = kStateBomPrefix + std::to_string(count - 1);
  PlayerBombCount = static_cast<std::int16_t>(PlayerBombCount + 1);
  // By the 50th bomb of a stage every computer cell has been aimed at once;
  // bombs still due this turn are dropped.
  if (PlayerBombCount >= 50) GameState = kStateBom0;

  HideBalloon();
  const int left = StateCount();
  if (left == 0) return;  // the driver goes on from "BOM0"
  ShowCountdown("あと" + std::to_string(left) + "発セットしてください", true);
}

}  // namespace pmk
