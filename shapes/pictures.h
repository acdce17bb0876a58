// Every picture of the game, kept as pixel grids in the source and turned
// into platform pictures on first use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pmk {

// Pixels row by row from the top, each 0xAARRGGBB.
struct PixelGrid {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t At(int x, int y) const {
    return argb[static_cast<std::size_t>(y * width + x)];
  }
};

// The grids, for tests and for the pictures below.
const PixelGrid& SpriteGrid(int k);      // Pic(0)-Pic(12), 12 x 12
const PixelGrid& BalloonEndGrid(int k);  // Picture1(0)-Picture1(3)
const PixelGrid& StartButtonGrid();      // 80 x 21
const PixelGrid& ControlPanelGrid();     // 73 x 33
const PixelGrid& HandCursorGrid();       // 32 x 32, alpha 0 = clear
const PixelGrid& IconGrid();             // 32 x 32
inline constexpr int kHandHotX = 5;
inline constexpr int kHandHotY = 0;
// Key colours (0xRRGGBB) that the outlines cut away.
inline constexpr std::uint32_t kSpriteKey = 0xFFFFFF;
inline constexpr std::uint32_t kStartButtonKey = 0x00FF00;
inline constexpr std::uint32_t kControlPanelKey = 0xFF0000;
inline constexpr std::uint32_t kBalloonKey = 0xFF0000;

// The hidden sprite holder: its pictures Pic(0)-Pic(12).
namespace frmPic {
platform::HPICTURE Pic(int k);
}
// Platform pictures of the other grids, made once.
platform::HPICTURE BalloonEndPicture(int k);
platform::HPICTURE StartButtonPicture();
platform::HPICTURE ControlPanelPicture();
platform::HPICTURE IconPicture();
platform::HCURSOR HandCursor();
// Releases every picture and cursor made here (at the program's end).
void ReleasePictures();

}  // namespace pmk
