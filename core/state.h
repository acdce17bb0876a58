// GameState: the phase of a game, with the ships or bombs still to set.
// Handlers hand work to the driver only by writing GameState; the next pass
// of the main loop carries it out.
#pragma once

#include <ostream>
#include <string>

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
  Unknown,   // any other text: no action, waits for input
};

// A phase and, for Set and Bom, its count; written as the exact strings
// above, which logs print and string comparisons still use. Any other text
// becomes Unknown and keeps its text.
class State {
 public:
  State() : State(Phase::StartDlg) {}
  explicit State(Phase phase, int count = 0);
  State(const std::string& text);  // NOLINT: the strings stay assignable
  State(const char* text) : State(std::string(text)) {}  // NOLINT

  Phase phase() const { return phase_; }
  // The ships or bombs still to set; 0 in every other phase.
  int count() const { return count_; }
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  operator const std::string&() const { return text_; }  // NOLINT

  friend bool operator==(const State& a, const State& b) {
    return a.text_ == b.text_;
  }
  friend bool operator==(const State& a, const std::string& b) {
    return a.text_ == b;
  }
  friend bool operator==(const State& a, const char* b) { return a.text_ == b; }
  friend std::string operator+(const std::string& a, const State& b) {
    return a + b.text_;
  }
  friend std::string operator+(const char* a, const State& b) {
    return a + b.text_;
  }
  friend std::string operator+(const State& a, const std::string& b) {
    return a.text_ + b;
  }
  friend std::string operator+(const State& a, const char* b) {
    return a.text_ + b;
  }
  friend std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << s.text_;
  }

 private:
  Phase phase_;
  int count_ = 0;
  std::string text_;
};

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
