// The cell windows of both boards, their collections, looks and geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/collection.h"
#include "core/rules.h"
#include "platform/platform.h"
#include "shapes/looks.h"

namespace pmk {

// A cell of the player's board: it shows its position of the game's board
// and tells its clicks to the session. Creating it loads it: the load
// handler sizes it to 180 x 180 twips. Destroying it unloads the window.
class sfrmL {
 public:
  explicit sfrmL(Listener& listener);
  ~sfrmL();
  sfrmL(const sfrmL&) = delete;
  sfrmL& operator=(const sfrmL&) = delete;

  std::int32_t Index = 0;  // board position 0-49, set once by BuildBoards
  platform::HWND hWnd = nullptr;

  void Form_Load();
  void Form_Click();  // ship placement

 private:
  Listener& listener_;
};

// A cell of the computer's board; alike but for its click.
class sfrmR {
 public:
  explicit sfrmR(Listener& listener);
  ~sfrmR();
  sfrmR(const sfrmR&) = delete;
  sfrmR& operator=(const sfrmR&) = delete;

  std::int32_t Index = 0;
  platform::HWND hWnd = nullptr;

  void Form_Load();
  void Form_Click();  // aiming

 private:
  Listener& listener_;
};

// Item position + 1 is the cell of that position.
extern Collection<std::unique_ptr<sfrmL>> PlayerCells;
extern Collection<std::unique_ptr<sfrmR>> EnemyCells;

// The cell window of a board position (0 to 49), or null when the boards
// are down. Boards stand whole from BuildBoards to ClearBoards, which only
// an action of the loop calls, never a handler or anything during a Wait;
// they are down only for a session run without its view (the session's
// own tests, where the falls take their time with nothing to show).
platform::HWND CellWindow(Side side, int position);
// Gives the cell of a position a look (see shapes/looks.h), when the boards
// stand.
void ShowLook(Side side, int position, Look look);

// Geometry in twips; SB is ScreenBottom().
inline constexpr double kCellWidth = 180;
double PlayerCellLeft(int position);
double EnemyCellLeft(int position);
std::int32_t CellTop(std::int32_t screenBottom, int position);

// The balloon's anchors (twips), one cell height above the first cell of a
// board: x is the Left of item 1 of PlayerCells or EnemyCells, y the Top of
// item 1 of PlayerCells minus its Height. Defined in board/anchor.cpp.
double PlayerAnchorX();
double EnemyAnchorX();
double AnchorY();

// Builds the 100 cells row by row, then places and shows the counter panel,
// all from one anchor of the screen (ScreenAnchor) read at the start. The
// cells and the panel tell their clicks to `listener`.
void BuildBoards(Listener& listener);
// Keeps the stage on the screen: when the screen's anchor is no longer the
// one the boards stand on (the work area or the primary monitor changed),
// moves every cell, the counter panel and the balloon by the change, to
// the places a new stage would take. Their looks and the game stay as they
// are. Does nothing when no boards stand or the anchor is the same.
void FollowScreen();
// Unloads every cell and the counter panel; harmless when no boards exist.
// The game's boards are the rules' to reset.
void ClearBoards();

}  // namespace pmk
