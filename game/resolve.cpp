// The action of "FIRE": both sides' bombs resolved in turn with their
// animations, then the outcome of the turn.
#include <optional>
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/model.h"
#include "core/screen.h"
#include "core/state.h"
#include "game/driver.h"
#include "platform/platform.h"
#include "scores/scores.h"
#include "shell/shell.h"

namespace pmk {

namespace {

constexpr std::int32_t kFrameMs = 200;
constexpr std::int32_t kPauseMs = 300;
constexpr std::int32_t kOutcomeMs = 2000;

// The board a bomb falls on: its array and its cells. Cells are looked up
// anew for every frame, since handlers run during the waits between them.
struct Target {
  Board& board;
  Aimed& aimed;
  bool enemy;  // the computer's board, hit by the player's bombs

  platform::HWND Window(int p) const {
    if (enemy) {
      return p < EnemyCells.Count() ? EnemyCells.Item(p + 1)->hWnd : nullptr;
    }
    return p < PlayerCells.Count() ? PlayerCells.Item(p + 1)->hWnd : nullptr;
  }
  // The bomb has fallen: the new marker in the board and the caption, and
  // the position no longer aimed at.
  void Mark(int p, const std::string& marker) const {
    board[p] = marker;
    aimed[p] = false;
    if (enemy && p < EnemyCells.Count()) {
      EnemyCells.Item(p + 1)->LBLR.Caption = marker;
    } else if (!enemy && p < PlayerCells.Count()) {
      PlayerCells.Item(p + 1)->LBLL.Caption = marker;
    }
  }
  void Show(int p, Look look) const {
    const platform::HWND window = Window(p);
    if (window != nullptr) GiveLook(window, look);
  }
};

// Resolves one bomb: the board's marker decides, never the caption (which
// reads "！" while aimed at). Returns true for a hit.
bool ResolveBomb(const Target& target, int p) {
  if (p < 0 || p >= kBoardCells) return false;
  const std::string marker = target.board[p];
  if (marker == kBow || marker == kMiddle || marker == kStern) {
    target.Mark(p, kHit);
    for (int i = 0; i < 3; ++i) {
      target.Show(p, kBlastLook1);
      Wait(kFrameMs);
      target.Show(p, kBlastLook2);
      Wait(kFrameMs);
    }
    target.Show(p, kWreckLook);
    return true;
  }
  if (marker == kWater) {
    target.Mark(p, kMiss);
    target.Show(p, kSplashLook1);
    Wait(kFrameMs);
    target.Show(p, kSplashLook2);
    Wait(kFrameMs);
    target.Show(p, kMissLook);
  }
  // An earlier hit or miss: nothing happens but the pause.
  return false;
}

// The outcome of a turn stands over the player's first cell; without boards
// there is nothing to stand on.
std::optional<BalloonAnchor> OverPlayerBoard() {
  if (PlayerCells.Empty()) return std::nullopt;
  return BalloonAnchor{PlayerAnchorX(), AnchorY()};
}

void GameLost() {
  ShowTimedMessage("味方全滅 score=" + std::to_string(Score), kOutcomeMs,
                   OverPlayerBoard());
  const std::int16_t rank = RecordScore(Score);
  if (rank != 0) {
    platform::MessageBox("ハイスコアがでました！\r\nあなたは、" +
                             std::to_string(rank) +
                             "位にランキングされました。\r\n",
                         "PMK");
  }
  GameState = kStateGameOver;
  Score = 0;
  Stage = 1;
}

void StageWon() {
  ShowTimedMessage("敵全滅", kOutcomeMs, OverPlayerBoard());
  ++Stage;
  ClearBoards();
  GameState = kStateGame;
}

}  // namespace

void ResolveBombs() {
  const Target enemyBoard{EnemyBoard, EnemyAimed, true};
  const Target playerBoard{PlayerBoard, PlayerAimed, false};
  // The player's first bomb, the computer's first, the player's second, and
  // so on; whichever side has bombs left goes on alone.
  while (!PlayerBombs.Empty() || !EnemyBombs.Empty()) {
    if (!PlayerBombs.Empty()) {
      if (ResolveBomb(enemyBoard, PlayerBombs.Item(1))) ++Score;
      if (!PlayerBombs.Empty()) PlayerBombs.RemoveFirst();
      Wait(kPauseMs);
    }
    if (!EnemyBombs.Empty()) {
      ResolveBomb(playerBoard, EnemyBombs.Item(1));
      if (!EnemyBombs.Empty()) EnemyBombs.RemoveFirst();
      Wait(kPauseMs);
    }
  }

  const int playerMiddles = CountMiddles(PlayerBoard);
  const int enemyMiddles = CountMiddles(EnemyBoard);
  ShowFleetCounters();

  // Whatever a handler wrote to GameState meanwhile, the outcome's own
  // assignment replaces it.
  if (playerMiddles == 0) {
    GameLost();
  } else if (enemyMiddles == 0) {
    StageWon();
  } else {
    GameState = kStateMain;
  }
}

}  // namespace pmk
