// The region registry: every region ExtCreateRegion makes is live until
// DeleteObject or its window releases it, so a handle is checked before use
// and none is leaked.
#include "platform/common/regions.h"

#include <unordered_set>

#include "platform/common/region_data.h"
#include "platform/platform.h"

namespace platform {
namespace {

std::unordered_set<RegionRec*>& LiveRegions() {
  static std::unordered_set<RegionRec*> regions;
  return regions;
}

// The initialiser is a constant, so a hook set by another file's static initialiser, as the
// headless backend does, is not overwritten at start-up.
detail::RegionCreateHook g_regionCreateHook = nullptr;

}  // namespace

HRGN ExtCreateRegion(const XFORM* xform, DWORD byteLength, const void* data) {
  if (g_regionCreateHook != nullptr && !g_regionCreateHook(byteLength)) {
    return nullptr;
  }
  auto rects = ParseRgnData(xform, byteLength, data);
  if (!rects) return nullptr;
  auto* region = new RegionRec;
  region->rects = std::move(*rects);
  region->scale = WholeScale(xform);
  const auto* bytes = static_cast<const unsigned char*>(data);
  // ParseRgnData has checked that byteLength covers this range. Bytes past the last rectangle are
  // dropped: two rectangles keep 64 bytes even if 100 came in.
  region->record.assign(bytes, bytes + 32 + 16 * region->rects.size());
  LiveRegions().insert(region);
  return region;
}

BOOL DeleteObject(HRGN region) {
  // IsRegion comes first, so owned is never read through a dead handle.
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
  // Erasing first makes a second release do nothing: the handle is no longer found, so delete runs
  // once per region.
  if (LiveRegions().erase(region) != 0) delete region;
}

void ReleaseAllRegions() {
  // Deletes directly, because ReleaseRegion would erase from the set during the loop over it.
  for (RegionRec* region : LiveRegions()) delete region;
  LiveRegions().clear();
}

int LiveRegionCount() { return static_cast<int>(LiveRegions().size()); }

void SetRegionCreateHook(RegionCreateHook hook) { g_regionCreateHook = hook; }

}  // namespace detail
}  // namespace platform
