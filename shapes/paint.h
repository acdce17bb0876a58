// Turning the pixel grids written in the source into PixelGrids: one string
// per row, one letter per pixel, each letter looked up in the picture's own
// palette.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "shapes/pictures.h"

namespace pmk {

struct Ink {
  char letter;
  std::uint32_t argb;
};

constexpr std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }
inline constexpr std::uint32_t kClear = 0;  // alpha 0: not part of the picture

PixelGrid Paint(std::initializer_list<const char*> rows,
                std::initializer_list<Ink> palette);

}  // namespace pmk
