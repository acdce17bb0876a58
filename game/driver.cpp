// Start-up and the main loop: every pass pumps the window events, then
// carries out the action of GameState. Handlers only write GameState; the
// long work (building boards, aiming, resolving) happens here.
#include "game/driver.h"

#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "board/opponent.h"
#include "core/model.h"
#include "core/screen.h"
#include "core/state.h"
#include "platform/platform.h"
#include "scores/scores.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"

namespace pmk {

namespace {

// The start button in the bottom-left corner of the primary monitor,
// placed again on every pass so that it follows a change of the usable
// screen height or of the primary monitor.
void ShowStartButton() {
  const platform::HWND button = frmStart::Instance().hWnd;
  const double left = ScreenLeft();
  const double top = ScreenBottom() - platform::WindowHeightTwips(button);
  // Moving a top-level window costs round trips to the display server;
  // only move it when it stands elsewhere.
  if (platform::WindowLeftTwips(button) != left ||
      platform::WindowTopTwips(button) != top) {
    platform::MoveWindowTwips(button, left, top);
  }
  if (!platform::IsWindowVisible(button)) platform::ShowWindow(button, true);
}

void BeginStage() {
  frmStart::Unload();
  BuildBoards();
  EnemyBombCount = 0;
  PlayerBombCount = 0;
  GameState = kStateSet3;
  HideBalloon();
  ShowBalloon("船を3隻セットしてください", PlayerAnchorX(), AnchorY(), 0);
}

void PlaceComputerFleet() {
  HideBalloon();
  PlaceEnemyFleet();
  GameState = kStateMain;
}

void BeginTurn() {
  PlayerBombs.Clear();
  const int bombs = CountMiddles(PlayerBoard);
  ShowFleetCounters();
  GameState = kStateBomPrefix + std::to_string(bombs);
  HideBalloon();
  ShowBalloon("爆弾を" + std::to_string(bombs) + "発セットしてください",
              EnemyAnchorX(), AnchorY(), 0);
}

void AimComputerBombs() {
  HideBalloon();
  PlaceEnemyBombs();
  GameState = kStateFire;
}

void EndGame() {
  ClearBoards();
  GameState = kStateStartDlg;
}

// Runs the action of the first state that matches, in the table's order;
// any other value has none.
void RunStateAction() {
  if (GameState == kStateStartDlg) {
    ShowStartButton();
  } else if (GameState == kStateGameOver) {
    EndGame();
  } else if (GameState == kStateGame) {
    BeginStage();
  } else if (GameState == kStateSet0) {
    PlaceComputerFleet();
  } else if (GameState == kStateMain) {
    BeginTurn();
  } else if (GameState == kStateBom0) {
    AimComputerBombs();
  } else if (GameState == kStateFire) {
    ResolveBombs();
  }
}

// States that wait for the player: the start button, ships or bombs still
// to set, and any value without an action. "end" ends the loop instead.
bool WaitsForInput() {
  return GameState != kStateEnd && GameState != kStateGameOver &&
         GameState != kStateGame && GameState != kStateSet0 &&
         GameState != kStateMain && GameState != kStateBom0 &&
         GameState != kStateFire;
}

}  // namespace

void StartUp() {
  platform::Randomize();
  RefreshHighScoreMenu();
  LoadBalloonShapes();
  LoadShapes();
  GameState = kStateStartDlg;
  Score = 0;
  Stage = 1;
}

void LoopIteration() {
  platform::DoEvents();
  RunStateAction();
  // Idle costs no processor time: sleep until the next event. A handler
  // that runs in there writes its state, and the next pass acts on it
  // right after its DoEvents.
  if (WaitsForInput()) platform::WaitForEvents(platform::INFINITE);
}

void Main() {
  StartUp();
  do {
    LoopIteration();
  } while (GameState != kStateEnd);
  // Leave nothing behind: the boards (if "end" came mid-game), the start
  // button, the balloon, the menu's owner and every picture.
  ClearBoards();
  frmStart::Unload();
  HideBalloon();
  frmMenu::Unload();
  ReleasePictures();
}

}  // namespace pmk
