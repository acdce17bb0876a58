// The player's clicks on the boards: ship placement on the left board,
// aiming on the right one. The rules decide and write the next GameState;
// the handlers show the outcome, and the driver does the rest on its next
// pass.
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/rules.h"
#include "core/texts.h"
#include "shell/shell.h"

namespace pmk {

namespace {

// The balloon one cell height above the first cell of the board to click.
void ShowCountdown(const std::string& text, bool overEnemyBoard) {
  if (PlayerCells.Empty() || EnemyCells.Empty()) return;
  ShowBalloon(text, overEnemyBoard ? EnemyAnchorX() : PlayerAnchorX(),
              AnchorY(), 0);
}

const Look kShipLooks[kShipCells] = {Look::Bow, Look::FirstMiddle,
                                     Look::SecondMiddle, Look::Stern};

}  // namespace

void sfrmL::Form_Click() {
  ShowFleetCounters();  // before any test, on every click
  if (PlaceShip(TheGame, Index) != Placement::Placed) return;
  for (int k = 0; k < kShipCells; ++k) {
    ShowLook(Side::Player, Index + k, kShipLooks[k]);
  }
  const int left = GameState.count();
  if (left == 0) {
    HideBalloon();
    return;  // the driver goes on from "SET0"
  }
  ShowCountdown(Tr(Text::ShipsLeft, left), false);
}

void sfrmR::Form_Click() {
  ShowFleetCounters();  // before any test, on every click
  if (Aim(TheGame, Index) != Aiming::Aimed) return;
  GiveLook(hWnd, Look::Aimed);
  const int left = GameState.count();
  if (left == 0) {
    HideBalloon();
    return;  // the driver goes on from "BOM0"
  }
  ShowCountdown(Tr(Text::BombsLeft, left), true);
}

}  // namespace pmk
