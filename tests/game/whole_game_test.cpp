// Whole games on the headless backend, seeded: from a press on the start
// button through every stage to the return of the start button, with the
// score in PMK.ini, played by scripted clicks the way a player makes them.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

// A player who puts the three ships at the left ends of the top rows and
// sweeps the computer's board from its first cell on; one who `knowsFleet`
// aims at the hidden middles first, and so wins stage after stage until the
// computer's growing fleet outguns three ships.
void QueuePlayersClick(bool knowsFleet = false) {
  const std::string& state = pmktest::TestGame().GameState.str();
  if (state.size() != 4) return;
  const int count = state.back() - '0';
  if (state.rfind("SET", 0) == 0 && count >= 1 && count <= 3) {
    ClickCell(Side::Player, 10 * (3 - count));
  } else if (state.rfind("BOM", 0) == 0 && count >= 1) {
    if (knowsFleet) {
      for (int p = 0; p < 50; ++p) {
        if (pmktest::TestGame().EnemyBoard[p] == pmk::Cell::Middle &&
            pmk::CanAim(pmktest::TestGame().EnemyBoard,
                        pmktest::TestGame().EnemyAimed, p)) {
          ClickCell(Side::Enemy, p);
          return;
        }
      }
    }
    for (int p = 0; p < 50; ++p) {
      if (pmk::CanAim(pmktest::TestGame().EnemyBoard,
                      pmktest::TestGame().EnemyAimed, p)) {
        ClickCell(Side::Enemy, p);
        return;
      }
    }
  }
}

// Notes every balloon text as it comes up, sampling the screen every 100 ms
// of the virtual clock (the shortest message stands for 2 s).
class BalloonWatcher {
 public:
  BalloonWatcher() : alive_(std::make_shared<bool>(true)) { Schedule(); }
  ~BalloonWatcher() { *alive_ = false; }
  const std::vector<std::string>& Texts() const { return texts_; }
  int CountOf(const std::string& text) const {
    return static_cast<int>(std::count(texts_.begin(), texts_.end(), text));
  }
  std::string LastStartingWith(const std::string& prefix) const {
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it) {
      if (it->rfind(prefix, 0) == 0) return *it;
    }
    return "";
  }

 private:
  void Schedule() {
    std::shared_ptr<bool> alive = alive_;
    headless::At(headless::Now() + 100, [this, alive] {
      if (!*alive) return;
      const std::string text = BalloonText();
      if (text != last_ && !text.empty()) texts_.push_back(text);
      last_ = text;
      Schedule();
    });
  }
  std::shared_ptr<bool> alive_;
  std::vector<std::string> texts_;
  std::string last_;
};

class WholeGameTest : public GameFixture {
 protected:
  // Plays one game from the start button; returns the score it ended with.
  int PlayOneGame(const BalloonWatcher& watcher, bool knowsFleet) {
    EXPECT_TRUE(RunUntil([] { return pmk::frmStart::Exists(); }, 5));
    PressStartButton();
    EXPECT_TRUE(
        RunUntil([] { return pmktest::TestGame().GameState == "SET3"; }, 5));
    const bool ended = RunUntil(
        [knowsFleet] {
          if (pmktest::TestGame().GameState == "start-dlg") return true;
          QueuePlayersClick(knowsFleet);
          return false;
        },
        200000);
    EXPECT_TRUE(ended) << "stuck in " << pmktest::TestGame().GameState;
    const std::string lost = watcher.LastStartingWith("味方全滅 score=");
    EXPECT_FALSE(lost.empty());
    return std::stoi(lost.substr(std::string("味方全滅 score=").size()));
  }
  std::string Slot(int i) {
    const std::string ini = ReadIniFile();
    const std::string key = "HISCORE" + std::to_string(i) + "=";
    const auto at = ini.find(key);
    if (at == std::string::npos) return "";
    const auto end = ini.find_first_of("\r\n", at);
    return ini.substr(at + key.size(), end - at - key.size());
  }
};

TEST_F(WholeGameTest, SeededGamesRecordTheirScoresInRankOrder) {
  pmktest::TestSession().StartUp();
  platform::SetRandomSeed(2024);
  std::vector<std::string> boxes;
  headless::OnMessageBox([&](const std::string& text, const std::string&) {
    boxes.push_back(text);
  });
  BalloonWatcher watcher;
  std::vector<int> table;  // the scores so far, best first, ties by age
  for (int game = 1; game <= 4; ++game) {
    const int wonBefore = watcher.CountOf("敵全滅");
    const int shipsBefore = watcher.CountOf("船を3隻セットしてください");
    const std::size_t boxesBefore = boxes.size();

    const bool knowsFleet = game % 2 == 0;
    const int score = PlayOneGame(watcher, knowsFleet);

    // Every won stage began again with the ship instruction.
    const int won = watcher.CountOf("敵全滅") - wonBefore;
    EXPECT_EQ(watcher.CountOf("船を3隻セットしてください") - shipsBefore,
              won + 1);
    EXPECT_GE(score, 6 * won);  // each won stage sank at least six middles
    if (knowsFleet) {
      EXPECT_GE(won, 3);
    }

    // The rank and the table in the file.
    const auto at = std::upper_bound(table.begin(), table.end(), score,
                                     std::greater<int>());
    const int rank = static_cast<int>(at - table.begin()) + 1;
    table.insert(at, score);
    ASSERT_EQ(boxes.size(), boxesBefore + 1) << "game " << game;
    EXPECT_EQ(boxes.back(), "ハイスコアがでました！\r\nあなたは、" +
                                std::to_string(rank) +
                                "位にランキングされました。\r\n");
    for (int i = 1; i <= static_cast<int>(table.size()); ++i) {
      EXPECT_EQ(Slot(i), "2004/07/09 21:03:45," + std::to_string(table[i - 1]))
          << "game " << game << " slot " << i;
    }

    // Back at the start button with nothing of the game left over.
    EXPECT_EQ(pmktest::TestGame().GameState, "start-dlg");
    EXPECT_EQ(pmktest::TestGame().Score, 0);
    EXPECT_EQ(pmktest::TestGame().Stage, 1);
    EXPECT_TRUE(pmk::PlayerCells.Empty());
    EXPECT_FALSE(pmk::frmCtrl::Exists());
    EXPECT_FALSE(pmk::BalloonUp());
    EXPECT_EQ(headless::FindWindow("sfrmR"), nullptr);
  }
  // The menu lists the best score first.
  EXPECT_NE(pmk::frmMenu::Instance().HiscoreCaption(0).find(
                std::to_string(table.front())),
            std::string::npos);
}

TEST_F(WholeGameTest, MainPlaysAGameFromTheStartButtonToTheCloseMark) {
  // The player acts from inside the event pump, every 100 ms, as a person
  // at the screen would; the program runs on its own until "end".
  struct Player {
    bool started = false;
    bool finished = false;
    int steps = 0;
  };
  auto player = std::make_shared<Player>();
  std::function<void()> act = [player, &act] {
    if (++player->steps > 200000) {
      pmktest::TestGame().GameState =
          pmk::State(pmk::Phase::End);  // give up rather than hang
      return;
    }
    if (pmktest::TestGame().GameState == "start-dlg" &&
        pmk::frmStart::Exists()) {
      if (!player->started) {
        player->started = true;
        PressStartButton();
      } else if (pmk::PlayerCells.Empty()) {
        player->finished = true;
        ClickCloseMark();
        return;
      }
    } else {
      QueuePlayersClick();
    }
    headless::At(headless::Now() + 100, act);
  };
  headless::At(headless::Now() + 100, act);
  int boxes = 0;
  headless::OnMessageBox(
      [&](const std::string&, const std::string&) { ++boxes; });

  pmk::Main(pmktest::TestSession());

  EXPECT_TRUE(player->finished);
  EXPECT_LT(player->steps, 200000);
  EXPECT_EQ(pmktest::TestGame().GameState, "end");
  EXPECT_EQ(boxes, 1);  // the first score of an empty table
  EXPECT_EQ(Slot(1).rfind("2004/07/09 21:03:45,", 0), 0u) << Slot(1);
  EXPECT_EQ(headless::Alive().windows, 0);
  EXPECT_EQ(headless::Alive().pictures, 0);
}

}  // namespace
}  // namespace pmktest

namespace pmktest {
namespace {

// A game in English (the build tree's catalogs, LANGUAGE=en): every balloon
// text, the high-score box and the menu's captions come from the English
// catalog, and the high-score file is the same as in Japanese.
class EnglishGameTest : public WholeGameTest {
 protected:
  void SetUp() override {
    WholeGameTest::SetUp();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(
          name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("LANGUAGE", "en", 1);
    setenv("LANG", "C.UTF-8", 1);
    headless::UseCatalogs(PMK_TEST_LOCALEDIR);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    WholeGameTest::TearDown();
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EnglishGameTest, EveryTextOfAGameIsEnglish) {
  pmktest::TestSession().StartUp();
  platform::SetRandomSeed(2024);
  std::vector<std::string> boxes, titles;
  headless::OnMessageBox(
      [&](const std::string& text, const std::string& title) {
        boxes.push_back(text);
        titles.push_back(title);
      });
  BalloonWatcher watcher;
  EXPECT_TRUE(RunUntil([] { return pmk::frmStart::Exists(); }, 5));
  PressStartButton();
  EXPECT_TRUE(
      RunUntil([] { return pmktest::TestGame().GameState == "SET3"; }, 5));
  const bool ended = RunUntil(
      [] {
        if (pmktest::TestGame().GameState == "start-dlg") return true;
        QueuePlayersClick(true);
        return false;
      },
      200000);
  ASSERT_TRUE(ended) << "stuck in " << pmktest::TestGame().GameState;

  const std::vector<std::string>& texts = watcher.Texts();
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0], "Place 3 ships");
  EXPECT_EQ(texts[1], "Place 2 more ships");
  EXPECT_EQ(texts[2], "Place 1 more ship");
  EXPECT_EQ(texts[3], "Aim 6 bombs");
  EXPECT_EQ(texts[4], "Aim 5 more bombs");
  EXPECT_GE(watcher.CountOf("Aim 1 more bomb"), 1);
  EXPECT_GE(watcher.CountOf("Enemy fleet destroyed"), 1);
  const std::string lost =
      watcher.LastStartingWith("Your fleet is destroyed score=");
  ASSERT_FALSE(lost.empty());
  const std::string score =
      lost.substr(std::string("Your fleet is destroyed score=").size());
  // Nothing Japanese came up: every text is one of the English ones.
  for (const std::string& text : texts) {
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
      return (c & 0x80) == 0;
    })) << text;
  }

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A new high score!\r\nYou are ranked number 1.\r\n");
  EXPECT_EQ(titles[0], "PMK");
  // The file as in any language; the menu in English.
  EXPECT_EQ(Slot(1), "2004/07/09 21:03:45," + score);
  EXPECT_EQ(pmk::frmMenu::Instance().HiscoreCaption(0),
            "1st: 2004-07-09 21:03:45  Score: " + score);
  EXPECT_EQ(pmk::frmMenu::Instance().HiscoreCaption(1), "2nd: (none)");
}

}  // namespace
}  // namespace pmktest
