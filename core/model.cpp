#include "core/model.h"

namespace pmk {

const std::string& Marker(Cell cell) {
  static const std::string kMarkers[kCellKinds] = {
      "",              // water
      "\xEF\xBC\x9C",  // ＜
      "\xE2\x97\x8B",  // ○
      "\xEF\xBC\x9E",  // ＞
      "\xC3\x97",      // ×
      "\xEF\xBC\x8D",  // －
  };
  return kMarkers[static_cast<int>(cell)];
}

std::string Reading(const Board& board, const Aimed& aimed, int position) {
  return aimed[position] ? kAimedMarker : Marker(board[position]);
}

}  // namespace pmk
