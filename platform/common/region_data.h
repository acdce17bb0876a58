// The parser of region records (RGNDATA) behind ExtCreateRegion, kept apart
// so that it can be tested on its own.
#pragma once

#include <optional>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The rectangles of a well-formed record, or nothing. `xform` may be null,
// which means the identity transform, as for the Windows call. Besides the
// identity only a scale of both axes by one whole number from 1 to 64 is
// taken, and every coordinate is multiplied by it (a rectangle whose
// scaled coordinates leave 32 bits is refused); any other transform is
// refused. See ExtCreateRegion in platform.h for the layout and
// the checks. Reads at most `byteLength` bytes of `data`, byte by byte, so
// the record needs no alignment.
std::optional<std::vector<Rect>> ParseRgnData(const XFORM* xform,
                                              DWORD byteLength,
                                              const void* data);

// The whole factor of a transform ParseRgnData takes (1 for null or the
// identity), or 0 for one it refuses.
int WholeScale(const XFORM* xform);

}  // namespace platform
