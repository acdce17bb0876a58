// Builds region records (RGNDATA) byte by byte for the platform tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace pmk_test {

struct RecordHeader {
  std::uint32_t size = 32, type = 1, count = 0, rectBytes = 0;
  platform::Rect bound{0, 0, 0, 0};
};

inline void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<unsigned char>(v >> shift));
  }
}

inline void PutRect(std::vector<unsigned char>& out, const platform::Rect& r) {
  PutU32(out, static_cast<std::uint32_t>(r.left));
  PutU32(out, static_cast<std::uint32_t>(r.top));
  PutU32(out, static_cast<std::uint32_t>(r.right));
  PutU32(out, static_cast<std::uint32_t>(r.bottom));
}

inline std::vector<unsigned char> Record(
    const RecordHeader& h, const std::vector<platform::Rect>& rects) {
  std::vector<unsigned char> out;
  PutU32(out, h.size);
  PutU32(out, h.type);
  PutU32(out, h.count);
  PutU32(out, h.rectBytes);
  PutRect(out, h.bound);
  for (const auto& r : rects) PutRect(out, r);
  return out;
}

// A well-formed record of these rectangles, its bound as given.
inline std::vector<unsigned char> Record(
    const std::vector<platform::Rect>& rects,
    platform::Rect bound = {0, 0, 12, 12}) {
  const auto n = static_cast<std::uint32_t>(rects.size());
  return Record(RecordHeader{32, 1, n, 16 * n, bound}, rects);
}

// The outline of the first cell sprite, five bands.
inline const std::vector<platform::Rect> kSprite0 = {
    {6, 2, 9, 3}, {4, 3, 8, 4}, {9, 3, 10, 4}, {2, 4, 9, 5}, {2, 5, 11, 11}};

// Rectangles as comparable, printable values.
using Band = std::array<int, 4>;
inline std::vector<Band> Bands(const std::vector<platform::Rect>& rects) {
  std::vector<Band> out;
  for (const auto& r : rects) out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

}  // namespace pmk_test
