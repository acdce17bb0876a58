// Window outlines: the region records of every shaped window and the
// operations that cut a window to one of them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace pmk {

// A region record in the RGNDATA layout, as 32-bit little-endian words:
// words 0-7 are the header (dwSize 32, iType 1 = RDH_RECTANGLES, nCount,
// nRgnSize = 16 x nCount, rcBound left/top/right/bottom), then nCount
// rectangles of four words (left, top, right, bottom; right and bottom
// exclusive), in pixels of the window. Room behind the last rectangle stays
// zero.
template <int Rects>
struct RegionRecord {
  std::array<std::uint32_t, 8 + 4 * Rects> words{};
  std::uint32_t HeaderSize() const { return words[0]; }
  std::uint32_t Count() const { return words[2]; }
  std::uint32_t RectBytes() const { return words[3]; }
  // Header size plus rectangle bytes, read from the record's own header.
  std::uint32_t ByteLength() const { return words[0] + words[3]; }
  const void* Bytes() const { return words.data(); }
};
using CellShapeRecord = RegionRecord<41>;
using BalloonShapeRecord = RegionRecord<25>;

// The outlines of the sprites, the start button and the counter panel; which
// entry cuts which picture is named in shapes/looks.h. 15 is never filled.
extern std::array<CellShapeRecord, 16> CellShapes;
// 0-3 outline the balloon's end pieces (shapes/looks.h); 4 is never filled.
extern std::array<BalloonShapeRecord, 5> BalloonShapes;

// Fill the tables; a second call stores the same values.
void LoadShapes();
void LoadBalloonShapes();

// Cut the window to a record's outline. On failure a message box tells it
// and the program ends.
void ApplyShape(int entry, platform::HWND window);
void ApplyBalloonShape(int entry, platform::HWND window);

// Sizes for the outlines (height first, then width, in twips).
void SizeCell(platform::HWND window);          // 180 x 180
void SizeStartButton(platform::HWND window);   // 1200 x 315
void SizeControlPanel(platform::HWND window);  // 1095 x 495

}  // namespace pmk
