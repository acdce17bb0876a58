// The outlines of every shaped window, as constant data, and the two
// operations that write them into the tables the windows are cut from.
#include "shapes/shapes.h"

#include <bit>
#include <initializer_list>

namespace pmk {

std::array<CellShapeRecord, 16> CellShapes{};
std::array<BalloonShapeRecord, 5> BalloonShapes{};

namespace {

static_assert(std::endian::native == std::endian::little,
              "records are handed to the platform as they lie in memory");

// One record as listed: rectangle count, bounding rectangle, rectangles in
// stored order.
struct Outline {
  int count;
  platform::Rect bound;
  std::initializer_list<platform::Rect> rects;
};

// clang-format off
constexpr Outline kCellOutlines[] = {
    // 0: sprite 0, the breaking wave
    {5, {2, 2, 11, 11}, {{6,2,9,3}, {4,3,8,4}, {9,3,10,4}, {2,4,9,5},
        {2,5,11,11}}},
    // 1: sprite 1, the wreck cross
    {16, {1, 0, 11, 11}, {{2,1,3,2}, {9,1,10,2}, {1,2,4,3}, {8,2,11,3},
        {2,3,5,4}, {7,3,10,4}, {3,4,9,5}, {4,5,8,6}, {4,6,8,7}, {3,7,9,8},
        {2,8,5,9}, {7,8,10,9}, {1,9,4,10}, {8,9,11,10}, {2,10,3,11},
        {9,10,10,11}}},
    // 2: sprite 2, calm water
    {2, {2, 0, 11, 11}, {{2,9,11,10}, {2,10,11,11}}},
    // 3: sprite 3, the falling bomb
    {8, {3, 1, 9, 11}, {{3,1,9,3}, {5,3,7,5}, {4,5,8,6}, {3,6,4,8}, {5,6,9,8},
        {3,8,9,9}, {4,9,8,10}, {5,10,7,11}}},
    // 4: sprite 4, the bow
    {6, {1, 4, 11, 11}, {{6,4,7,6}, {2,6,3,7}, {6,6,7,7}, {2,7,4,8}, {6,7,7,8},
        {1,8,11,11}}},
    // 5: sprite 5, unused
    {4, {1, 5, 11, 11}, {{1,5,10,6}, {1,6,11,7}, {4,7,11,8}, {1,8,11,11}}},
    // 6: sprite 6, the first middle
    {8, {1, 1, 11, 11}, {{4,1,7,2}, {3,2,8,4}, {1,4,2,5}, {3,4,5,5}, {8,4,9,5},
        {1,5,9,7}, {1,7,10,8}, {1,8,11,11}}},
    // 7: sprite 7, the second middle
    {4, {1, 5, 11, 11}, {{2,5,11,6}, {1,6,11,7}, {1,7,8,8}, {1,8,11,11}}},
    // 8: sprite 8, the stern
    {4, {1, 0, 11, 11}, {{2,7,11,8}, {1,8,10,9}, {1,9,9,10}, {1,10,8,11}}},
    // 9: sprite 9, the blast
    {12, {1, 0, 11, 11}, {{5,1,7,2}, {4,2,9,3}, {2,3,3,4}, {4,3,10,4},
        {2,4,10,5}, {1,5,11,6}, {1,6,7,7}, {9,6,10,7}, {2,7,10,8}, {2,8,9,9},
        {4,9,10,10}, {5,10,7,11}}},
    // 10: sprite 10, the blast mirrored
    {12, {1, 0, 11, 11}, {{5,1,7,2}, {3,2,8,3}, {2,3,8,4}, {9,3,10,4},
        {2,4,10,5}, {1,5,11,6}, {2,6,3,7}, {5,6,11,7}, {2,7,10,8}, {3,8,10,9},
        {2,9,8,10}, {5,10,7,11}}},
    // 11: the start button
    {40, {2, 0, 76, 20}, {{64,1,69,2}, {62,2,71,3}, {60,3,73,4}, {24,4,27,5},
        {59,4,74,5}, {23,5,28,6}, {59,5,74,6}, {23,6,28,7}, {58,6,75,7},
        {17,7,20,8}, {23,7,29,8}, {40,7,44,8}, {58,7,75,8}, {10,8,14,9},
        {17,8,21,9}, {23,8,29,9}, {32,8,44,9}, {57,8,76,9}, {3,9,4,10},
        {6,9,15,10}, {17,9,29,10}, {31,9,39,10}, {57,9,76,10}, {3,10,5,11},
        {9,10,15,11}, {17,10,30,11}, {31,10,52,11}, {57,10,76,11},
        {2,11,51,12}, {57,11,76,12}, {2,12,50,13}, {57,12,76,13}, {2,13,49,14},
        {58,13,75,14}, {58,14,75,15}, {59,15,74,16}, {59,16,74,17},
        {60,17,73,18}, {62,18,71,19}, {64,19,69,20}}},
    // 12: the counter panel
    {35, {1, 1, 72, 32}, {{33,1,40,4}, {31,4,42,8}, {32,8,41,11},
        {26,11,27,12}, {31,11,42,12}, {46,11,47,12}, {27,12,28,13},
        {30,12,43,13}, {45,12,46,13}, {1,13,19,15}, {28,13,45,15},
        {54,13,72,15}, {1,15,19,17}, {27,15,46,17}, {54,15,72,17},
        {1,17,19,19}, {25,17,48,19}, {54,17,72,19}, {1,19,19,21},
        {26,19,47,21}, {54,19,72,21}, {1,21,19,24}, {27,21,46,24},
        {54,21,72,24}, {1,24,19,27}, {28,24,45,27}, {54,24,72,27},
        {1,27,19,29}, {29,27,44,29}, {54,27,72,29}, {1,29,19,30},
        {23,29,50,30}, {54,29,72,30}, {25,30,48,31}, {27,31,46,32}}},
    // 13: sprite 11, the tall splash
    {5, {1, 1, 11, 11}, {{5,1,7,3}, {5,5,7,7}, {4,7,8,8}, {2,8,10,9},
        {1,9,11,11}}},
    // 14: sprite 12, the low splash
    {3, {1, 5, 11, 11}, {{5,5,7,7}, {3,8,9,9}, {1,9,11,11}}},
};

constexpr Outline kBalloonOutlines[] = {
    // 0: Picture1(0), the left end with the tail
    {13, {0, 0, 121, 270}, {{8,0,121,1}, {7,1,121,2}, {5,2,121,3}, {3,3,121,5},
        {2,5,121,6}, {1,6,121,11}, {2,11,121,14}, {1,14,121,16}, {0,16,5,17},
        {8,16,121,17}, {0,17,3,18}, {8,17,121,18}, {0,18,121,270}}},
    // 1: Picture1(1), the plain right end
    {20, {0, 0, 106, 270}, {{7,0,106,1}, {0,1,1,2}, {7,1,106,2}, {0,2,3,3},
        {7,2,106,3}, {0,3,5,5}, {7,3,106,5}, {0,5,6,6}, {7,5,106,6},
        {0,6,106,11}, {0,11,6,12}, {7,11,106,12}, {0,12,5,14}, {7,12,106,14},
        {0,14,3,15}, {7,14,106,15}, {0,15,1,16}, {7,15,106,16}, {7,16,106,18},
        {0,18,106,270}}},
    // 2: Picture1(2), the plain left end
    {12, {0, 0, 106, 270}, {{7,0,106,1}, {6,1,106,2}, {4,2,106,3}, {2,3,106,5},
        {1,5,106,6}, {0,6,106,11}, {1,11,106,12}, {2,12,106,14}, {4,14,106,15},
        {6,15,106,16}, {7,16,106,18}, {0,18,106,270}}},
    // 3: Picture1(3), the right end with the tail
    {18, {0, 0, 121, 270}, {{8,0,121,1}, {0,1,1,2}, {8,1,121,2}, {0,2,3,3},
        {8,2,121,3}, {0,3,5,5}, {8,3,121,5}, {0,5,6,6}, {8,5,121,6},
        {0,6,7,11}, {8,6,121,11}, {0,11,6,14}, {8,11,121,14}, {0,14,7,16},
        {8,14,121,16}, {3,16,121,17}, {5,17,121,18}, {0,18,121,270}}},
};
// clang-format on

template <std::size_t N>
constexpr bool FitsIn(const Outline (&outlines)[N], int room) {
  for (const Outline& o : outlines)
    if (o.count != static_cast<int>(o.rects.size()) || o.count > room)
      return false;
  return true;
}
static_assert(std::size(kCellOutlines) == 15 && FitsIn(kCellOutlines, 41));
static_assert(std::size(kBalloonOutlines) == 4 && FitsIn(kBalloonOutlines, 25));

std::uint32_t Word(int value) { return static_cast<std::uint32_t>(value); }

template <int Rects>
void Store(RegionRecord<Rects>& record, const Outline& outline) {
  auto& w = record.words;
  w.fill(0);
  const std::uint32_t count = Word(outline.count);
  w[0] = 32;
  w[1] = 1;
  w[2] = count;
  w[3] = 16 * count;
  w[4] = Word(outline.bound.left);
  w[5] = Word(outline.bound.top);
  w[6] = Word(outline.bound.right);
  w[7] = Word(outline.bound.bottom);
  std::size_t i = 8;
  for (const platform::Rect& r : outline.rects) {
    w[i++] = Word(r.left);
    w[i++] = Word(r.top);
    w[i++] = Word(r.right);
    w[i++] = Word(r.bottom);
  }
}

}  // namespace

void LoadShapes() {
  for (std::size_t e = 0; e < std::size(kCellOutlines); ++e)
    Store(CellShapes[e], kCellOutlines[e]);
}

void LoadBalloonShapes() {
  for (std::size_t e = 0; e < std::size(kBalloonOutlines); ++e)
    Store(BalloonShapes[e], kBalloonOutlines[e]);
}

}  // namespace pmk
