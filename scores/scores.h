// The high-score file (PMK.ini next to the executable, or in the player's
// data folder for an installed game or one in a folder it may not write) and
// the menu captions built from it.
#pragma once

#include <cstdint>
#include <string>

namespace pmk {

// The file's path: PMK.ini in the folder the platform keeps it in (the
// executable's, PMK_SCORE_DIR which the installed game's launcher sets on
// Linux, or the player's AppData folder on Windows when the executable's
// takes no file).
std::string IniPath();
// A key's value, trimmed; "" when the file, section or key is missing.
std::string ReadIni(const std::string& section, const std::string& key);
// Writes one key; whether the platform reports the write as done.
bool WriteIni(const std::string& section, const std::string& key,
              const std::string& value);
// Enters a finished game's score into the top five; returns the rank taken
// (1-5) or 0. The new table replaces the file in one step, so the file
// holds either the table before the call or the one after it, even when
// the process dies on the way. With `saved`, also says whether the file
// now holds the new entry in that slot: the replacement went through and
// the slot reads back as written (true when the score took no rank, as
// nothing was to be kept). Always ends by refreshing the menu.
std::int16_t RecordScore(std::int32_t score, bool* saved = nullptr);
// The line the high-score message box adds below the rank when the score
// could not be kept in the file at `path`, CR LF included.
std::string ScoreNotSavedLine(const std::string& path);
// The line the high-score message box adds below the rank when the score
// was kept away from the executable's folder, telling where, CR LF
// included; "" when it is kept there.
std::string ScoreSavedAwayLine();
// Rebuilds the five captions of the popup menu's high-score submenu.
void RefreshHighScoreMenu();

}  // namespace pmk
