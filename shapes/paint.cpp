// The pixel grids of the source turned into PixelGrids.
#include "shapes/paint.h"

#include <cassert>
#include <cstring>

namespace pmk {

PixelGrid Paint(std::initializer_list<const char*> rows,
                std::initializer_list<Ink> palette) {
  PixelGrid grid;
  grid.height = static_cast<int>(rows.size());
  // The first row sets the width for all rows; an empty list gives a 0 x 0 grid.
  grid.width =
      grid.height > 0 ? static_cast<int>(std::strlen(*rows.begin())) : 0;
  grid.argb.reserve(static_cast<std::size_t>(grid.width * grid.height));
  for (const char* row : rows) {
    const int length = static_cast<int>(std::strlen(row));
    assert(length == grid.width);
    for (int x = 0; x < grid.width; ++x) {
      // With asserts off, a short row is filled up with '\0' instead of being read past its end,
      // and a long row is cut at the width.
      const char letter = x < length ? row[x] : '\0';
      const Ink* ink = nullptr;
      // The search runs on after a match, so the last entry wins if a letter is listed twice.
      for (const Ink& candidate : palette)
        if (candidate.letter == letter) ink = &candidate;
      assert(ink != nullptr);
      grid.argb.push_back(ink != nullptr ? ink->argb : kClear);
    }
  }
  return grid;
}

}  // namespace pmk
