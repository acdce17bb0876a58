/*
 * Reads the positions of live cell windows, so the boards must stand before a call.
 */
#include "board/cells.h"

namespace pmk {

double PlayerAnchorX() {
  return platform::WindowLeftTwips(PlayerCells.Item(1)->hWnd);
}

double EnemyAnchorX() {
  return platform::WindowLeftTwips(EnemyCells.Item(1)->hWnd);
}

// Serves both boards, since BuildBoards gives paired cells the same top.
double AnchorY() {
  const platform::HWND first = PlayerCells.Item(1)->hWnd;
  return platform::WindowTopTwips(first) - platform::WindowHeightTwips(first);
}

}  // namespace pmk
