// Where the high-score file lives on POSIX systems: the folder the installed
// game's launcher names in PMK_SCORE_DIR (the installed executable's folder
// is shared and not the player's to write), else the executable's folder.
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

// One separator between folder and name; a folder that already ends in one
// (the root) gets no second. An unknown (empty) folder leaves the bare name,
// relative to the current folder, rather than one in the root.
ScoreFileRec ScoreFile(const std::string& fileName) {
  const char* scoreDir = std::getenv("PMK_SCORE_DIR");
  std::string path = scoreDir != nullptr && *scoreDir != '\0'
                         ? std::string(scoreDir)
                         : ExeFolder();
  if (!path.empty() && path.back() != '/') path += '/';
  return {path + fileName, false};
}

}  // namespace platform
