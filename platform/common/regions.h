// Region records, the same on every backend: ExtCreateRegion, DeleteObject
// and RegionRects live in regions.cpp, and the core hands regions to windows
// and takes them back through the functions below.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace platform {

struct RegionRec {
  std::vector<Rect> rects;  // device pixels, in stored order
  bool owned = false;       // handed to a window by SetWindowRgn
  // The record as it was handed in, header and rectangles byte for byte
  // (32 + 16 * rects.size() bytes), for a backend that gives the system's
  // own ExtCreateRegion the exact record.
  std::vector<unsigned char> record;
  // The whole factor ExtCreateRegion's transform scaled the record by (1
  // for the identity); rects are already scaled, record is not.
  int scale = 1;
};

namespace detail {

// Whether `region` is a live region (created and not yet released).
bool IsRegion(HRGN region);
// Marks a live region as owned by a window; DeleteObject then refuses it.
// Returns false (and does nothing) for a null or dead handle.
bool AdoptRegion(HRGN region);
// Frees a region, owned or not. Null and dead handles are ignored.
void ReleaseRegion(HRGN region);
// Frees every live region (backend reset and shutdown).
void ReleaseAllRegions();
// The number of live regions, owned or not.
int LiveRegionCount();

// Called by ExtCreateRegion with the byte length before anything else; a
// false result refuses the record (the headless backend's fault injection).
// Null (the default) accepts everything.
using RegionCreateHook = bool (*)(DWORD byteLength);
void SetRegionCreateHook(RegionCreateHook hook);

}  // namespace detail
}  // namespace platform
