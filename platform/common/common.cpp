// The parts of the platform that are the same on every backend: twips to
// pixels, the random source and regions.
#include <chrono>
#include <climits>
#include <cmath>
#include <random>
#include <unordered_set>

#include "platform/common/region_data.h"
#include "platform/common/regions.h"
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

std::mt19937_64& Generator() {
  static std::mt19937_64 generator;
  return generator;
}

std::unordered_set<RegionRec*>& LiveRegions() {
  static std::unordered_set<RegionRec*> regions;
  return regions;
}

detail::RegionCreateHook g_regionCreateHook = nullptr;

}  // namespace

int TwipsToPixelsX(double twips) { return ToPixels(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return ToPixels(twips, TwipsPerPixelY()); }

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch();
  std::seed_seq seq{static_cast<std::uint64_t>(now.count()),
                    static_cast<std::uint64_t>(steady.count())};
  Generator().seed(seq);
}

void SetRandomSeed(std::uint64_t seed) { Generator().seed(seed); }

double Rnd() {
  // The top 53 bits of a 64-bit draw as a fraction: every value is a
  // multiple of 2^-53 in [0, 1), all equally likely.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD byteLength, const void* data) {
  if (g_regionCreateHook != nullptr && !g_regionCreateHook(byteLength)) {
    return nullptr;
  }
  auto rects = ParseRgnData(xform, byteLength, data);
  if (!rects) return nullptr;
  auto* region = new RegionRec;
  region->rects = std::move(*rects);
  const auto* bytes = static_cast<const unsigned char*>(data);
  region->record.assign(bytes, bytes + 32 + 16 * region->rects.size());
  LiveRegions().insert(region);
  return region;
}

BOOL DeleteObject(HRGN region) {
  if (!detail::IsRegion(region) || region->owned) return 0;
  detail::ReleaseRegion(region);
  return 1;
}

std::vector<Rect> RegionRects(HRGN region) {
  if (!detail::IsRegion(region)) return {};
  return region->rects;
}

namespace detail {

bool IsRegion(HRGN region) {
  return region != nullptr && LiveRegions().count(region) != 0;
}

bool AdoptRegion(HRGN region) {
  if (!IsRegion(region)) return false;
  region->owned = true;
  return true;
}

void ReleaseRegion(HRGN region) {
  if (LiveRegions().erase(region) != 0) delete region;
}

void ReleaseAllRegions() {
  for (RegionRec* region : LiveRegions()) delete region;
  LiveRegions().clear();
}

int LiveRegionCount() { return static_cast<int>(LiveRegions().size()); }

void SetRegionCreateHook(RegionCreateHook hook) { g_regionCreateHook = hook; }

}  // namespace detail
}  // namespace platform
