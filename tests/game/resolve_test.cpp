// Bomb resolution: the order of the bombs, the frames of every animation on
// the virtual clock, the score, and the three outcomes of a turn.
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "balloon/balloon.h"
#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "shapes/shapes.h"
#include "shell/shell.h"
#include "tests/support/fixture.h"

namespace pmktest {
namespace {

class ResolveTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    pmk::BuildBoards(pmktest::TestSession());
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::Fire);
  }
  // A board entry, as placement writes it.
  static void Put(Side side, int position, pmk::Cell marker) {
    (side == Side::Player ? pmktest::TestGame().PlayerBoard
                          : pmktest::TestGame().EnemyBoard)[position] = marker;
  }
  // A ship of `middles` middles with its bow at `bow`.
  static void Ship(Side side, int bow, int middles) {
    Put(side, bow, pmk::Cell::Bow);
    for (int k = 1; k <= middles; ++k) Put(side, bow + k, pmk::Cell::Middle);
    Put(side, bow + middles + 1, pmk::Cell::Stern);
  }
  static void Bombs(const std::vector<int>& player,
                    const std::vector<int>& enemy) {
    for (int p : player) pmktest::TestGame().PlayerBombs.Add(p);
    for (int p : enemy) pmktest::TestGame().EnemyBombs.Add(p);
  }
  // Both fleets afloat with room to spare, so a turn goes on with "MAIN".
  static void TwoFleets() {
    Ship(Side::Player, 0, 2);
    Ship(Side::Player, 10, 2);
    Ship(Side::Enemy, 0, 2);
    Ship(Side::Enemy, 10, 2);
  }
  // Records the balloon's text and place and the counters at `tick`.
  void PeekAt(std::uint32_t tick) {
    headless::At(tick, [this] {
      seenText = BalloonText();
      seenCounters = PlayerCounter() + "/" + EnemyCounter();
      if (pmk::BalloonUp()) {
        const headless::WindowInfo left =
            headless::Info(pmk::frmL::Instance().hWnd);
        seenBalloonAt = {left.left, left.top};
      }
    });
  }
  // Where a new balloon's left piece stands on the player's board anchor:
  // at its left, raised by the new piece's 150 twips.
  static std::pair<int, int> OverPlayerBoard() {
    return {platform::TwipsToPixelsX(pmk::PlayerAnchorX()),
            platform::TwipsToPixelsY(pmk::AnchorY() - 150)};
  }
  std::string seenText;
  std::string seenCounters;
  std::pair<int, int> seenBalloonAt{-1, -1};
};

// One sprite change of one cell, reduced to what a test can list by hand: when, on which board's
// window, at which position, and which sprite.
struct Frame {
  std::uint32_t at;  // ticks after the start of the resolution
  std::string window;
  int tag;
  int sprite;
};

// Turns the logged picture changes into frames relative to `start`. A picture matching none of the
// names 0 to 12 gets sprite -1, which no expected list contains, so an unknown picture shows up as
// a mismatch.
std::vector<Frame> PictureFrames(std::uint32_t start) {
  std::vector<Frame> frames;
  for (const auto& entry : CellLog("picture")) {
    int sprite = -1;
    for (int k = 0; k <= 12; ++k) {
      if (entry.detail == SpriteName(k)) sprite = k;
    }
    frames.push_back({entry.tick - start, entry.window, entry.tag, sprite});
  }
  return frames;
}

// Needed by EXPECT_EQ on vectors of frames.
bool operator==(const Frame& a, const Frame& b) {
  return a.at == b.at && a.window == b.window && a.tag == b.tag &&
         a.sprite == b.sprite;
}
// Lets GoogleTest print a frame readably when a comparison fails, in place of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << "{" << f.at << " " << f.window << "(" << f.tag << ") Pic("
             << f.sprite << ")}";
}

TEST_F(ResolveTest, BombsAlternateUntilOneSideHasNoneLeft) {
  TwoFleets();
  Bombs({30, 31}, {40, 41, 42, 43, 44});
  headless::ClearLog();
  pmktest::TestSession().ResolveBombs();

  // The first frame of each bomb names its cell.
  std::vector<std::pair<std::string, int>> order;
  for (const auto& entry : CellLog("picture")) {
    if (entry.detail == SpriteName(11))
      order.emplace_back(entry.window, entry.tag);
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"sfrmR", 30}, {"sfrmL", 40}, {"sfrmR", 31}, {"sfrmL", 41},
      {"sfrmL", 42}, {"sfrmL", 43}, {"sfrmL", 44}};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(pmktest::TestGame().PlayerBombs.Empty());
  EXPECT_TRUE(pmktest::TestGame().EnemyBombs.Empty());
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
}

TEST_F(ResolveTest, AHitAndAMissFollowTheirFramesOnTheClock) {
  TwoFleets();
  Bombs({11}, {35});  // the player hits a middle, the computer misses
  headless::ClearLog();
  const std::uint32_t start = headless::Now();
  pmktest::TestSession().ResolveBombs();

  const std::vector<Frame> expected = {
      {0, "sfrmR", 11, 9},     {200, "sfrmR", 11, 10},
      {400, "sfrmR", 11, 9},   {600, "sfrmR", 11, 10},
      {800, "sfrmR", 11, 9},   {1000, "sfrmR", 11, 10},
      {1200, "sfrmR", 11, 1},  // the wreck
      {1500, "sfrmL", 35, 11}, {1700, "sfrmL", 35, 12},
      {1900, "sfrmL", 35, 2},  // calm water after the splash
  };
  EXPECT_EQ(PictureFrames(start), expected);
  EXPECT_EQ(headless::Now() - start, 2200u);
  EXPECT_EQ(pmktest::TestGame().Score, 1);
}

TEST_F(ResolveTest, EveryFrameAppliesItsShapeBeforeItsSprite) {
  TwoFleets();
  Bombs({11}, {35});
  headless::ClearLog();
  pmktest::TestSession().ResolveBombs();

  std::vector<std::string> kinds;
  for (const auto& entry : headless::Log()) {
    if (entry.what == "region" || entry.what == "picture") {
      kinds.push_back(entry.what);
    }
  }
  ASSERT_EQ(kinds.size(), 20u);  // ten frames
  for (std::size_t i = 0; i < kinds.size(); i += 2) {
    EXPECT_EQ(kinds[i], "region") << i;
    EXPECT_EQ(kinds[i + 1], "picture") << i;
  }
  // The last looks: the wreck's and the calm water's outlines.
  auto rectsOf = [](int entry) {
    std::vector<platform::Rect> rects;
    const auto& words = pmk::CellShapes[entry].words;
    for (std::uint32_t i = 0; i < pmk::CellShapes[entry].Count(); ++i) {
      rects.push_back({static_cast<int>(words[8 + 4 * i]),
                       static_cast<int>(words[9 + 4 * i]),
                       static_cast<int>(words[10 + 4 * i]),
                       static_cast<int>(words[11 + 4 * i])});
    }
    return rects;
  };
  EXPECT_EQ(headless::Info(Cell(Side::Enemy, 11)).region, rectsOf(1));
  EXPECT_EQ(headless::Info(Cell(Side::Player, 35)).region, rectsOf(2));
}

TEST_F(ResolveTest, MarkersAndCaptionsAreWrittenBeforeTheAnimation) {
  TwoFleets();
  Bombs({11}, {35});
  pmktest::TestGame().EnemyAimed[11] = true;
  pmktest::TestGame().PlayerAimed[35] = true;
  std::string during[4];
  headless::At(headless::Now() + 100, [&] {
    during[0] = pmk::Marker(pmktest::TestGame().EnemyBoard[11]);
    during[1] = Caption(Side::Enemy, 11);
  });
  headless::At(headless::Now() + 1600, [&] {
    during[2] = pmk::Marker(pmktest::TestGame().PlayerBoard[35]);
    during[3] = Caption(Side::Player, 35);
  });
  pmktest::TestSession().ResolveBombs();
  EXPECT_EQ(during[0], pmk::Marker(pmk::Cell::Hit));
  EXPECT_EQ(during[1], pmk::Marker(pmk::Cell::Hit));
  EXPECT_EQ(during[2], pmk::Marker(pmk::Cell::Miss));
  EXPECT_EQ(during[3], pmk::Marker(pmk::Cell::Miss));
  // Once fallen, a bomb leaves its position free of the turn's aim.
  EXPECT_FALSE(pmktest::TestGame().EnemyAimed[11]);
  EXPECT_FALSE(pmktest::TestGame().PlayerAimed[35]);
}

TEST_F(ResolveTest, ThreeMissesASideTakeSixTimesSevenHundredMilliseconds) {
  TwoFleets();
  Bombs({40, 41, 42}, {40, 41, 42});
  const std::uint32_t start = headless::Now();
  pmktest::TestSession().ResolveBombs();
  EXPECT_GE(headless::Now() - start, 4200u);
  EXPECT_EQ(headless::Now() - start, 4200u);  // the virtual clock is exact
  EXPECT_EQ(pmktest::TestGame().Score, 0);
}

TEST_F(ResolveTest, ABombOnAnEarlierHitOrMissOnlyPauses) {
  TwoFleets();
  Put(Side::Enemy, 20, pmk::Cell::Miss);
  Put(Side::Player, 1, pmk::Cell::Hit);
  Bombs({20}, {1});
  headless::ClearLog();
  const std::uint32_t start = headless::Now();
  pmktest::TestSession().ResolveBombs();
  EXPECT_TRUE(CellLog("picture").empty());
  EXPECT_EQ(headless::Now() - start, 600u);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[20], pmk::Cell::Miss);
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[1], pmk::Cell::Hit);
  EXPECT_EQ(pmktest::TestGame().Score, 0);
}

TEST_F(ResolveTest, BowsAndSternsScoreButLeaveTheCounters) {
  TwoFleets();
  pmktest::TestGame().Score = 3;
  Bombs({0, 3}, {});
  pmktest::TestSession().ResolveBombs();
  EXPECT_EQ(pmktest::TestGame().Score, 5);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[0], pmk::Cell::Hit);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[3], pmk::Cell::Hit);
  EXPECT_EQ(PlayerCounter(), "04");
  EXPECT_EQ(EnemyCounter(), "04");
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
}

TEST_F(ResolveTest, ComputerHitsDoNotScore) {
  TwoFleets();
  Bombs({}, {1, 2});
  pmktest::TestSession().ResolveBombs();
  EXPECT_EQ(pmktest::TestGame().Score, 0);
  EXPECT_EQ(PlayerCounter(), "02");
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
}

TEST_F(ResolveTest, AllMiddlesHitWinsTheStageWithTheBowsAfloat) {
  Ship(Side::Player, 0, 2);
  Ship(Side::Player, 10, 2);
  Ship(Side::Player, 20, 2);
  Ship(Side::Enemy, 10, 2);
  pmktest::TestGame().Score = 7;
  Bombs({11, 12}, {});
  const std::pair<int, int> overPlayerBoard = OverPlayerBoard();
  const std::uint32_t start = headless::Now();
  PeekAt(start + 3000 + 1000);  // in the middle of the message
  pmktest::TestSession().ResolveBombs();

  EXPECT_EQ(seenText, "敵全滅");
  EXPECT_EQ(seenBalloonAt, overPlayerBoard);
  EXPECT_EQ(seenCounters, "06/00");
  EXPECT_EQ(headless::Now() - start, 3000u + 2000u);
  EXPECT_EQ(pmktest::TestGame().GameState, "game");
  EXPECT_EQ(pmktest::TestGame().Stage, 2);
  EXPECT_EQ(pmktest::TestGame().Score, 9);
  EXPECT_TRUE(pmk::PlayerCells.Empty());
  EXPECT_TRUE(pmk::EnemyCells.Empty());
  EXPECT_FALSE(pmk::frmCtrl::Exists());
  EXPECT_FALSE(pmk::BalloonUp());
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[0], pmk::Cell::Water);
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[10], pmk::Cell::Water);

  // The next stage: fresh boards, the ship instruction, the score kept.
  pmktest::TestSession().LoopIteration();
  EXPECT_EQ(pmktest::TestGame().GameState, "SET3");
  EXPECT_EQ(pmk::PlayerCells.Count(), 50);
  EXPECT_EQ(BalloonText(), "船を3隻セットしてください");
  EXPECT_EQ(pmktest::TestGame().Score, 9);
  EXPECT_EQ(pmktest::TestGame().Stage, 2);
}

TEST_F(ResolveTest, BothFleetsSunkInOneTurnLosesTheGame) {
  Ship(Side::Player, 0, 1);
  Ship(Side::Enemy, 10, 1);
  pmktest::TestGame().Score = 11;
  pmktest::TestGame().Stage = 3;
  std::vector<std::string> boxes;
  headless::OnMessageBox([&](const std::string& text, const std::string&) {
    boxes.push_back(text);
  });
  Bombs({11}, {1});
  const std::pair<int, int> overPlayerBoard = OverPlayerBoard();
  const std::uint32_t start = headless::Now();
  PeekAt(start + 3000 + 1000);
  pmktest::TestSession().ResolveBombs();

  EXPECT_EQ(seenText, "味方全滅 score=12");
  EXPECT_EQ(seenBalloonAt, overPlayerBoard);
  EXPECT_EQ(seenCounters, "00/00");
  EXPECT_EQ(pmktest::TestGame().GameState, "game-over");
  EXPECT_EQ(pmktest::TestGame().Score, 0);
  EXPECT_EQ(pmktest::TestGame().Stage, 1);
  EXPECT_EQ(boxes.size(), 1u);  // the first score of an empty table
  EXPECT_NE(ReadIniFile().find(",12"), std::string::npos) << ReadIniFile();
  // The boards stay for the "game-over" action to take down.
  EXPECT_EQ(pmk::PlayerCells.Count(), 50);
}

TEST_F(ResolveTest, TheHighScoreMessageNamesTheRank) {
  WriteIniFile(
      "[Data]\r\n"
      "HISCORE1=2004/01/01 00:00:00,100\r\n"
      "HISCORE2=2004/01/02 00:00:00,50\r\n");
  Ship(Side::Player, 0, 1);
  Ship(Side::Enemy, 10, 2);
  pmktest::TestGame().Score = 12;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::uint32_t boxAt = 0;
  headless::OnMessageBox(
      [&](const std::string& text, const std::string& title) {
        boxes.emplace_back(text, title);
        boxAt = headless::Now();
      });
  Bombs({}, {1});
  const std::uint32_t start = headless::Now();
  pmktest::TestSession().ResolveBombs();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first,
            "ハイスコアがでました！\r\nあなたは、3位にランキングされました。"
            "\r\n");
  EXPECT_EQ(boxes[0].second, "PMK");
  EXPECT_EQ(boxAt - start, 1500u + 2000u);  // after the timed message
  EXPECT_NE(ReadIniFile().find("HISCORE3=2004/07/09 21:03:45,12"),
            std::string::npos)
      << ReadIniFile();
  EXPECT_EQ(pmktest::TestGame().GameState, "game-over");
}

// When the score cannot be kept, the box still names the rank, and says so
// on a line of its own with the file's path; when it is kept, never.
struct KeepCase {
  // Also the source of the test's name, so it must stay distinct among the cases once punctuation
  // and spaces have become underscores.
  const char* what;
  // Prepares the folder; returns the path that must stay unwritable for
  // the case to mean anything ("" when permissions play no part).
  std::string (*prepare)(const std::string& folder);
  // Whether the new score is expected in the file afterwards; false also calls for the extra line
  // in the box.
  bool saved;
  int rank;  // an empty table gives 1, the table of WriteTable 3
};

std::string WriteTable(const std::string& folder) {
  // The unnamed stream is closed at the end of this statement, so the table is complete on disk
  // before a case changes any permissions.
  std::ofstream(folder + "/PMK.ini", std::ios::binary)
      << "[Data]\r\nHISCORE1=2004/01/01 00:00:00,100\r\n"
         "HISCORE2=2004/01/02 00:00:00,50\r\n";
  return folder + "/PMK.ini";
}

const KeepCase kKeepCases[] = {
    {"kept",
     [](const std::string& folder) {
       WriteTable(folder);
       return std::string();
     },
     true, 3},
    {"read-only file",
     [](const std::string& folder) {
       const std::string file = WriteTable(folder);
       ::chmod(file.c_str(), 0444);
       return file;
     },
     false, 3},
    {"a folder in its place",
     [](const std::string& folder) {
       ::mkdir((folder + "/PMK.ini").c_str(), 0755);
       // No permission matters here: a folder cannot be opened as a file for writing by any user,
       // so no path needs probing. No table can be read from it either, hence rank 1.
       return std::string();
     },
     false, 1},
    {"read-only folder",
     [](const std::string& folder) {
       // Only the folder loses its write permission; the file keeps its own, and the score is
       // still expected not to be kept.
       WriteTable(folder);
       ::chmod(folder.c_str(), 0555);
       return folder;
     },
     false, 3},
};

// ResolveTest brings the boards and helpers, WithParamInterface the case through GetParam.
class KeepTest : public ResolveTest,
                 public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepTest, TheRankBoxSaysWhenTheScoreWasNotKept) {
  const KeepCase& c = GetParam();
  const std::string probe = c.prepare(Folder());
  Ship(Side::Player, 0, 1);
  Ship(Side::Enemy, 10, 2);
  pmktest::TestGame().Score = 12;
  Bombs({}, {1});
  std::string why;
  const auto play = [this] {
    std::string text;
    int boxes = 0;
    headless::OnMessageBox([&](const std::string& shown, const std::string&) {
      text = shown;
      ++boxes;
    });
    pmktest::TestSession().ResolveBombs();
    return boxes == 1 ? text : "boxes shown: " + std::to_string(boxes);
  };
  const std::optional<std::string> box =
      probe.empty() ? play() : AsOrdinaryUser(Folder(), probe, play, &why);
  ::chmod(Folder().c_str(), 0700);
  if (!box) GTEST_SKIP() << why;

  std::string expected = "ハイスコアがでました！\r\nあなたは、" +
                         std::to_string(c.rank) +
                         "位にランキングされました。\r\n";
  if (!c.saved)
    expected +=
        "ただし、スコアを保存できませんでした。（" + IniPath() + "）\r\n";
  EXPECT_EQ(*box, expected);
  const std::string kept = ReadIniFile();
  EXPECT_EQ(kept.find(",12\r\n") != std::string::npos, c.saved) << kept;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepTest, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& info) {
                           // GoogleTest does not accept spaces or hyphens in parameter names, so
                           // "read-only file" becomes "read_only_file". The cast matters because
                           // isalnum is undefined for negative char values.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name +=
                                 std::isalnum(static_cast<unsigned char>(*p))
                                     ? *p
                                     : '_';
                           return name;
                         });

TEST_F(ResolveTest, AScoreWithoutARankShowsNoMessageBox) {
  std::string table = "[Data]\r\n";
  for (int i = 1; i <= 5; ++i) {
    table += "HISCORE" + std::to_string(i) + "=2004/01/01 00:00:00," +
             std::to_string(100 - i) + "\r\n";
  }
  WriteIniFile(table);
  Ship(Side::Player, 0, 1);
  Ship(Side::Enemy, 10, 2);
  pmktest::TestGame().Score = 12;
  int boxes = 0;
  headless::OnMessageBox(
      [&](const std::string&, const std::string&) { ++boxes; });
  Bombs({}, {1});
  pmktest::TestSession().ResolveBombs();
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(pmktest::TestGame().GameState, "game-over");
  EXPECT_EQ(ReadIniFile(), table);
}

TEST_F(ResolveTest, AStateWrittenDuringTheResolutionIsReplacedByTheOutcome) {
  struct Case {
    bool playerSinks;
    bool enemySinks;
    const char* outcome;
  };
  for (const Case& c : {Case{false, false, "MAIN"}, Case{false, true, "game"},
                        Case{true, false, "game-over"}}) {
    pmk::ClearBoards();
    pmk::BuildBoards(pmktest::TestSession());
    pmktest::TestGame().Stage = 1;
    Ship(Side::Player, 0, 1);
    Ship(Side::Player, 10, 1);
    Ship(Side::Enemy, 0, 1);
    Ship(Side::Enemy, 10, 1);
    Bombs(c.enemySinks ? std::vector<int>{1, 11} : std::vector<int>{40},
          c.playerSinks ? std::vector<int>{1, 11} : std::vector<int>{40});
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::Fire);
    headless::At(headless::Now() + 100, [] {
      pmktest::TestGame().GameState = pmk::State(pmk::Phase::GameOver);
    });
    pmktest::TestSession().ResolveBombs();
    EXPECT_EQ(pmktest::TestGame().GameState, c.outcome);
    pmk::HideBalloon();
  }
}

TEST_F(ResolveTest, EndFromTheMenuDuringTheAnimationsDoesNotEndTheTurn) {
  TwoFleets();
  Bombs({30}, {30});
  headless::OnMenu([](const headless::MenuInfo&) { return "終了"; });
  const platform::HWND panel = pmk::frmCtrl::Instance().hWnd;
  int x = 0;
  int y = 0;
  ASSERT_TRUE(PanelEmblemPixel(&x, &y));
  headless::PressWindow(panel, x, y, platform::kRightButton,
                        headless::Now() + 100);
  const std::uint32_t start = headless::Now();
  pmktest::TestSession().ResolveBombs();
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
  EXPECT_EQ(headless::Now() - start, 1400u);  // both bombs ran to the end
  EXPECT_EQ(pmktest::TestGame().EnemyBoard[30], pmk::Cell::Miss);
  EXPECT_EQ(pmktest::TestGame().PlayerBoard[30], pmk::Cell::Miss);
}

TEST_F(ResolveTest, ClicksDuringTheResolutionChangeNothingButTheCounters) {
  TwoFleets();
  Bombs({11}, {});
  ClickCell(Side::Enemy, 20, headless::Now() + 100);
  ClickCell(Side::Player, 40, headless::Now() + 200);
  pmktest::TestSession().ResolveBombs();
  EXPECT_EQ(Caption(Side::Enemy, 20), "");
  EXPECT_EQ(Caption(Side::Player, 40), "");
  EXPECT_TRUE(pmktest::TestGame().PlayerBombs.Empty());
  EXPECT_EQ(pmktest::TestGame().PlayerBombCount, 0);
  EXPECT_EQ(pmktest::TestGame().GameState, "MAIN");
}

// The view gives its looks and stands its message without asking whether
// the cells are there: whatever the player does during the waits, the
// boards stand until the action itself takes them down after the message.
TEST_F(ResolveTest, TheBoardsStandThroughEveryWaitWhateverThePlayerDoes) {
  int menus = 0;
  headless::OnMenu([&menus](const headless::MenuInfo&) {
    ++menus;
    return "終了";
  });
  enum class Does { Nothing, ClicksBothBoards, ChoosesEnd };
  for (const Does does :
       {Does::Nothing, Does::ClicksBothBoards, Does::ChoosesEnd}) {
    SCOPED_TRACE(static_cast<int>(does));
    menus = 0;
    pmk::ClearBoards();
    pmk::ResetBoards(TestGame());
    pmk::BuildBoards(pmktest::TestSession());
    pmktest::TestGame().GameState = pmk::State(pmk::Phase::Fire);
    Ship(Side::Player, 0, 2);
    Ship(Side::Enemy, 10, 2);
    Bombs({11, 12}, {});
    const std::pair<int, int> overPlayerBoard = OverPlayerBoard();
    const std::uint32_t start = headless::Now();
    // Once during the falls and once during the message, after it was seen
    // (終了 takes the balloon down).
    for (const std::uint32_t at : {start + 500, start + 3000 + 1000}) {
      if (does == Does::ClicksBothBoards) {
        ClickCell(Side::Enemy, 40, at);
        ClickCell(Side::Player, 40, at);
      }
      if (does == Does::ChoosesEnd) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(PanelEmblemPixel(&x, &y));
        headless::PressWindow(pmk::frmCtrl::Instance().hWnd, x, y,
                              platform::kRightButton, at);
      }
    }
    int cellsMidway = 0;
    headless::At(start + 3000 + 1900, [&] {
      cellsMidway = pmk::PlayerCells.Count() + pmk::EnemyCells.Count();
    });
    PeekAt(start + 3000 + 500);
    pmktest::TestSession().ResolveBombs();

    EXPECT_EQ(menus, does == Does::ChoosesEnd ? 2 : 0);
    EXPECT_EQ(cellsMidway, 100);
    EXPECT_EQ(seenText, "敵全滅");
    EXPECT_EQ(seenBalloonAt, overPlayerBoard);
    EXPECT_EQ(headless::Now() - start, 3000u + 2000u);
    EXPECT_EQ(pmktest::TestGame().GameState, "game");
    EXPECT_TRUE(pmk::PlayerCells.Empty());
    EXPECT_TRUE(pmk::EnemyCells.Empty());
  }
}

}  // namespace
}  // namespace pmktest
