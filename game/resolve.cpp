// The action of "FIRE": both sides' bombs resolved in turn with their
// animations, then the outcome of the turn.
#include <optional>
#include <string>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/rules.h"
#include "core/screen.h"
#include "core/texts.h"
#include "game/session.h"
#include "platform/platform.h"
#include "scores/scores.h"
#include "shell/shell.h"

namespace pmk {

namespace {

constexpr std::int32_t kFrameMs = 200;
constexpr std::int32_t kPauseMs = 300;
constexpr std::int32_t kOutcomeMs = 2000;

// Shows one bomb's fall on its cell, with the waits between the frames. The
// rules have decided it already. Nothing takes a cell down meanwhile; without
// boards (a session run without its view) the frames only take their time.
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

// The outcome of a turn stands over the player's first cell. The boards are
// down only for a session run without its view, where the message only
// takes its time.
std::optional<BalloonAnchor> OverPlayerBoard() {
  if (PlayerCells.Empty()) return std::nullopt;
  return BalloonAnchor{PlayerAnchorX(), AnchorY()};
}

}  // namespace

void Session::ShowGameLost(const Outcome& fallen) {
  ShowTimedMessage(Tr(Text::FleetLost, fallen.score), kOutcomeMs,
                   OverPlayerBoard());
  bool saved = true;
  const std::int16_t rank = RecordScore(fallen.score, &saved);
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

void Session::ShowStageWon() {
  ShowTimedMessage(Tr(Text::EnemyDestroyed), kOutcomeMs, OverPlayerBoard());
  ClearBoards();
}

void Session::ResolveBombs() {
  Outcome step = Apply(Action::DropBomb);
  for (; step.fall; step = Apply(Action::DropBomb)) {
    Animate(*step.fall);
    Wait(kPauseMs);
  }

  // Every bomb has fallen: the rules have decided the turn.
  ShowFleetCounters(step.middles);
  if (step.turn == TurnOutcome::Lost) ShowGameLost(step);
  if (step.turn == TurnOutcome::StageWon) ShowStageWon();
  // Whatever a handler told the session meanwhile, the outcome's own
  // assignment replaces it.
  Apply(Action::FinishTurn);
}

}  // namespace pmk
