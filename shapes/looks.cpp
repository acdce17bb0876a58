/*
 * Turns a Look into the picture, pixel grid or window outline that belongs to it. The enum value
 * is used directly as an index into kLooks, so the compile-time check of the table's order is what
 * keeps each lookup on the right row. CellShapes and BalloonShapes start out all zero, so
 * LoadShapes and LoadBalloonShapes have to run before a window is cut.
 */
#include "shapes/looks.h"

#include <cstddef>

#include "shapes/shapes.h"

namespace pmk {

namespace {

constexpr bool InLookOrder() {
  for (std::size_t i = 0; i < std::size(kLooks); ++i) {
    if (static_cast<std::size_t>(kLooks[i].look) != i) return false;
  }
  // Icon has to stay the last enumerator: its value 19 plus 1 must equal the 20 rows.
  return std::size(kLooks) == static_cast<std::size_t>(Look::Icon) + 1;
}
static_assert(InLookOrder(), "kLooks lists every Look in its order");

}  // namespace

platform::HPICTURE PictureOf(Look look) {
  const LookEntry& e = EntryOf(look);
  switch (e.pictures) {
    case Pictures::Sprite:
      return frmPic::Pic(e.picture);
    case Pictures::StartButton:
      return StartButtonPicture();
    case Pictures::ControlPanel:
      return ControlPanelPicture();
    case Pictures::BalloonEnd:
      return BalloonEndPicture(e.picture);
    case Pictures::Icon:
      return IconPicture();
  }
  return nullptr;
}

const PixelGrid& GridOf(Look look) {
  const LookEntry& e = EntryOf(look);
  switch (e.pictures) {
    case Pictures::Sprite:
      return SpriteGrid(e.picture);
    case Pictures::StartButton:
      return StartButtonGrid();
    case Pictures::ControlPanel:
      return ControlPanelGrid();
    case Pictures::BalloonEnd:
      return BalloonEndGrid(e.picture);
    case Pictures::Icon:
      // A reference has no null to fall back on, so Icon shares the final return.
      break;
  }
  return IconGrid();
}

void ApplyOutline(Look look, platform::HWND window) {
  const LookEntry& e = EntryOf(look);
  // The record number can differ from the picture number: Splash1 shows sprite 11 but is cut by
  // record 13. Icon matches neither test, so its -1 is never used as an entry.
  if (e.outlines == Outlines::Cell) ApplyShape(e.outline, window);
  if (e.outlines == Outlines::Balloon) ApplyBalloonShape(e.outline, window);
}

void GiveLook(platform::HWND window, Look look) {
  ApplyOutline(look, window);
  platform::SetWindowPicture(window, PictureOf(look));
}

}  // namespace pmk
