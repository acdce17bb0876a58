// Start-up and the main loop: every pass pumps the window events, then
// carries out the action of GameState. Handlers only tell the session what
// the player did; the rules decide every transition, and the long work
// (building boards, aiming, resolving) happens here.
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "board/opponent.h"
#include "core/rules.h"
#include "core/screen.h"
#include "core/texts.h"
#include "game/session.h"
#include "platform/platform.h"
#include "scores/scores.h"
#include "shapes/pictures.h"
#include "shapes/shapes.h"
#include "shell/shell.h"

namespace pmk {

// The start button in the bottom-left corner of the primary monitor,
// placed again on every pass so that it follows a change of the usable
// screen height or of the primary monitor.
void Session::ShowStartButton() {
  const platform::HWND button = frmStart::Instance(*this).hWnd;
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

namespace {

// A new scale the screen asked for comes with a stage: a stage is built
// anew, and besides its windows only the balloon's pieces and the pictures
// kept for them stand, so these go too and everything the stage shows is
// made again at the new scale, in the places a stage built there takes.
// Mid-stage the windows keep their pixels meanwhile (nothing is stretched).
void TakeNewScale() {
  if (platform::PendingScale() == 0) return;
  CloseBalloon();
  ReleasePictures();
  platform::UsePendingScale();
}

}  // namespace

void Session::OpenStage() {
  frmStart::Unload();
  TakeNewScale();
  BuildBoards(*this);
  Apply(Action::OpenStage);
  ShowBalloon(Tr(Text::PlaceShips), PlayerAnchorX(), AnchorY(), 0);
}

void Session::PlaceComputerFleet() {
  HideBalloon();
  Apply(Action::DealFleet);
}

void Session::OpenTurn() {
  const Outcome opened = Apply(Action::OpenTurn);
  ShowFleetCounters(opened.middles);
  ShowBalloon(Tr(Text::SetBombs, opened.left), EnemyAnchorX(), AnchorY(), 0);
}

void Session::AimComputerBombs() {
  HideBalloon();
  ShowEnemyAim(Apply(Action::DealBombs).enemyBombs);
}

// Between games only the menu's owner stays: the balloon's pieces, kept
// through the game, go with the boards.
void Session::EndGame() {
  ClearBoards();
  CloseBalloon();
  Apply(Action::EndGame);
}

Outcome Session::Apply(const Move& move) {
  return Step(game_, move, platform::Rnd);
}

Outcome Session::Tell(const Input& input) { return Step(game_, input); }

// Runs the action of the phase; the others have none.
void Session::RunStateAction() {
  switch (DueAction(game_)) {
    case Action::StartDlg:
      ShowStartButton();
      break;
    case Action::EndGame:
      EndGame();
      break;
    case Action::OpenStage:
      OpenStage();
      break;
    case Action::DealFleet:
      PlaceComputerFleet();
      break;
    case Action::OpenTurn:
      OpenTurn();
      break;
    case Action::DealBombs:
      AimComputerBombs();
      break;
    case Action::DropBomb:
      ResolveBombs();
      break;
    case Action::None:
    case Action::StartUp:
    case Action::FinishTurn:
    case Action::Quit:
      break;
  }
}

void Session::StartUp() {
  platform::Randomize();
  RefreshHighScoreMenu();
  LoadBalloonShapes();
  LoadShapes();
  Apply(Action::StartUp);
  // The boards follow a change of the screen inside an action's waits too.
  SetAfterPump(&FollowScreen);
}

void Session::LoopIteration() {
  platform::DoEvents();
  // A stage's windows go with the work area and the primary monitor, as
  // the start button does; when nothing changed this only compares two
  // anchors.
  FollowScreen();
  RunStateAction();
  // Idle costs no processor time: sleep until the next event. A handler
  // that runs in there tells the session, and the next pass acts on the
  // phase the rules left right after its DoEvents.
  if (WaitsForInput(game_)) platform::WaitForEvents(platform::INFINITE);
}

void Main(Session& session) {
  session.StartUp();
  do {
    session.LoopIteration();
  } while (!session.Ended());
  // Leave nothing behind: the boards (if "end" came mid-game), the start
  // button, the balloon, the menu's owner and every picture.
  ClearBoards();
  frmStart::Unload();
  CloseBalloon();
  frmMenu::Unload();
  ReleasePictures();
}

void Main() {
  Session session;
  Main(session);
}

}  // namespace pmk
