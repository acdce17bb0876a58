// Twips to pixels, the same on every backend: the backend gives the twips
// per pixel, the rounding is written once.
#include <climits>
#include <cmath>

#include "platform/platform.h"

namespace platform {
namespace {

// Nearest whole pixel, halves to the even neighbour (nearbyint under the
// default rounding mode). Values beyond int clamp; NaN gives 0.
int ToPixels(double twips, double twipsPerPixel) {
  const double px = std::nearbyint(twips / twipsPerPixel);
  if (std::isnan(px)) return 0;
  if (px <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (px >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(px);
}

}  // namespace

int TwipsToPixelsX(double twips) { return ToPixels(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return ToPixels(twips, TwipsPerPixelY()); }

}  // namespace platform
