// The player's clicks on the boards: ship placement on the left board,
// aiming on the right one. The handlers tell the session; the rules decide
// and write the next GameState, the handlers show the outcome, and the
// session's loop does the rest on its next pass.
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/rules.h"
#include "core/texts.h"
#include "shell/shell.h"

namespace pmk {

namespace {

// The balloon one cell height above the first cell of the board to click;
// the boards stand, as the click came from one of their cells.
void ShowCountdown(const std::string& text, bool overEnemyBoard) {
  ShowBalloon(text, overEnemyBoard ? EnemyAnchorX() : PlayerAnchorX(),
              AnchorY(), 0);
}

const Look kShipLooks[kShipCells] = {Look::Bow, Look::FirstMiddle,
                                     Look::SecondMiddle, Look::Stern};

}  // namespace

void sfrmL::Form_Click() {
  const Outcome placed = listener_.Tell({Input::Kind::ShipAt, Index});
  // The counters as the click found the boards, on every click.
  ShowFleetCounters(placed.middles);
  if (placed.what != Happened::ShipPlaced) return;
  for (int k = 0; k < kShipCells; ++k) {
    ShowLook(Side::Player, Index + k, kShipLooks[k]);
  }
  const int left = placed.left;
  if (left == 0) {
    HideBalloon();
    return;  // the loop goes on from "SET0"
  }
  ShowCountdown(Tr(Text::ShipsLeft, left), false);
}

void sfrmR::Form_Click() {
  const Outcome aimed = listener_.Tell({Input::Kind::BombAt, Index});
  // The counters as the click found the boards, on every click.
  ShowFleetCounters(aimed.middles);
  if (aimed.what != Happened::BombAimed) return;
  GiveLook(hWnd, Look::Aimed);
  const int left = aimed.left;
  if (left == 0) {
    HideBalloon();
    return;  // the loop goes on from "BOM0"
  }
  ShowCountdown(Tr(Text::BombsLeft, left), true);
}

}  // namespace pmk
