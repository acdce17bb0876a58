// The high-score file, PMK.ini in the executable's folder, shared by the
// store (scores.cpp) and the menu captions (captions.cpp):
//
//   [Data]
//   HISCORE1=2004/07/09 21:03:45,120
//   HISCORE2=2004/07/08 19:55:02,96
//   ...
//   HISCORE5=...
//
// One section, "Data", and one key per slot, "HISCORE1" (the best) to
// "HISCORE5". A value (an entry) is the local date and time it was recorded
// as "yyyy/mm/dd hh:mm:ss" (19 characters, 24-hour clock), a ",", and the
// score in plain decimal, with nothing between them. A missing key or a
// blank value is an empty slot; a missing file or section is five of them.
// Hand-edited values are read leniently: the date text is what stands
// before the first ",", the score text what stands after the last one, and
// a value without any "," is both.
#pragma once

#include <string>
#include <string_view>

namespace pmk::scores_detail {

inline constexpr const char* kSection = "Data";
inline constexpr int kSlots = 5;

inline std::string SlotKey(int slot) {
  return "HISCORE" + std::to_string(slot);
}

inline std::string_view DateText(std::string_view entry) {
  return entry.substr(0, entry.find(','));
}

inline std::string_view ScoreText(std::string_view entry) {
  const std::size_t comma = entry.rfind(',');
  return comma == std::string_view::npos ? entry : entry.substr(comma + 1);
}

}  // namespace pmk::scores_detail
