// The screen anchor, the timed wait and top-most placement, which the
// windows on every level lean on.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pmk {

// The bottom of the usable screen of the primary monitor in twips (its work
// area's top plus its height): the line on which the game's windows stand.
// Asks the platform anew on every call.
std::int32_t ScreenBottom();
// The left edge of the primary monitor's work area in twips: the game's x
// places count from it. 0 with one monitor and no dock on the left. Asks
// the platform anew on every call.
std::int32_t ScreenLeft();
// Where the strip stands: its left edge (ScreenLeft) and its line
// (ScreenBottom), in twips. Windows placed from one anchor move together
// to the next when it changes.
struct StripAnchor {
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  bool operator==(const StripAnchor&) const = default;
};
StripAnchor ScreenAnchor();
// Pumps events for at least `ms` milliseconds by the tick count, without
// keeping a processor busy; 0 or less pumps once. Ends across the tick
// count's wrap as well.
void Wait(std::int32_t ms);
// A call that Wait makes after each pump of events, so that the windows on
// the screen follow a change of it during an animation or a timed message
// as they do between passes of the main loop. Null (the default) for none.
void SetAfterPump(void (*afterPump)());
// Lifts the window above every ordinary window and shows it, keeping its
// place and size. True when the platform accepted it.
bool SetTopmost(platform::HWND window);

}  // namespace pmk
