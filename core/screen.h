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
// Pumps events for at least `ms` milliseconds by the tick count, without
// keeping a processor busy; 0 or less pumps once. Ends across the tick
// count's wrap as well.
void Wait(std::int32_t ms);
// Lifts the window above every ordinary window and shows it, keeping its
// place and size. True when the platform accepted it.
bool SetTopmost(platform::HWND window);

}  // namespace pmk
