// Pixel grids into platform pictures: each picture is made on first use and
// kept until ReleasePictures.
#include "shapes/pictures.h"

#include <array>
#include <string>

#include "shapes/paint.h"

namespace pmk {

namespace {

// A null slot means not made yet. The array sizes match the grids that SpriteGrid and
// BalloonEndGrid hold, and k indexes both.
std::array<platform::HPICTURE, 13> sprites{};
std::array<platform::HPICTURE, 4> balloonEnds{};
platform::HPICTURE startButton = nullptr;
platform::HPICTURE controlPanel = nullptr;
platform::HPICTURE icon = nullptr;
platform::HPICTURE hand = nullptr;
platform::HCURSOR handCursor = nullptr;

// The slot comes by reference so that the new handle is kept; grid and name matter only on the
// call that creates it.
platform::HPICTURE Made(platform::HPICTURE& slot, const PixelGrid& grid,
                        const std::string& name) {
  if (slot == nullptr)
    slot = platform::CreatePicture(grid.width, grid.height, grid.argb, name);
  return slot;
}

// Clearing the slot lets a second release do nothing and a later Made create the picture anew.
void Release(platform::HPICTURE& slot) {
  if (slot != nullptr) platform::DestroyPicture(slot);
  slot = nullptr;
}

}  // namespace

platform::HPICTURE frmPic::Pic(int k) {
  // Fetched first because SpriteGrid throws for k outside 0-12, before k reaches the unchecked
  // index into sprites.
  const PixelGrid& grid = SpriteGrid(k);
  return Made(sprites[static_cast<std::size_t>(k)], grid,
              "Pic(" + std::to_string(k) + ")");
}

platform::HPICTURE BalloonEndPicture(int k) {
  const PixelGrid& grid = BalloonEndGrid(k);
  return Made(balloonEnds[static_cast<std::size_t>(k)], grid,
              "Picture1(" + std::to_string(k) + ")");
}

platform::HPICTURE StartButtonPicture() {
  return Made(startButton, StartButtonGrid(), "frmStart");
}

platform::HPICTURE ControlPanelPicture() {
  return Made(controlPanel, ControlPanelGrid(), "frmCtrl");
}

platform::HPICTURE IconPicture() { return Made(icon, IconGrid(), "icon"); }

platform::HCURSOR HandCursor() {
  // The hand picture stays in its own slot beside the cursor, so both have to be released.
  if (handCursor == nullptr)
    handCursor = platform::CreateCursor(Made(hand, HandCursorGrid(), "hand"),
                                        kHandHotX, kHandHotY);
  return handCursor;
}

// The cursor goes before the picture it was created from. Handles given out earlier must not be
// used after this call.
void ReleasePictures() {
  if (handCursor != nullptr) platform::DestroyCursor(handCursor);
  handCursor = nullptr;
  Release(hand);
  for (platform::HPICTURE& slot : sprites) Release(slot);
  for (platform::HPICTURE& slot : balloonEnds) Release(slot);
  Release(startButton);
  Release(controlPanel);
  Release(icon);
}

}  // namespace pmk
