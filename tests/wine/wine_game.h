// The Windows build of the game, pmk.exe, under Wine on the test's own Xvfb
// server. Wine turns every top-level window into an X window and a window
// region into its SHAPE region, so the same checks as for the Qt build read
// the game off the X server: places, outlines, pixels, and XTest clicks.
//
// A ready Wine prefix is made once per run (scripts/wine-test prefix, the
// CTest fixture wine_prefix) and copied into each test's folder, so that
// every test has a Wine server of its own and tests may run in parallel.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/game_view.h"

namespace e2e::wine {

// The pmk.exe built for these tests, or the one named by the environment
// variable PMK_WINE_EXE.
std::string WindowsBinary();
// The prefix made for this run, or the one named by PMK_WINE_PREFIX.
std::string TemplatePrefix();

class WineGameTest : public game::GameTest {
 protected:
  void SetUp() override;
  // The system DPI of the test's prefix (Wine's LogPixels); a test of a
  // high-density screen sets it in its constructor.
  int dpi_ = 96;
  // Whether Wine and the game run as a user who is not root, with a prefix
  // and a home of that user's own: the test's own user when it is not
  // root, else "nobody" (through setpriv). Set in the constructor.
  bool asPlayer_ = false;
  void TearDown() override;

  // Copies pmk.exe into the test's folder, or into a folder of that name
  // inside it, and starts it there under Wine. The game keeps PMK.ini
  // beside it, unless `readOnly` takes the folder's write permission away
  // (which keeps root, but not the player of asPlayer_, writing there).
  void StartGame(const std::string& subfolder = "", bool readOnly = false);
  // The text of PMK.ini beside pmk.exe, "" when there is none.
  std::string Ini() const;
  // The Unix path of the game's roaming AppData folder in the test's
  // prefix ("drive_c/users/<user>/AppData/Roaming").
  std::string RoamingAppData() const;
  // Runs a Windows program under the game's Wine server, on the test's
  // display, to its end; whether it exited with status 0. Its standard
  // output goes to `output` where one is given.
  bool RunWine(const std::vector<std::string>& args,
               std::string* output = nullptr);
  // Starts a Windows program under the game's Wine server, on the test's
  // display, beside the game; its output goes to the folder's files
  // "<name>.out" and "<name>.err". It ends with the Wine server.
  std::unique_ptr<Process> StartWine(const std::vector<std::string>& args,
                                     const std::string& name);
  // Variables the next StartGame sets (a value) or removes (nullopt) on
  // top of Wine's own.
  std::map<std::string, std::optional<std::string>> gameEnv_;

 private:
  std::map<std::string, std::optional<std::string>> wine_;  // environment
  std::vector<std::string> as_;  // what runs a Wine command as the player
  // A Wine command (wine, wineserver) as the player.
  std::vector<std::string> AsPlayer(std::vector<std::string> argv) const;
  std::string exeFolder_;
};

}  // namespace e2e::wine
