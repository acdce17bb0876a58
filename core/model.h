// A board: one marker per position, and which positions are aimed at this
// turn. The two boards of a game live in core/game.h.
//
// A position is 0-49: row = position / 10 (row 0 at the top), column =
// position % 10. Markers are one-character strings, open water is "":
//   ""   open water            "＜" bow (U+FF1C), first cell of a ship
//   "○"  intact middle (U+25CB) "＞" stern (U+FF1E), last cell of a ship
//   "×"  hit (U+00D7)          "－" miss (U+FF0D)
//   "！" aimed at this turn (U+FF01): never in a board array; what a cell
//        reads while its position is aimed at (see Aimed below).
#pragma once

#include <array>
#include <string>

namespace pmk {

inline constexpr int kBoardCells = 50;
using Board = std::array<std::string, kBoardCells>;

inline const std::string kWater = "";
inline const std::string kBow = "\xEF\xBC\x9C";     // ＜
inline const std::string kMiddle = "\xE2\x97\x8B";  // ○
inline const std::string kStern = "\xEF\xBC\x9E";   // ＞
inline const std::string kHit = "\xC3\x97";         // ×
inline const std::string kMiss = "\xEF\xBC\x8D";    // －
inline const std::string kAimed = "\xEF\xBC\x81";   // ！

// Positions with a bomb placed on them this turn: set when the bomb is
// placed, cleared when it falls on a ship part or open water.
using Aimed = std::array<bool, kBoardCells>;

// The number of intact middles ("○") of a board.
inline int CountMiddles(const Board& board) {
  int n = 0;
  for (const auto& marker : board) n += marker == kMiddle ? 1 : 0;
  return n;
}

// True for a marker that may still be aimed at: water or a ship part ("！"
// is not).
inline bool IsAimable(const std::string& marker) {
  return marker == kWater || marker == kBow || marker == kMiddle ||
         marker == kStern;
}

// What a position reads: "！" while aimed at, else its marker.
inline const std::string& Reading(const Board& board, const Aimed& aimed,
                                  int position) {
  return aimed[position] ? kAimed : board[position];
}

// Whether a bomb may still be placed at `position` of a board: neither hit
// nor missed, and not aimed at yet this turn.
inline bool CanAim(const Board& board, const Aimed& aimed, int position) {
  return position >= 0 && position < kBoardCells && !aimed[position] &&
         IsAimable(board[position]);
}

}  // namespace pmk
