// Every picture of the game with its outline, by name: the one table that
// says which picture a window shows and which region record cuts it. The
// pictures are the grids of pictures.h, the records those of shapes.h.
#pragma once

#include "platform/platform.h"
#include "shapes/pictures.h"

namespace pmk {

enum class Look {
  // The cells' looks: a sprite Pic(k) in its entry of CellShapes.
  Water,         // Pic(0), a breaking wave: open or hidden water
  Wreck,         // Pic(1), a red cross: a hit
  Miss,          // Pic(2), calm water
  Aimed,         // Pic(3), a falling bomb: aimed at this turn
  Bow,           // Pic(4)
  SpareMiddle,   // Pic(5), a hull section that no ship uses
  FirstMiddle,   // Pic(6), the middle next to the bow
  SecondMiddle,  // Pic(7)
  Stern,         // Pic(8)
  Blast1,        // Pic(9), a hit's animation, twice three frames
  Blast2,        // Pic(10)
  Splash1,       // Pic(11), a miss's animation, one frame each
  Splash2,       // Pic(12)
  // The shell's windows.
  StartButton,   // the warship and the close mark
  ControlPanel,  // the counter panel
  // The balloon's end pieces: Picture1(k) in BalloonShapes entry k.
  BalloonLeftTail,   // Picture1(0), left end with the tail at the lower left
  BalloonRight,      // Picture1(1), plain right end
  BalloonLeft,       // Picture1(2), plain left end
  BalloonRightTail,  // Picture1(3), right end with the tail at the lower right
  // The version window's icon: no outline.
  Icon,
};

// Where a look's picture and outline come from.
enum class Pictures { Sprite, StartButton, ControlPanel, BalloonEnd, Icon };
enum class Outlines { Cell, Balloon, None };

struct LookEntry {
  Look look;
  const char* name;  // for messages
  Pictures pictures;
  int picture;  // Pic(k) or Picture1(k); 0 for the single pictures
  Outlines outlines;
  int outline;  // entry of CellShapes or BalloonShapes; -1 for none
};

// In the order of Look.
inline constexpr LookEntry kLooks[] = {
    {Look::Water, "water", Pictures::Sprite, 0, Outlines::Cell, 0},
    {Look::Wreck, "wreck", Pictures::Sprite, 1, Outlines::Cell, 1},
    {Look::Miss, "miss", Pictures::Sprite, 2, Outlines::Cell, 2},
    {Look::Aimed, "aimed", Pictures::Sprite, 3, Outlines::Cell, 3},
    {Look::Bow, "bow", Pictures::Sprite, 4, Outlines::Cell, 4},
    {Look::SpareMiddle, "spare middle", Pictures::Sprite, 5, Outlines::Cell, 5},
    {Look::FirstMiddle, "first middle", Pictures::Sprite, 6, Outlines::Cell, 6},
    {Look::SecondMiddle, "second middle", Pictures::Sprite, 7, Outlines::Cell,
     7},
    {Look::Stern, "stern", Pictures::Sprite, 8, Outlines::Cell, 8},
    {Look::Blast1, "blast 1", Pictures::Sprite, 9, Outlines::Cell, 9},
    {Look::Blast2, "blast 2", Pictures::Sprite, 10, Outlines::Cell, 10},
    {Look::Splash1, "splash 1", Pictures::Sprite, 11, Outlines::Cell, 13},
    {Look::Splash2, "splash 2", Pictures::Sprite, 12, Outlines::Cell, 14},
    {Look::StartButton, "start button", Pictures::StartButton, 0,
     Outlines::Cell, 11},
    {Look::ControlPanel, "counter panel", Pictures::ControlPanel, 0,
     Outlines::Cell, 12},
    {Look::BalloonLeftTail, "balloon left end with tail", Pictures::BalloonEnd,
     0, Outlines::Balloon, 0},
    {Look::BalloonRight, "balloon right end", Pictures::BalloonEnd, 1,
     Outlines::Balloon, 1},
    {Look::BalloonLeft, "balloon left end", Pictures::BalloonEnd, 2,
     Outlines::Balloon, 2},
    {Look::BalloonRightTail, "balloon right end with tail",
     Pictures::BalloonEnd, 3, Outlines::Balloon, 3},
    {Look::Icon, "icon", Pictures::Icon, 0, Outlines::None, -1},
};

constexpr const LookEntry& EntryOf(Look look) {
  return kLooks[static_cast<int>(look)];
}
// The entry of CellShapes (or BalloonShapes) that cuts the look.
constexpr int OutlineOf(Look look) { return EntryOf(look).outline; }

// The look's picture, made on first use.
platform::HPICTURE PictureOf(Look look);
// The look's pixel grid.
const PixelGrid& GridOf(Look look);
// Cuts the window to the look's outline (nothing for a look without one).
void ApplyOutline(Look look, platform::HWND window);
// A cell's look: its outline first, then its picture.
void GiveLook(platform::HWND window, Look look);

}  // namespace pmk
