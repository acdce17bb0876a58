// GameState: the phase of a game, with the ships or bombs still to set.
// Only the rules (core/rules.h) write it; handlers tell the session what
// the player did, and the session's loop runs the action of the phase.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pmk {

// The phases, in the order a game goes through them.
enum class Phase {
  StartDlg,  // "start-dlg": the start button
  Game,      // "game": a stage's boards to build
  Set,       // "SET3".."SET0": the ships still to place
  Main,      // "MAIN": a turn to begin
  Bom,       // "BOM<n>": the bombs still to set this turn
  Fire,      // "FIRE": the bombs to resolve
  GameOver,  // "game-over": boards to take down
  End,       // "end": the program ends
};
inline constexpr int kPhaseCount = 8;

// A phase and, for Set and Bom, its count. Its text (the exact strings
// above) is what logs and the replay format print and what tests compare
// it with; no text converts to a State but through ParseState.
class State {
 public:
  State() : State(Phase::StartDlg) {}
  explicit State(Phase phase, int count = 0);

  Phase phase() const { return phase_; }
  // The ships or bombs still to set; 0 in every other phase.
  int count() const { return count_; }
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

  friend bool operator==(const State& a, const State& b) {
    return a.phase_ == b.phase_ && a.count_ == b.count_;
  }
  friend bool operator==(const State& a, std::string_view b) {
    return a.text_ == b;
  }
  friend bool operator==(const State& a, const char* b) { return a.text_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << s.text_;
  }

 private:
  Phase phase_;
  int count_ = 0;
  std::string text_;
};

// The State whose text is exactly `text` ("SET3", "game-over"), or nothing
// for any other text.
std::optional<State> ParseState(std::string_view text);

// The values of GameState as text.
inline constexpr char kStateStartDlg[] = "start-dlg";
inline constexpr char kStateGame[] = "game";
inline constexpr char kStateSet3[] = "SET3";
inline constexpr char kStateSet0[] = "SET0";
inline constexpr char kStateMain[] = "MAIN";
inline constexpr char kStateBom0[] = "BOM0";
inline constexpr char kStateFire[] = "FIRE";
inline constexpr char kStateGameOver[] = "game-over";
inline constexpr char kStateEnd[] = "end";

}  // namespace pmk
