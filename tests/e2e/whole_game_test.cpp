// A whole game played as a player plays it: real clicks on the real game,
// every cell read off the screen, from the start button through every
// stage to the lost game's high-score message box, the score in PMK.ini
// beside the executable, and the close mark.
//
// PMK_E2E_LAUNCHER=<launcher> runs an installed game through its launcher
// instead of a copy; PMK_E2E_GAME_DIR=<folder> then names the folder where
// its PMK.ini must land, the player's data folder (the install and package
// tests do so).
#include <ctime>
#include <filesystem>
#include <iostream>
#include <regex>

#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

std::string LocalDate(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
  return buf;
}

// Seconds since the epoch of "yyyy/mm/dd hh:mm:ss" in local time, or -1.
std::time_t ParseLocal(const std::string& stamp) {
  std::tm tm{};
  if (std::sscanf(stamp.c_str(), "%4d/%2d/%2d %2d:%2d:%2d", &tm.tm_year,
                  &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6) {
    return -1;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

using WholeGameTest = PlayTest;

TEST_F(WholeGameTest, PlaysToTheLostGameAndRecordsTheScoreBesideTheGame) {
  GameLaunch launch;
  std::string gameDir = folder_.path();
  const char* launcher = std::getenv("PMK_E2E_LAUNCHER");
  if (launcher && *launcher) {
    const char* dir = std::getenv("PMK_E2E_GAME_DIR");
    ASSERT_TRUE(dir && *dir) << "PMK_E2E_LAUNCHER needs PMK_E2E_GAME_DIR, "
                                "the folder of the installed game's PMK.ini";
    launch.binary = launcher;
    launch.copy = false;
    gameDir = dir;
    std::cout << "running the installed game through " << launcher << "\n";
  }
  const std::string ini = gameDir + "/PMK.ini";
  ASSERT_FALSE(std::filesystem::exists(ini))
      << ini << " exists already; the test needs a game without scores";

  SeedPlayer();
  const std::time_t before = std::time(nullptr);
  ASSERT_NO_FATAL_FAILURE(StartGame(launch));
  GameRecord record;
  PlayWholeGame(&record);
  std::cout << "game of " << record.stages << " stage(s): " << record.turns
            << " turns, " << record.hits << " hits (the score), "
            << record.playerBombs << " bombs of the player, "
            << record.computerBombs << " of the computer, in "
            << record.Seconds() << " s\n";
  RecordProperty("turns", record.turns);
  RecordProperty("hits", record.hits);
  RecordProperty("seconds", static_cast<int>(record.Seconds()));
  ASSERT_FALSE(HasFailure());
  const std::time_t after = std::time(nullptr);

  // A fresh file with the one entry: the time of recording, local, and the
  // score, every line ended with CR LF.
  const std::string text = ReadFile(ini);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      text, m,
      std::regex("\\[Data\\]\r\nHISCORE1=(\\d{4}/\\d\\d/\\d\\d "
                 "\\d\\d:\\d\\d:\\d\\d),(\\d+)\r\n")))
      << ini << " holds:\n"
      << text;
  const std::string stamp = m[1];
  EXPECT_EQ(m[2], std::to_string(record.hits)) << text;
  const std::string date = stamp.substr(0, 10);
  EXPECT_TRUE(date == LocalDate(before) || date == LocalDate(after))
      << "recorded on " << date << ", the game ran from " << LocalDate(before)
      << " to " << LocalDate(after);
  const std::time_t at = ParseLocal(stamp);
  EXPECT_GE(at, before - 1) << stamp;
  EXPECT_LE(at, after + 1) << stamp;

  // The game goes on after it and ends on the close mark.
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  server().Click(button->x + 66, button->y + 10);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs after a click on the close mark";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

// The same game on a screen of 192 dots per inch: the game runs at scale
// 2, and the player reads every cell, the balloon and the counter at twice
// their size.
class WholeGameAt2xTest : public PlayTest {
 protected:
  WholeGameAt2xTest() {
    screenWidth_ = 2048;
    screenHeight_ = 1536;
  }
};

TEST_F(WholeGameAt2xTest, PlaysToTheLostGameAndRecordsTheScore) {
  SetView(2, 1536);
  server().SetResources("Xft.dpi:\t192\n");
  SeedPlayer();
  ASSERT_NO_FATAL_FAILURE(StartGame());
  GameRecord record;
  PlayWholeGame(&record);
  std::cout << "game at 2x of " << record.stages
            << " stage(s): " << record.turns << " turns, " << record.hits
            << " hits, in " << record.Seconds() << " s\n";
  ASSERT_FALSE(HasFailure());
  const std::string text = ReadFile(folder_.File("PMK.ini"));
  EXPECT_NE(text.find("," + std::to_string(record.hits) + "\r\n"),
            std::string::npos)
      << text;
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button);
  server().Click(button->x + 66 * 2, button->y + 10 * 2);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs after a click on the close mark";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

}  // namespace
}  // namespace e2e::game
