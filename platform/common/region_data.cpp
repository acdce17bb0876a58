#include "platform/common/region_data.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// RGNDATAHEADER, the first 32 bytes of a record, every field a 32-bit
// little-endian integer:
//   offset  0  dwSize    header size, always 32
//   offset  4  iType     1 (RDH_RECTANGLES: the body is a list of RECTs)
//   offset  8  nCount    number of rectangles
//   offset 12  nRgnSize  bytes of rectangles, 16 * nCount
//   offset 16  rcBound   bounding RECT, not checked (stored records keep
//                        bounds larger than their rectangles)
// Then nCount RECTs of 16 bytes: left, top, right, bottom, signed, with
// right and bottom exclusive.
constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kRectangles = 1;
constexpr std::uint64_t kRectSize = 16;
constexpr int kMaxScale = 64;

std::uint32_t ReadU32(const unsigned char* at) {
  unsigned char b[4];
  std::memcpy(b, at, sizeof b);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
         std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

std::int32_t ReadI32(const unsigned char* at) {
  // Two's complement, as in the record; the conversion is well defined in
  // C++20.
  return static_cast<std::int32_t>(ReadU32(at));
}

bool FitsInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

// Only a scale of both axes by the same whole number: the game's outlines
// are only ever scaled up whole, so a picture pixel stays a square of
// device pixels.
int WholeScale(const XFORM* x) {
  if (x == nullptr) return 1;
  if (x->eM12 != 0.0f || x->eM21 != 0.0f || x->eDx != 0.0f || x->eDy != 0.0f ||
      x->eM11 != x->eM22) {
    return 0;
  }
  const float s = x->eM11;
  if (!(s >= 1.0f && s <= static_cast<float>(kMaxScale)) || s != std::floor(s))
    return 0;
  return static_cast<int>(s);
}

std::optional<std::vector<Rect>> ParseRgnData(const XFORM* xform,
                                              DWORD byteLength,
                                              const void* data) {
  if (data == nullptr) return std::nullopt;
  const std::int64_t scale = WholeScale(xform);
  if (scale == 0) return std::nullopt;
  if (byteLength < kHeaderSize) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (ReadU32(bytes) != kHeaderSize || ReadU32(bytes + 4) != kRectangles) {
    return std::nullopt;
  }
  // 64-bit arithmetic: 16 * nCount and 32 + nRgnSize cannot overflow.
  const std::uint64_t count = ReadU32(bytes + 8);
  const std::uint64_t rectBytes = ReadU32(bytes + 12);
  if (rectBytes != kRectSize * count) return std::nullopt;
  if (std::uint64_t{byteLength} < kHeaderSize + rectBytes) return std::nullopt;

  std::vector<Rect> rects;
  rects.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const unsigned char* at = bytes + kHeaderSize + i * kRectSize;
    const std::int64_t left = ReadI32(at) * scale,
                       top = ReadI32(at + 4) * scale,
                       right = ReadI32(at + 8) * scale,
                       bottom = ReadI32(at + 12) * scale;
    if (right < left || bottom < top) return std::nullopt;
    if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) ||
        !FitsInt32(bottom)) {
      return std::nullopt;
    }
    rects.push_back(Rect{static_cast<int>(left), static_cast<int>(top),
                         static_cast<int>(right), static_cast<int>(bottom)});
  }
  return rects;
}

}  // namespace platform
