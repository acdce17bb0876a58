// The soak: a thousand seeded games on the headless backend, played by a
// player who mostly plays sensibly and also presses and clicks anywhere, at
// any moment (inside animations, timed messages and the building of the
// boards), opens the popup menu, leaves games by "終了" and opens the
// version window. After every pass of the main loop every invariant of the
// game is checked; every lost game's score is checked in PMK.ini and in the
// menu against the ranking rules; at the end Main's own way out must leave
// nothing behind.
//
// PMK_SOAK_SEED and PMK_SOAK_GAMES in the environment change the seed and
// the number of games; a failure names the seed, the game and the pass, and
// the same seed plays the same run again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "scores/scores.h"
#include "shell/shell.h"
#include "tests/soak/invariants.h"
#include "tests/soak/player.h"
#include "tests/soak/score_table.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kGames = 1000;
// Generous caps: a game takes about eighty passes, a long one a few
// hundred; between games the start button is pressed within a few.
constexpr int kPassesPerGame = 100000;
constexpr int kPassesBetweenGames = 2000;
// Pictures the game makes once and keeps to its end: 13 sprites, 4
// balloon ends, the start button, the counter panel, the icon and the hand
// cursor's picture (a run uses 18 of them: no sprite 5, two balloon ends).
constexpr int kPicturesMadeOnce = 21;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10)
                                          : fallback;
}

// A distinct recording time for each game, so the file shows which game's
// entry sits in which slot.
platform::LocalTime GameTime(int game) {
  return {2004,           7,        1 + game / 86400 % 28, game / 3600 % 24,
          game / 60 % 60, game % 60};
}
std::string Stamp(const platform::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

struct Tally {
  int games = 0;       // games begun: a first stage built from the start button
  int ended = 0;       // games back at the start button
  int lost = 0;        // games that ended with the player's fleet destroyed
  int leftByQuit = 0;  // games that ended through "終了"
  int turns = 0;       // bomb resolutions
  int stagesWon = 0;
  long passes = 0;  // main loop passes
  int bestStage = 1;
  int bestScore = 0;
  int shifts = 0;  // scores entered above a stored one
};

class SoakTest : public pmktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    seed = FromEnvironment("PMK_SOAK_SEED", 20040709);
    games_ = static_cast<int>(FromEnvironment("PMK_SOAK_GAMES", kGames));
  }

  // The file and the menu after a lost game, against the table.
  std::vector<std::string> CheckTable() const {
    std::vector<std::string> lines;
    for (int i = 1; i <= 5; ++i) {
      const std::string key = "HISCORE" + std::to_string(i);
      const std::string stored = pmk::ReadIni("Data", key);
      if (stored != table_.Slot(i)) {
        lines.push_back(key + " is \"" + stored + "\", expected \"" +
                        table_.Slot(i) + "\"");
      }
    }
    CheckMenuCaptions(lines);
    return lines;
  }
  void CheckMenuCaptions(std::vector<std::string>& lines) const {
    for (int i = 1; i <= 5; ++i) {
      const std::string shown = pmk::frmMenu::Instance().HiscoreCaption(i - 1);
      if (shown != table_.Caption(i)) {
        lines.push_back("menu item " + std::to_string(i) + " reads \"" + shown +
                        "\", expected \"" + table_.Caption(i) + "\"");
      }
    }
  }

  int games_ = kGames;
  soak::ScoreTable table_;
};

TEST_F(SoakTest, SeededGamesWithRandomInputKeepEveryInvariant) {
  pmktest::TestSession().StartUp();
  platform::SetRandomSeed(seed);
  soak::Player player(seed * 7919 + 1);

  std::vector<std::string> hookProblems;
  std::vector<std::string> boxes;
  headless::OnMessageBox(
      [&](const std::string& text, const std::string& title) {
        boxes.push_back(text);
        if (title != "PMK")
          hookProblems.push_back("message box titled " + title);
      });
  headless::OnMenu([&](const headless::MenuInfo& menu) {
    const std::vector<std::string> top = {"ハイスコア", "-", "バージョン情報",
                                          "-", "終了"};
    if (menu.captions != top) hookProblems.push_back("menu items differ");
    CheckMenuCaptions(hookProblems);
    return player.ChooseFromMenu(menu);
  });
  headless::OnModal([&](platform::HWND window) {
    const headless::WindowInfo info = headless::Info(window);
    if (info.name != "frm_Version" || !info.visible) {
      hookProblems.push_back("modal window " + info.name);
    }
    player.CloseVersionWindow(window);
  });

  Tally tally;
  bool inGame = false;
  bool lost = false;
  int gamePasses = 0;
  int idlePasses = 0;
  std::string failure;
  // One pass of the main loop with its input before and its checks after;
  // false when something broke.
  const auto pass = [&](bool act) {
    if (act) player.Act();
    const soak::PassStart before = soak::Snapshot();
    boxes.clear();
    pmktest::TestSession().LoopIteration();
    ++tally.passes;
    headless::ClearLog();  // nothing reads it; a run would fill gigabytes

    std::vector<std::string> problems = soak::CheckAfterPass(before);
    problems.insert(problems.end(), hookProblems.begin(), hookProblems.end());
    hookProblems.clear();
    if (soak::Resolved(before)) {
      ++tally.turns;
      if (pmktest::TestGame().GameState == "game") ++tally.stagesWon;
      tally.bestStage = std::max(tally.bestStage, pmktest::TestGame().Stage);
      if (pmktest::TestGame().GameState == "game-over") {
        lost = true;
        const int score = before.score + before.hits;
        tally.bestScore = std::max(tally.bestScore, score);
        const int filled = table_.Size();
        const int rank = table_.Record(score, Stamp(platform::GetLocalTime()));
        if (rank != 0 && rank <= filled) ++tally.shifts;
        const std::vector<std::string> expected =
            rank == 0
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      "ハイスコアがでました！\r\nあなたは、" +
                      std::to_string(rank) + "位にランキングされました。\r\n"};
        if (boxes != expected) {
          problems.push_back("score " + std::to_string(score) + " took rank " +
                             std::to_string(rank) + " but " +
                             std::to_string(boxes.size()) +
                             " message boxes came up");
        }
        for (const std::string& line : CheckTable()) problems.push_back(line);
      }
    } else if (!boxes.empty()) {
      problems.push_back("a message box without a lost game");
    }

    if (pmktest::TestGame().GameState == "SET3" && before.state != "SET3" &&
        !inGame) {
      inGame = true;
      lost = false;
      gamePasses = 0;
      ++tally.games;
      headless::SetLocalTime(GameTime(tally.games));
    }
    if (inGame && pmktest::TestGame().GameState == "start-dlg") {
      inGame = false;
      idlePasses = 0;
      ++tally.ended;
      if (!lost) ++tally.leftByQuit;
      tally.lost += lost;
      // Between games only the menu's owner is left, without a region,
      // with its menu and submenu; the pictures made once and the hand
      // cursor are all the game keeps.
      const headless::Counts alive = headless::Alive();
      if (alive.windows != 1 || alive.regions != 0 ||
          alive.pictures > kPicturesMadeOnce || alive.cursors > 1 ||
          alive.menus != 2) {
        problems.push_back("between games: " + std::to_string(alive.windows) +
                           " windows, " + std::to_string(alive.regions) +
                           " regions, " + std::to_string(alive.pictures) +
                           " pictures, " + std::to_string(alive.cursors) +
                           " cursors, " + std::to_string(alive.menus) +
                           " menus");
      }
    }
    if (inGame && ++gamePasses > kPassesPerGame) {
      problems.push_back("the game never ended");
    }
    if (!inGame && ++idlePasses > kPassesBetweenGames) {
      problems.push_back("no game began");
    }
    if (problems.empty()) return true;
    failure = "seed " + std::to_string(seed) + ", game " +
              std::to_string(tally.games) + ", pass " +
              std::to_string(tally.passes) + " (" + before.state + " -> " +
              pmktest::TestGame().GameState.str() + "):";
    for (const std::string& line : problems) failure += "\n  " + line;
    return false;
  };

  while (tally.ended < games_ && pass(true)) {
  }

  const soak::PlayerTally& input = player.Tally();
  std::printf(
      "soak: seed %llu: %d games (%d lost, %d left by 終了), %d turns, %d "
      "stages won, %d 終了 chosen (%d during a resolution), %d version "
      "windows, %d menus, %d noise inputs (%d landed while boards were "
      "built, %d during resolutions), %ld loop passes; best stage %d, best "
      "score %d\n",
      static_cast<unsigned long long>(seed), tally.games, tally.lost,
      tally.leftByQuit, tally.turns, tally.stagesWon, input.quits,
      input.quitsInResolution, input.versionWindows, input.menus, input.noise,
      input.landedInBuild, input.landedInResolution, tally.passes,
      tally.bestStage, tally.bestScore);
  std::fflush(stdout);
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(tally.ended, games_);
  EXPECT_EQ(tally.lost + tally.leftByQuit, tally.ended);
  // The run must have reached what it is for: both ways out of a game, the
  // version window, won stages and a full table that shifted.
  EXPECT_GT(tally.lost, 0);
  EXPECT_GT(tally.leftByQuit, 0);
  EXPECT_GT(input.versionWindows, 0);
  EXPECT_GT(tally.stagesWon, 0);
  EXPECT_GT(input.landedInBuild, 0);
  EXPECT_GT(input.landedInResolution, 0);
  if (tally.lost >= 5) {
    EXPECT_EQ(table_.Size(), 5);
    EXPECT_GT(tally.shifts, 0);
  }

  // Let the queued noise run out harmlessly, at the start button, still
  // checking every pass.
  player.Quiet();
  while (!(pmktest::TestGame().GameState == "start-dlg" &&
           pmk::frmStart::Exists() && headless::PendingInput() == 0) &&
         pass(false)) {
  }
  ASSERT_TRUE(failure.empty()) << failure;

  // Main's own way out: the close mark, then its teardown. Should the click
  // not end the loop, a late action does, rather than the run hanging.
  pmktest::ClickCloseMark();
  bool closedByGuard = false;
  headless::At(headless::Now() + 600000, [&closedByGuard] {
    closedByGuard = true;
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::End);
  });
  pmk::Main(pmktest::TestSession());
  EXPECT_EQ(pmktest::TestGame().GameState, "end");
  EXPECT_FALSE(closedByGuard) << "the close mark did not end the program";
  const headless::Counts alive = headless::Alive();
  EXPECT_EQ(alive.windows, 0);
  EXPECT_EQ(alive.regions, 0);
  EXPECT_EQ(alive.pictures, 0);
  EXPECT_EQ(alive.cursors, 0);
  EXPECT_EQ(alive.menus, 0);
}

}  // namespace
