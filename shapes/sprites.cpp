// The cell sprites and the balloon's end pieces, pixel for pixel.
#include <array>

#include "shapes/paint.h"

namespace pmk {

namespace {

// Each letter in the sprite grids needs one entry here; a letter without one trips Paint's assert
// or, with asserts off, becomes kClear. The '.' background is not transparent: Opaque gives it
// alpha 0xFF, so it is solid white 0xFFFFFFFF and it takes the window's outline to hide it. This
// goes for gaps inside a drawing too: in row 6 of sprite 3 the '.' at x 4 falls between the
// rectangles {3,6,4,8} and {5,6,9,8}. At namespace scope the list's backing array lasts as long as
// the program, so passing the list by value to Paint copies no entries.
constexpr std::initializer_list<Ink> kSpriteInks = {
    {'.', Opaque(kSpriteKey)},  // white, the background and key colour
    {'#', Opaque(0x000000)},    // black
    {'g', Opaque(0x808080)},    // grey
    {'s', Opaque(0xC0C0C0)},    // silver
    {'m', Opaque(0x800000)},    // maroon
    {'l', Opaque(0x0080C0)},    // light blue
    {'b', Opaque(0x0000FF)},    // blue
    {'n', Opaque(0x000080)},    // navy
    {'r', Opaque(0xFF0000)},    // red
    {'y', Opaque(0xFFFF00)},    // yellow
    {'o', Opaque(0x808000)},    // olive
};

// The roles differ from kSpriteInks although these three letters have the same colours there: here
// '.' is the visible inside of the balloon and 'r' is what the outline drops, while in a sprite
// 'r' is drawn and '.' is dropped. In row 16 of grid 0, "#..##rrr", the rectangle {0,16,5,17}
// keeps x 0-4, the three 'r' pixels at x 5-7 stay outside, and the next rectangle starts at x 8,
// just past the picture. The rectangles are fixed data, so a new key colour changes the painted
// pixels but not what is cut.
constexpr std::initializer_list<Ink> kBalloonInks = {
    {'#', Opaque(0x000000)},     // black
    {'.', Opaque(0xFFFFFF)},     // white
    {'r', Opaque(kBalloonKey)},  // the key colour, cut away
};

}  // namespace

// The first call paints all 13 grids; later calls return references into the same static array,
// which stay valid until the program's static objects are destroyed. A k outside 0-12 makes at()
// throw std::out_of_range, and a negative k does so too because the cast turns it into a huge
// index. The drawn pixels and the rectangles in kCellOutlines are separate data and must be
// changed together: rows 9 and 10 of sprite 2 fill x 2-10, which gives {2,9,11,10} and
// {2,10,11,11} with right and bottom exclusive. Sprites 0-10 use the record of the same number,
// but 11 and 12 use records 13 and 14.
const PixelGrid& SpriteGrid(int k) {
  // clang-format off
  static const std::array<PixelGrid, 13> grids = {
      // 0: a breaking wave
      Paint({"............",
             "............",
             "......sll...",
             "....slll.l..",
             "..sllllll...",
             "..lllllllll.",
             "..lllllllll.",
             "..bbbbbbbbb.",
             "..bbbbbbbbb.",
             "..nnnnnnnnn.",
             "..nnnnnnnnn.",
             "............"},
            kSpriteInks),
      // 1: a red diagonal cross: the wreck
      Paint({"............",
             "..r......r..",
             ".rrr....rrr.",
             "..rrr..rrr..",
             "...rrrrrr...",
             "....rrrr....",
             "....rrrr....",
             "...rrrrrr...",
             "..rrr..rrr..",
             ".rrr....rrr.",
             "..r......r..",
             "............"},
            kSpriteInks),
      // 2: calm water: the miss
      Paint({"............",
             "............",
             "............",
             "............",
             "............",
             "............",
             "............",
             "............",
             "............",
             "..nnnnnnnnn.",
             "..nnnnnnnnn.",
             "............"},
            kSpriteInks),
      // 3: a bomb falling nose down
      Paint({"............",
             "...##s###...",
             "...##s###...",
             ".....##.....",
             ".....##.....",
             "....#gg#....",
             "...#.ggg#...",
             "...#.ggg#...",
             "...#gggg#...",
             "....#gg#....",
             ".....##.....",
             "............"},
            kSpriteInks),
      // 4: the bow of a ship
      Paint({"............",
             "............",
             "............",
             "............",
             "......#.....",
             "......#.....",
             "..#...#.....",
             "..##..#.....",
             ".##########.",
             ".#ggggggggg.",
             ".#mmmmmmmmm.",
             "............"},
            kSpriteInks),
      // 5: a hull section with a low deckhouse, mirrored (unused)
      Paint({"............",
             "............",
             "............",
             "............",
             "............",
             ".#########..",
             ".#####ggg##.",
             "....#gggg##.",
             ".##########.",
             ".gggggggggg.",
             ".mmmmmmmmmm.",
             "............"},
            kSpriteInks),
      // 6: a hull section with a tall superstructure
      Paint({"............",
             "....###.....",
             "...#####....",
             "...#gg##....",
             ".#.##...#...",
             ".####gg##...",
             ".#g#g#g##...",
             ".##gggggg#..",
             ".##########.",
             ".gggggggggg.",
             ".mmmmmmmmmm.",
             "............"},
            kSpriteInks),
      // 7: a hull section with a low deckhouse
      Paint({"............",
             "............",
             "............",
             "............",
             "............",
             "..#########.",
             ".##ggg#####.",
             ".##gggg#....",
             ".##########.",
             ".gggggggggg.",
             ".mmmmmmmmmm.",
             "............"},
            kSpriteInks),
      // 8: the stern of a ship
      Paint({"............",
             "............",
             "............",
             "............",
             "............",
             "............",
             "............",
             "..#########.",
             ".#ggggggg#..",
             ".gg##ggg#...",
             ".mmmmmm#....",
             "............"},
            kSpriteInks),
      // 9: an explosion
      Paint({"............",
             ".....rr.....",
             "....roryr...",
             "..r.oryyrr..",
             "..ormoyoyo..",
             ".oormromrmr.",
             ".royyrm..y..",
             "..yyyrryom..",
             "..rrrrmmr...",
             "....myoyor..",
             ".....rr.....",
             "............"},
            kSpriteInks),
      // 10: the explosion mirrored
      Paint({"............",
             ".....rr.....",
             "...ryror....",
             "..rryyro.r..",
             "..oyoyomro..",
             ".rmrmormroo.",
             "..y..mryyor.",
             "..moyrryyy..",
             "...rmmrrrr..",
             "..royoym....",
             ".....rr.....",
             "............"},
            kSpriteInks),
      // 11: a tall splash
      Paint({"............",
             ".....sl.....",
             ".....ll.....",
             "............",
             "............",
             ".....ll.....",
             ".....ll.....",
             "....slll....",
             "..slllllll..",
             ".bbbbbbbbbb.",
             ".nnnnnnnnnn.",
             "............"},
            kSpriteInks),
      // 12: a low splash
      Paint({"............",
             "............",
             "............",
             "............",
             "............",
             ".....sl.....",
             ".....ll.....",
             "............",
             "...slllll...",
             ".bbbbbbbbbb.",
             ".nnnnnnnnnn.",
             "............"},
            kSpriteInks),
  };
  // clang-format on
  return grids.at(static_cast<std::size_t>(k));
}

// Built once like the sprites, with at() throwing for k outside 0-3. The pieces are 18 rows high,
// 8 columns wide with a tail and 7 without, and they form mirrored pairs: 0 with 3, and 1 with 2,
// so a change to one usually needs the same change reversed in its partner. Their edges are
// repeated in kBalloonOutlines: row 2 of grid 0, "rrrrr##.", starts to show at x 5, hence
// {5,2,121,3}. Those records reach far beyond the picture, to x 121 or 106 and down to y 270, and
// from row 18 on they keep the full width.
const PixelGrid& BalloonEndGrid(int k) {
  // clang-format off
  static const std::array<PixelGrid, 4> grids = {
      // 0: the left end with the tail
      Paint({"rrrrrrrr",
             "rrrrrrr#",
             "rrrrr##.",
             "rrr##...",
             "rrr#....",
             "rr#.....",
             "r#......",
             "r#......",
             "r#......",
             "r#......",
             "r#......",
             "rr#.....",
             "rr##....",
             "rr#.....",
             "r#......",
             "r#...###",
             "#..##rrr",
             "###rrrrr"},
            kBalloonInks),
      // 1: the plain right end
      Paint({"rrrrrrr",
             "#rrrrrr",
             ".##rrrr",
             "...##rr",
             "....#rr",
             ".....#r",
             "......#",
             "......#",
             "......#",
             "......#",
             "......#",
             ".....#r",
             "....#rr",
             "...##rr",
             ".##rrrr",
             "#rrrrrr",
             "rrrrrrr",
             "rrrrrrr"},
            kBalloonInks),
      // 2: the plain left end
      Paint({"rrrrrrr",
             "rrrrrr#",
             "rrrr##.",
             "rr##...",
             "rr#....",
             "r#.....",
             "#......",
             "#......",
             "#......",
             "#......",
             "#......",
             "r#.....",
             "rr#....",
             "rr##...",
             "rrrr##.",
             "rrrrrr#",
             "rrrrrrr",
             "rrrrrrr"},
            kBalloonInks),
      // 3: the right end with the tail
      Paint({"rrrrrrrr",
             "#rrrrrrr",
             ".##rrrrr",
             "...##rrr",
             "....#rrr",
             ".....#rr",
             "......#r",
             "......#r",
             "......#r",
             "......#r",
             "......#r",
             ".....#rr",
             "....##rr",
             ".....#rr",
             "......#r",
             "###...#r",
             "rrr##..#",
             "rrrrr###"},
            kBalloonInks),
  };
  // clang-format on
  return grids.at(static_cast<std::size_t>(k));
}

}  // namespace pmk
