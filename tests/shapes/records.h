// Reading the stored region records back, for the tests of the outlines.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "shapes/shapes.h"

namespace shapestest {

inline int Signed(std::uint32_t word) {
  return static_cast<std::int32_t>(word);
}

// The rectangles a record's own header announces.
template <int Rects>
std::vector<platform::Rect> RectsOf(const pmk::RegionRecord<Rects>& record) {
  std::vector<platform::Rect> rects;
  for (std::uint32_t i = 0; i < record.Count() && i < Rects; ++i) {
    const std::size_t w = 8 + 4 * i;
    rects.push_back({Signed(record.words[w]), Signed(record.words[w + 1]),
                     Signed(record.words[w + 2]), Signed(record.words[w + 3])});
  }
  return rects;
}

}  // namespace shapestest
