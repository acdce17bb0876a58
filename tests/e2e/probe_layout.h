// What the probe client (probe_client.cpp) shows, shared with the
// harness's tests that check it: the probe window's size, outline, names
// and pixels, and the colour of the backdrop beneath it.
#pragma once

namespace probe {

struct Band {
  int x, y, width, height;
};

inline constexpr int kWidth = 40;
inline constexpr int kHeight = 30;
inline constexpr int kBackdropMargin = 10;
// A gate: a bar across the top and two posts, open in the middle below.
inline constexpr Band kShape[] = {
    {0, 0, 40, 10}, {0, 10, 10, 20}, {30, 10, 10, 20}};
inline constexpr const char* kName = "probe";
inline constexpr const char* kUtf8Name = "ﾌﾟﾛｰﾌﾞ窓";
inline constexpr unsigned kBackdropRgb = 0x204060;

// A different colour at every pixel of the probe, so that a shifted or
// mirrored readback cannot pass.
inline constexpr unsigned ProbeColour(int x, int y) {
  return static_cast<unsigned>(x * 6) << 16 |
         static_cast<unsigned>(y * 8) << 8 | 0x80u;
}

}  // namespace probe
