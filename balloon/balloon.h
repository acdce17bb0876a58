// The three-piece speech balloon above the boards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace pmk {

// Each piece is created on first use (Instance) and destroyed by Unload; a
// new one starts again from its initial properties.
class frmL {
 public:
  static frmL& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;

 private:
  frmL();
  ~frmL();
};
class frmC {
 public:
  static frmC& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;

 private:
  frmC();
  ~frmC();
};
class frmR {
 public:
  static frmR& Instance();
  static bool Exists();
  static void Unload();
  platform::HWND hWnd = nullptr;

 private:
  frmR();
  ~frmR();
};

// The balloon's end-piece outlines are loaded on the first ShowBalloon.
extern bool BalloonShapesLoaded;
// The font of the centre piece.
extern const platform::Font kBalloonFont;

// Puts `text` up with the anchor (x, y) in twips; direction 0 puts the tail
// at the lower left, 1 at the lower right.
void ShowBalloon(const std::string& text, double x, double y, int direction);
// Hides frmL, frmC and frmR in this order; harmless when none is up. The
// pieces stay for the next ShowBalloon, which changes them in place.
void HideBalloon();
// True while a balloon is shown.
bool BalloonUp();
// Unloads the three pieces (the game's end, a test's reset); the next
// ShowBalloon makes them anew.
void CloseBalloon();
// Moves the pieces that are up by whole screen pixels, as the boards under
// them move; their pictures, outlines and text stay as they are.
void MoveBalloonBy(int dxPixels, int dyPixels);
// A balloon's anchor in twips, as ShowBalloon takes it.
struct BalloonAnchor {
  double x;
  double y;
};
// Shows `text` on `anchor` (direction 0) for `ms` milliseconds, then takes
// the balloon down. Without an anchor there is nothing to stand on, and the
// message only takes its time.
void ShowTimedMessage(const std::string& text, std::int32_t ms,
                      const std::optional<BalloonAnchor>& anchor);

}  // namespace pmk
