// The high-score file (PMK.ini next to the executable) and the menu
// captions built from it.
#pragma once

#include <cstdint>
#include <string>

namespace pmk {

// The file's path: the executable's folder, one separator, "PMK.ini".
std::string IniPath();
// A key's value, trimmed; "" when the file, section or key is missing.
std::string ReadIni(const std::string& section, const std::string& key);
// Writes one key; the outcome is not checked.
void WriteIni(const std::string& section, const std::string& key,
              const std::string& value);
// Enters a finished game's score into the top five; returns the rank taken
// (1-5) or 0. Always ends by refreshing the menu.
std::int16_t RecordScore(std::int32_t score);
// Rebuilds the five captions of the popup menu's high-score submenu.
void RefreshHighScoreMenu();

}  // namespace pmk
