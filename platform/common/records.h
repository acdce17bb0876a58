// Internal records shared by every backend; game code never includes this.
//
// Regions are the same on every backend and live in common.cpp:
// ExtCreateRegion, DeleteObject and RegionRects are defined there, and a
// backend only hands regions to windows and takes them back through the
// functions below. Every other call of platform.h is defined by each
// backend, except TwipsToPixelsX/Y, Randomize, SetRandomSeed and Rnd
// (common.cpp) and the INI calls (ini.cpp).
//
// A backend's SetWindowRgn leaves a dead region, or one that another window
// owns, alone. Any other region is the window's from then on: when the call
// fails it is released at once (ReleaseRegion); on success AdoptRegion
// marks it as owned, the outline is built from RegionRec::rects, and the
// window's previous region is released. Destroying a window releases its
// region the same way.
#pragma once

#include <cstdint>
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
