// One grab of the screen judged by its pixels alone: where the game's
// windows are to stand, with which outline and picture, and what lies
// beneath them. A window is either not on the screen yet (every pixel of
// its outline shows what lies beneath), or whole (its picture inside its
// outline); anything else in a grab is a wrong frame. Every pixel of the
// strip that no expected window owns shows what lies beneath: a window the
// game has closed, or a rectangle drawn around an outline, is a stray.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shapes/looks.h"
#include "shapes/pictures.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/xharness.h"

namespace e2e::game {

// A window as it is to be seen: its picture inside its outline at its
// place, its pixels inside `skip` (window coordinates, such as the
// counters the game writes over the panel) not judged.
struct Expected {
  std::string name;
  Place place;
  Mask outline;
  const pmk::PixelGrid* picture = nullptr;
  std::vector<PixelRect> skip;
};

// The windows of a fresh stage: 100 cells of water and the counter panel.
std::vector<Expected> FreshStage();
// The start button alone.
std::vector<Expected> StartButtonOnly();

struct FrameVerdict {
  int absent = 0;    // expected windows not on the screen yet
  int whole = 0;     // expected windows that show their picture
  int unjudged = 0;  // expected windows wholly in an ignored rectangle
  std::vector<std::string> wrong;  // expected windows half or wrongly drawn
  int stray = 0;                   // strip pixels no window owns that do not
                                   // show what lies beneath
  std::string strayAt;             // the first few of them
  int oldInside = 0;  // pixels of closed windows inside absent ones' outlines
  bool Any() const { return whole > 0 || !wrong.empty(); }
  // Every expected window whole, nothing else.
  bool Complete() const { return absent == 0 && wrong.empty() && stray == 0; }
  // A frame a player must not see: a window half or wrongly drawn, or,
  // once any expected window shows, a stray pixel.
  bool Bad() const { return !wrong.empty() || (Any() && stray > 0); }
  std::string Describe() const;
};

// The strip the boards, the panel and the start button stand in, in root
// coordinates: from the boards' top row to the bottom, as wide as both
// boards.
PixelRect Strip();

// A change of what the game shows, as the judge is told it.
struct Change {
  std::vector<Expected> expected;  // the windows it brings
  // The windows it takes away (the start button at a game's start): until
  // an expected window shows, their pixels are what was there before the
  // change; once one shows, any of their pixels left is a stray.
  std::vector<Expected> going;
  std::uint32_t beneath = 0;  // the colour of whatever lies under the game
  // Root rectangles left unjudged (where a compositor draws its pointer).
  std::vector<PixelRect> ignore;
};

// Judges `image`, which holds the strip, against the change.
FrameVerdict JudgeFrame(const Image& image, const Change& change);

// What a run of grabs showed, from a change (a press) on.
struct FrameRun {
  int grabs = 0;
  std::vector<std::string> bad;  // the first few bad frames, described
  int badCount = 0;
  bool complete = false;  // a grab showed every expected window whole
  // From the start of the run to the end of the first grab that showed any
  // expected window, and to the end of the first complete one.
  std::chrono::steady_clock::duration toFirst{}, toComplete{};
  std::string last;          // the last grab, described
  Image firstBad, lastGrab;  // for a look when a test fails
  // Adds a run watched after this one, as if one run: its grabs and bad
  // frames after these, its end as the end. The times stay this run's.
  void Append(const FrameRun& later);
};

// Grabs through `grab` as fast as it returns, and judges every grab, until
// one shows every expected window whole and nothing else, or `limit`
// passes. `mapped`, when given, lists the windows the X server has on the
// screen, read before each grab: where one of them stands at an expected
// window's place with its size, the grab must show that window whole (on
// a server without a compositor, what is mapped is what the screen shows,
// so a window mapped and not yet drawn would otherwise pass for one not
// there). The run starts when this is called.
FrameRun WatchFrames(const std::function<Image()>& grab, const Change& change,
                     const std::function<std::vector<TopWindow>()>& mapped,
                     std::chrono::milliseconds limit = kPatience);

}  // namespace e2e::game
