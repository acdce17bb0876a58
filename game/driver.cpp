// Start-up and the main loop: every pass pumps the window events, then
// carries out the action of GameState. Handlers only write GameState; the
// long work (building boards, aiming, resolving) happens here.
#include "game/driver.h"

#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "board/opponent.h"
#include "core/rules.h"
#include "core/screen.h"
#include "core/texts.h"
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

void OpenStage() {
  frmStart::Unload();
  BuildBoards();
  BeginStage(TheGame);
  ShowBalloon(Tr(Text::PlaceShips), PlayerAnchorX(), AnchorY(), 0);
}

void PlaceComputerFleet() {
  HideBalloon();
  PlaceEnemyFleet();
  GameState = State(Phase::Main);
}

void OpenTurn() {
  const int bombs = BeginTurn(TheGame);
  ShowFleetCounters();
  ShowBalloon(Tr(Text::SetBombs, bombs), EnemyAnchorX(), AnchorY(), 0);
}

void AimComputerBombs() {
  HideBalloon();
  PlaceEnemyBombs();
  GameState = State(Phase::Fire);
}

void EndGame() {
  ClearBoards();
  GameState = State(Phase::StartDlg);
}

// Runs the action of the phase; the others have none.
void RunStateAction() {
  switch (GameState.phase()) {
    case Phase::StartDlg:
      ShowStartButton();
      break;
    case Phase::GameOver:
      EndGame();
      break;
    case Phase::Game:
      OpenStage();
      break;
    case Phase::Set:
      if (GameState.count() == 0) PlaceComputerFleet();
      break;
    case Phase::Main:
      OpenTurn();
      break;
    case Phase::Bom:
      if (GameState.count() == 0) AimComputerBombs();
      break;
    case Phase::Fire:
      ResolveBombs();
      break;
    case Phase::End:
    case Phase::Unknown:
      break;
  }
}

// The phases that wait for the player: the start button, ships or bombs
// still to set, and any unknown value. "end" ends the loop instead.
bool WaitsForInput() {
  switch (GameState.phase()) {
    case Phase::StartDlg:
    case Phase::Unknown:
      return true;
    case Phase::Set:
    case Phase::Bom:
      return GameState.count() != 0;
    case Phase::Game:
    case Phase::Main:
    case Phase::Fire:
    case Phase::GameOver:
    case Phase::End:
      return false;
  }
  return true;
}

}  // namespace

void StartUp() {
  platform::Randomize();
  RefreshHighScoreMenu();
  LoadBalloonShapes();
  LoadShapes();
  GameState = State(Phase::StartDlg);
  Score = 0;
  Stage = 1;
  // The boards follow a change of the screen inside an action's waits too.
  SetAfterPump(&FollowScreen);
}

void LoopIteration() {
  platform::DoEvents();
  // A stage's windows go with the work area and the primary monitor, as
  // the start button does; when nothing changed this only compares two
  // anchors.
  FollowScreen();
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
  } while (GameState.phase() != Phase::End);
  // Leave nothing behind: the boards (if "end" came mid-game), the start
  // button, the balloon, the menu's owner and every picture.
  ClearBoards();
  frmStart::Unload();
  CloseBalloon();
  frmMenu::Unload();
  ReleasePictures();
}

}  // namespace pmk
