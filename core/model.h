// A board: one cell per position, and which positions are aimed at this
// turn. The two boards of a game live in core/game.h.
//
// A position is 0-49: row = position / 10 (row 0 at the top), column =
// position % 10. A ship is a bow, its middles and a stern, left to right.
// Where a board is printed (logs, the replay format, tests) each cell is a
// one-character marker string, open water ""; see Marker below.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pmk {

inline constexpr int kBoardCells = 50;

enum class Cell : std::uint8_t {
  Water,   // ""   open water
  Bow,     // "＜" (U+FF1C), first cell of a ship
  Middle,  // "○"  (U+25CB), an intact middle
  Stern,   // "＞" (U+FF1E), last cell of a ship
  Hit,     // "×"  (U+00D7)
  Miss,    // "－" (U+FF0D)
};
inline constexpr int kCellKinds = 6;

// A value-initialised board is open water.
using Board = std::array<Cell, kBoardCells>;

// Positions with a bomb placed on them this turn: set when the bomb is
// placed, cleared when it falls on a ship part or open water.
using Aimed = std::array<bool, kBoardCells>;

// The printed form of a cell.
const std::string& Marker(Cell cell);
// What a position reads while aimed at this turn: "！" (U+FF01), never a
// cell of a board.
inline constexpr char kAimedMarker[] = "\xEF\xBC\x81";

// The number of intact middles of a board.
inline int CountMiddles(const Board& board) {
  int n = 0;
  for (const Cell cell : board) n += cell == Cell::Middle ? 1 : 0;
  return n;
}

// True for a cell that may still be aimed at: water or a ship part.
inline bool IsAimable(Cell cell) {
  return cell == Cell::Water || cell == Cell::Bow || cell == Cell::Middle ||
         cell == Cell::Stern;
}

// True for a part of a ship, hit or not yet.
inline bool IsShipPart(Cell cell) {
  return cell == Cell::Bow || cell == Cell::Middle || cell == Cell::Stern;
}

// What a position reads, printed: "！" while aimed at, else its marker.
std::string Reading(const Board& board, const Aimed& aimed, int position);

// Whether a bomb may still be placed at `position` of a board: neither hit
// nor missed, and not aimed at yet this turn.
inline bool CanAim(const Board& board, const Aimed& aimed, int position) {
  return position >= 0 && position < kBoardCells && !aimed[position] &&
         IsAimable(board[position]);
}

}  // namespace pmk
