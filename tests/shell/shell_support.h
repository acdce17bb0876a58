// Helpers for the shell windows' tests: outlines from the region tables and
// pixels inside a window's outline.
#pragma once

#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shapes/looks.h"
#include "shapes/shapes.h"

namespace pmktest {

// The rectangles of a CellShapes entry, read from its record.
inline std::vector<platform::Rect> CellOutline(int entry) {
  const auto& record = pmk::CellShapes[entry];
  std::vector<platform::Rect> rects;
  for (std::uint32_t i = 0; i < record.Count(); ++i) {
    const auto* w = &record.words[8 + 4 * i];
    rects.push_back({static_cast<int>(w[0]), static_cast<int>(w[1]),
                     static_cast<int>(w[2]), static_cast<int>(w[3])});
  }
  return rects;
}

// A pixel of the (shown) window's outline, relative to the window, with x
// in [fromX, toX) and not on a control that `avoid` lists.
inline bool OutlinePixel(platform::HWND window, int fromX, int toX, int* x,
                         int* y,
                         const std::vector<headless::ControlInfo>& avoid = {}) {
  const headless::WindowInfo info = headless::Info(window);
  for (int py = 0; py < info.height; ++py) {
    for (int px = fromX; px < toX; ++px) {
      bool onControl = false;
      for (const auto& c : avoid) {
        onControl |= px >= c.left && px < c.left + c.width && py >= c.top &&
                     py < c.top + c.height;
      }
      if (!onControl &&
          headless::HitTest(window, info.left + px, info.top + py)) {
        *x = px;
        *y = py;
        return true;
      }
    }
  }
  return false;
}

}  // namespace pmktest
