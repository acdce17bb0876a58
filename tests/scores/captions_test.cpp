// The five captions of the high-score submenu, rebuilt from the file.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "scores/scores.h"
#include "tests/scores/scores_fixture.h"

namespace {

using scorestest::ScoresTest;

// The captions are made stale first, so five matching texts prove that the refresh set each of
// them and did not rely on what was there. Reading a missing file must leave it missing, hence the
// check at the end.
TEST_F(ScoresTest, FreshInstallationShowsFiveEmptyRanks) {
  StaleCaptions();
  pmk::RefreshHighScoreMenu();
  const auto captions = Captions();
  EXPECT_EQ(captions[0], "１位：(なし)");
  EXPECT_EQ(captions[1], "２位：(なし)");
  EXPECT_EQ(captions[2], "３位：(なし)");
  EXPECT_EQ(captions[3], "４位：(なし)");
  EXPECT_EQ(captions[4], "５位：(なし)");
  EXPECT_FALSE(scorestest::Exists(IniFile())) << "refreshing wrote a file";
}

// The text in what also becomes the test's name through CaseName, which turns runs of other
// characters into one "_", so two descriptions must still differ after that.
struct CaptionCase {
  const char* what;
  const char* value;
  const char* caption;  // of slot 1
};

class CaptionTest : public ScoresTest,
                    public ::testing::WithParamInterface<CaptionCase> {};

// Slot 1 alone is filled; the check of item 2 shows that its value does not spill into the next
// rank.
TEST_P(CaptionTest, ShowsTheSlot) {
  const CaptionCase& c = GetParam();
  WriteSlots({c.value, nullptr, nullptr, nullptr, nullptr});
  pmk::RefreshHighScoreMenu();
  EXPECT_EQ(Captions()[0], c.caption) << c.what;
  EXPECT_EQ(Captions()[1], "２位：(なし)") << c.what;
}

// The date text ends at the first comma and the score text starts after the last one: "2004/07/09
// 21:03:45,7,120" shows 120 and drops the 7. The Japanese date form needs two-digit fields and a
// real calendar date, so 2004/02/29 is converted while 2003/02/29 stays as stored.
const CaptionCase kCaptionCases[] = {
    {"as written", "2004/07/09 21:03:45,120",
     "１位：2004年07月09日 21:03:45  スコア:120"},
    {"ending in a comma", "2004/07/09 21:03:45,",
     "１位：2004年07月09日 21:03:45  スコア:"},
    {"two commas", "2004/07/09 21:03:45,7,120",
     "１位：2004年07月09日 21:03:45  スコア:120"},
    {"single-digit fields keep their zero", "2004/01/02 03:04:05,9",
     "１位：2004年01月02日 03:04:05  スコア:9"},
    {"midnight", "2004/07/09 00:00:00,1",
     "１位：2004年07月09日 00:00:00  スコア:1"},
    {"leap day", "2004/02/29 23:59:59,1",
     "１位：2004年02月29日 23:59:59  スコア:1"},
    {"score text as stored", "2004/07/09 21:03:45,abc",
     "１位：2004年07月09日 21:03:45  スコア:abc"},
    {"blank", "   ", "１位：(なし)"},
    // Hand-edited values: a value without a comma is both the date text and
    // the score text; a date text that is not a real date and time is shown
    // as it stands.
    {"no comma", "garbage", "１位：garbage  スコア:garbage"},
    {"not a date", "yesterday,5", "１位：yesterday  スコア:5"},
    {"month 13", "2004/13/01 10:00:00,5",
     "１位：2004/13/01 10:00:00  スコア:5"},
    {"no leap day", "2003/02/29 10:00:00,5",
     "１位：2003/02/29 10:00:00  スコア:5"},
    {"hour 24", "2004/07/09 24:00:00,5", "１位：2004/07/09 24:00:00  スコア:5"},
    {"short fields", "2004/7/9 21:03:45,5",
     "１位：2004/7/9 21:03:45  スコア:5"},
    {"empty date text", ",5", "１位：  スコア:5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaptionTest, ::testing::ValuesIn(kCaptionCases),
                         scorestest::CaseName<CaptionCase>);

// Gaps are not closed up: the entry in slot 3 stays at rank 3 even though ranks 1 and 2 are empty.
TEST_F(ScoresTest, EachSlotGoesToItsOwnItem) {
  WriteSlots({nullptr, nullptr, "2004/07/09 21:03:45,3", nullptr,
              "2004/07/09 21:03:45,5"});
  pmk::RefreshHighScoreMenu();
  const auto captions = Captions();
  EXPECT_EQ(captions[0], "１位：(なし)");
  EXPECT_EQ(captions[1], "２位：(なし)");
  EXPECT_EQ(captions[2], "３位：2004年07月09日 21:03:45  スコア:3");
  EXPECT_EQ(captions[3], "４位：(なし)");
  EXPECT_EQ(captions[4], "５位：2004年07月09日 21:03:45  スコア:5");
}

TEST_F(ScoresTest, ReadsTheFileAnewOnEveryRefresh) {
  WriteSlots({"2004/07/09 21:03:45,3", nullptr, nullptr, nullptr, nullptr});
  pmk::RefreshHighScoreMenu();
  WriteSlots({"2004/07/09 21:03:45,4", nullptr, nullptr, nullptr, nullptr});
  // The file already holds 4 here, but the caption still says 3, because a caption changes by a
  // refresh and not by the write.
  EXPECT_EQ(Captions()[0], "１位：2004年07月09日 21:03:45  スコア:3");
  pmk::RefreshHighScoreMenu();
  EXPECT_EQ(Captions()[0], "１位：2004年07月09日 21:03:45  スコア:4");
}

// The root folder already ends in a separator, so adding another would give "//PMK.ini". This test
// has no fixture, so it resets the headless state itself, before and after.
TEST(IniPathTest, OneSeparatorBeforeTheName) {
  headless::Reset();
  headless::SetExeFolder("/opt/pmk");
  EXPECT_EQ(pmk::IniPath(), "/opt/pmk/PMK.ini");
  headless::SetExeFolder("/");
  EXPECT_EQ(pmk::IniPath(), "/PMK.ini");
  headless::Reset();
}

}  // namespace
