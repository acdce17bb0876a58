// A seeded player for the soak: mostly sensible moves (start a game, place
// ships on free player cells, aim at computer cells still open), mixed with
// noise: presses and clicks anywhere on the screen, also queued for later
// ticks and behind chains of re-queued actions so that they land inside the
// waits of the resolution and inside BuildBoards's event pumps, and right
// presses that open the popup menu, answered at random.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/headless/headless.h"

namespace soak {

struct PlayerTally {
  int menus = 0;           // popup menus opened
  int quits = 0;           // "終了" chosen
  int versionWindows = 0;  // version windows opened (and closed)
  int noise = 0;           // noise inputs queued
  // Noise that came due while the boards were being built (some cells
  // shown, not all), and while bombs were resolved or an outcome message
  // stood (the clock past the pass's start in "FIRE").
  int landedInBuild = 0;
  int landedInResolution = 0;
  int quitsInResolution = 0;  // "終了" chosen while bombs were resolved
};

class Player {
 public:
  explicit Player(std::uint64_t seed);
  ~Player();

  // Queues this pass's input for the state the game is in; call before
  // every pass.
  void Act();
  // Turns the noise still queued into no-ops, so the run can end cleanly.
  void Quiet();

  // Answers for the headless hooks: the menu item to choose ("" dismisses
  // it), and how the version window gets closed (at once or later, by
  // Enter, its close box or its OK button).
  std::string ChooseFromMenu(const headless::MenuInfo& menu);
  void CloseVersionWindow(platform::HWND window);

  const PlayerTally& Tally() const { return shared_->tally; }

 private:
  bool Chance(double p);
  int Uniform(int low, int high);  // low..high inclusive
  void SensibleMove();
  void QueueNoise();
  void QueueMenuPress(std::uint32_t tick);
  void Later(std::uint32_t tick, int depth, std::function<void()> input);

  // Where noise lands: the pass's first tick and the tally, shared with the
  // queued inputs.
  struct Shared {
    bool live = true;
    std::uint32_t passStart = 0;
    PlayerTally tally;
    void Landed();
    bool InResolution() const;
  };
  std::mt19937_64 rng_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace soak
