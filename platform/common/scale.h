// The whole-number scale of the game on a high-density screen, and the
// conversions every backend shares: twips per pixel, font pixel sizes and
// picture pixels scaled up. Game code reads the scale with platform::Scale().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::detail {

// The largest scale a screen's DPI gives; a broken DPI setting beyond it
// would only make windows larger than any screen.
inline constexpr int kMaxDpiScale = 8;

struct ScaleChoice {
  int scale = 1;
  std::string warning;  // one line without its line end, or "" when none
  bool fixed = false;   // PMK_SCALE gave it: a DPI changes it no more
};

// The scale for a screen of `dpi` dots per inch: dpi / 96 to the nearest
// whole number, halves up (144 dpi is 2), at least 1 and at most
// kMaxDpiScale; a DPI that is not a positive number counts as 96.
// `override` is PMK_SCALE's value (null when unset): "1" to "4" replaces
// the DPI's scale; an empty value counts as unset; any other value keeps
// the DPI's scale and gives a warning.
ScaleChoice ChooseScale(double dpi, const char* override);

// Sets the scale the backend runs at (1 until then) and forgets any pending
// one; a `fixed` scale (PMK_SCALE's) stays whatever the DPI becomes. The
// real backends call InitScale once they know the screen's DPI: it reads
// PMK_SCALE, prints the warning, if any, on standard error and sets the
// scale.
void SetScale(int scale, bool fixed = false);
void InitScale(double dpi);
// The screen the game stands on has a new DPI: its scale (as ChooseScale
// gives it, without PMK_SCALE) becomes the pending one that PendingScale
// reports, unless PMK_SCALE fixed the scale.
void NoteScreenDpi(double dpi);

// Twips per pixel at the current scale: 15 / scale.
double ScaledTwipsPerPixel();

// The pixel size of a font of `points` at the current scale: its pixel size
// at 96 dpi (points * 96 / 72 to the nearest pixel, at least 1), times the
// scale. Points that are not a positive number count as 9.
int FontPixelSize(double points);

// A picture's pixels, row by row, each repeated `scale` times across and
// every row `scale` times down (nearest neighbour). The result is
// width * scale by height * scale pixels.
std::vector<std::uint32_t> ScalePixels(int width, int height,
                                       const std::vector<std::uint32_t>& argb,
                                       int scale);

}  // namespace platform::detail
