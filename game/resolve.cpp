// The action of "FIRE": both sides' bombs resolved in turn with their
// animations, then the outcome of the turn.
#include <optional>
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/rules.h"
#include "core/screen.h"
#include "core/texts.h"
#include "game/driver.h"
#include "platform/platform.h"
#include "scores/scores.h"
#include "shell/shell.h"

namespace pmk {

namespace {

constexpr std::int32_t kFrameMs = 200;
constexpr std::int32_t kPauseMs = 300;
constexpr std::int32_t kOutcomeMs = 2000;

// Shows one bomb's fall on its cell, with the waits between the frames. The
// rules have decided it already; a cell taken down meanwhile shows nothing.
void Animate(const Fall& fall) {
  const Side side = fall.side;
  const int p = fall.position;
  if (fall.result == Result::Hit) {
    for (int i = 0; i < 3; ++i) {
      ShowLook(side, p, Look::Blast1);
      Wait(kFrameMs);
      ShowLook(side, p, Look::Blast2);
      Wait(kFrameMs);
    }
    ShowLook(side, p, Look::Wreck);
  } else if (fall.result == Result::Miss) {
    ShowLook(side, p, Look::Splash1);
    Wait(kFrameMs);
    ShowLook(side, p, Look::Splash2);
    Wait(kFrameMs);
    ShowLook(side, p, Look::Miss);
  }
  // An earlier hit or miss: nothing happens but the pause.
}

// The outcome of a turn stands over the player's first cell; without boards
// there is nothing to stand on.
std::optional<BalloonAnchor> OverPlayerBoard() {
  if (PlayerCells.Empty()) return std::nullopt;
  return BalloonAnchor{PlayerAnchorX(), AnchorY()};
}

void ShowGameLost() {
  ShowTimedMessage(Tr(Text::FleetLost, Score), kOutcomeMs, OverPlayerBoard());
  bool saved = true;
  const std::int16_t rank = RecordScore(Score, &saved);
  if (rank != 0) {
    std::string text =
        Tr(Text::HighScore) + "\r\n" + Tr(Text::RankTaken, rank) + "\r\n";
    // The rank stands, but the player is told that it will not be kept.
    if (!saved) text += ScoreNotSavedLine(IniPath());
    // A score kept away from the game's folder is told where it went.
    if (saved) text += ScoreSavedAwayLine();
    platform::MessageBox(text, Tr(Text::Title));
  }
}

void ShowStageWon() {
  ShowTimedMessage(Tr(Text::EnemyDestroyed), kOutcomeMs, OverPlayerBoard());
  ClearBoards();
}

}  // namespace

void ResolveBombs() {
  while (const std::optional<Fall> fall = NextFall(TheGame)) {
    Animate(*fall);
    Wait(kPauseMs);
  }

  const TurnOutcome outcome = OutcomeOfTurn(TheGame);
  ShowFleetCounters();
  if (outcome == TurnOutcome::Lost) ShowGameLost();
  if (outcome == TurnOutcome::StageWon) ShowStageWon();
  // Whatever a handler wrote to GameState meanwhile, the outcome's own
  // assignment replaces it.
  FinishTurn(TheGame, outcome);
}

}  // namespace pmk
