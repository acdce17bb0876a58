// A player of whole games on the real game: it reads the boards off the
// screen (cell outlines and pixels against the game's pictures), places
// three ships and aims its bombs with real clicks at random cells, follows
// every turn to its end, and checks what every bomb did. It knows nothing
// of the game's insides: only what a player sees.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/game_view.h"

namespace e2e::game {

// The game's title: the high-score message box carries it.
inline constexpr const char* kGameTitle = "PMK";

// Where a balloon's left piece stands: over the player's first cell for
// the ship instruction and the outcome messages, over the computer's first
// cell for the bomb instruction (810 and 3690 twips).
inline constexpr int kPlayerAnchorX = 54;
inline constexpr int kComputerAnchorX = 246;

// What the screen shows at one moment, read from one list of windows and
// one grab of the strip the game stands in.
struct Sight {
  std::vector<TopWindow> stack;
  Image strip;
  std::vector<int> looks[2];  // per Board: ReadBoard's encoding
  std::vector<TopWindow> balloon;
  // The left piece's x when all three pieces stand, in pixels at 96 dpi
  // (the screen's x right of the view's left edge, divided by its
  // scale), as the anchors are.
  int balloonX = -1;
  // The centre piece's width and pixels once it is painted (its two border
  // lines drawn, white between them), else empty: texts cannot be read, but
  // two different texts differ here.
  std::vector<std::uint32_t> centre;
  std::optional<TopWindow> panel, startButton, messageBox;

  const std::vector<int>& Of(Board board) const {
    return looks[board == Board::Player ? 0 : 1];
  }
  // How many cells of `board` show the look of `sprite`.
  int Count(Board board, int sprite) const;
  // Whether every cell of both boards stands and shows a look that lasts
  // (no aimed, blast or splash look, nothing half-drawn).
  bool Settled() const;
  // Whether a painted balloon stands at `anchorX`.
  bool BalloonAt(int anchorX) const {
    return balloonX == anchorX && !centre.empty();
  }
};

// How the counter panel of `s` differs from its picture, outside the
// counters' boxes, where the counts are written over it: "" when it shows
// its picture inside its outline, "no panel" when it does not stand.
std::string PanelDifference(const Sight& s);
// What the player does not see right in `s`, in one line per window: the
// start button and the panel not showing their pictures inside their
// outlines, the balloon's end pieces not showing one of their pictures or
// its centre unpainted, a cell that shows no look of a cell. Only the
// windows that stand are judged. "" when everything that stands is seen.
std::string Unseen(const Sight& s);
// The pixels of the strip of `s` that no game window of it covers and that
// do not show what `beneath` (a grab of the same strip before the game had
// any window there) shows, counted, with the first of them: "" when there
// are none. A window the game has closed that still shows is found here.
std::string BeneathDifference(const Sight& s, const Image& beneath);
// How many of the game's windows in the strip of `s` show, at every pixel
// of their outline, what `beneath` shows: placed on the server, but not yet
// in the frame the grab read (a compositor draws its frame after the server
// has moved the window on screen).
int NotYetDrawn(const Sight& s, const Image& beneath);

// What a game came to.
struct GameRecord {
  int stages = 0;         // stages begun
  int turns = 0;          // turns played, over all stages
  int hits = 0;           // the player's hits: wrecks on the computer board
  int computerBombs = 0;  // bombs that fell on the player's board
  int playerBombs = 0;
  std::chrono::steady_clock::time_point start, end;
  double Seconds() const {
    return std::chrono::duration<double>(end - start).count();
  }
};

class PlayTest : public GameTest {
 protected:
  // The limit for one turn from the last bomb aimed to the next balloon,
  // and for the whole game.
  static constexpr std::chrono::seconds kTurnLimit{180};
  static constexpr std::chrono::seconds kGameLimit{660};

  // Seeds the player's choices from PMK_E2E_SEED or at random; the seed is
  // printed, for a replay of the player's side (the game draws its own).
  void SeedPlayer();

  // From the painted start button to the start button again: presses the
  // warship, plays every stage until the game is lost, closes the
  // high-score message box (a first score always takes a rank, so it must
  // come) and waits for the start button. The record is filled as far as
  // the game got.
  void PlayWholeGame(GameRecord* record);

  // The steps, for tests that want less than a whole game.
  void PressWarship();
  // Waits for a fresh stage: 100 cells, all water, the panel and a balloon
  // over the player's board. (A won stage's boards show its wrecks until
  // they go.)
  void WaitForStage();
  // Places three ships at random free places, each checked on screen.
  void PlaceShips();
  enum class Outcome { NextTurn, StageWon, GameLost };
  // One turn, from its bomb balloon (already seen) to the next balloon or
  // the high-score message box.
  void PlayTurn(GameRecord* record, Outcome* outcome);
  // Closes the high-score message box with Return once it has the keyboard
  // focus, and waits for the start button. With onMessageBox_ set, the box
  // is first handed to it, painted and focused.
  void CloseMessageBox();
  std::function<void(const TopWindow& box)> onMessageBox_;
  // Run by PlayTurn once the turn's last bomb shows aimed, while the bombs
  // begin to fall; a test may change the screen there.
  std::function<void()> afterLastBomb_;

  // Reads the screen.
  Sight Look();
  // The high-score message box where a window manager has framed it (it
  // is then no child of the root); a fixture with a window manager gives
  // it, the rest find the box among the root's children.
  virtual std::optional<TopWindow> FramedMessageBox() { return std::nullopt; }
  // Whether a root child belongs to another program (a window manager's
  // frame around another program's window, a panel), which the game's
  // windows are not checked against; none do on a bare server.
  virtual bool OfAnotherProgram(const TopWindow&) { return false; }
  // Waits until the screen settles (see Sight::Settled) and shows `also`.
  Sight WaitForSettled(const std::string& what,
                       const std::function<bool(const Sight&)>& also = {});
  std::string OwnLooks(const Sight& s);
  // Clicks the cell at a pixel of it that nothing covers, near its middle.
  void ClickCell(const Sight& sight, Board board, int position);

  std::mt19937 random_;
  int stage_ = 0;
  // The player's ships: their first cells; a ship's middles are the two
  // cells after it.
  std::vector<int> ships_;
  std::set<int> wreckedMiddles_;
  int stageHits_ = 0;
  // The looks each board showed at the end of the last turn.
  std::vector<int> expected_[2];
  // The centre of the balloon last seen, to tell the next one from it.
  std::vector<std::uint32_t> lastCentre_;
  // The left counter's pixels for each count of intact middles seen.
  std::vector<std::pair<int, std::vector<std::uint32_t>>> counterLooks_;
  // Checks the panel's left counter against `middles` (same count, same
  // pixels; another count, other pixels).
  void CheckCounter(int middles);
};

}  // namespace e2e::game
