// Ranking a finished game's score into the five slots of the file, and the
// menu refresh that ends every call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <string_view>

#include "platform/headless/headless.h"
#include "scores/scores.h"
#include "tests/scores/scores_fixture.h"

namespace {

using scorestest::ReadBytes;
using scorestest::ScoresTest;
using scorestest::Slots;
using scorestest::Utf16Be;
using scorestest::Utf16Le;

// Stored entries, oldest dates for the table, the new one at the fixed
// local time of the fixture.
constexpr const char* k100 = "2004/01/01 10:00:00,100";
constexpr const char* k80 = "2004/01/02 10:00:00,80";
constexpr const char* k60 = "2004/01/03 10:00:00,60";
constexpr const char* k50 = "2004/01/04 10:00:00,50";
constexpr const char* k40 = "2004/01/05 10:00:00,40";
constexpr const char* k20 = "2004/01/06 10:00:00,20";

// One call of RecordScore: the table before it, the score, and the rank and table expected after
// it.
struct RecordCase {
  const char* what;
  // Skips writing the table, so that the call starts without any PMK.ini.
  bool noFile;
  // A null slot has no key in the file at all, whereas "   " is a key with a blank value; both
  // count as empty.
  Slots before;
  int score;
  // Counted from 1. The test uses rank - 1 as an index, so a case whose score takes no rank does
  // not belong in this table.
  int rank;
  Slots after;  // as read back; "" for an empty slot
};

// Slots are tried from 1 downwards, and the score takes the first one that is empty or holds a
// strictly lower score. An empty slot is simply filled: 50 against 100, 80, empty, 40 goes to slot
// 3 and the 40 stays in slot 4. A beaten slot is pushed down together with all below it, gaps
// included: 90 against 100, 80, empty, 40, 20 moves the 80 to slot 3, the gap to slot 4 and the 40
// to slot 5, and the 20 is lost.
const RecordCase kRecordCases[] = {
    {"no file: even 0 takes slot 1",
     true,
     {},
     0,
     1,
     {"2004/07/09 21:03:45,0", "", "", "", ""}},
    {"slots 1-2 filled, score below both",
     false,
     {k100, k80, nullptr, nullptr, nullptr},
     30,
     3,
     {k100, k80, "2004/07/09 21:03:45,30", "", ""}},
    {"tie with slot 2: the earlier entry stays above",
     false,
     {k100, k50, k40, k20, nullptr},
     50,
     3,
     {k100, k50, "2004/07/09 21:03:45,50", k40, k20}},
    {"full table beaten at the top: old slot 5 lost",
     false,
     {k100, k80, k60, k40, k20},
     150,
     1,
     {"2004/07/09 21:03:45,150", k100, k80, k60, k40}},
    {"full table, between slots 4 and 5",
     false,
     {k100, k80, k60, k40, k20},
     30,
     5,
     {k100, k80, k60, k40, "2004/07/09 21:03:45,30"}},
    {"slot 1 empty, slots 2-5 filled: slot 1 without looking further",
     false,
     {nullptr, k80, k60, k40, k20},
     5,
     1,
     {"2004/07/09 21:03:45,5", k80, k60, k40, k20}},
    {"slot 1 blank counts as empty",
     false,
     {"   ", k80, nullptr, nullptr, nullptr},
     500,
     1,
     {"2004/07/09 21:03:45,500", k80, "", "", ""}},
    {"a gap: slot 3 empty, slot 4 stays",
     false,
     {k100, k80, nullptr, k40, nullptr},
     50,
     3,
     {k100, k80, "2004/07/09 21:03:45,50", k40, ""}},
    {"beating a slot above a gap copies the gap down",
     false,
     {k100, k80, nullptr, k40, k20},
     90,
     2,
     {k100, "2004/07/09 21:03:45,90", k80, "", k40}},
    {"abc counts 0",
     false,
     {k100, "abc", nullptr, nullptr, nullptr},
     1,
     2,
     {k100, "2004/07/09 21:03:45,1", "abc", "", ""}},
    {"abc is not beaten by 0",
     false,
     {k100, "abc", nullptr, nullptr, nullptr},
     0,
     3,
     {k100, "abc", "2004/07/09 21:03:45,0", "", ""}},
    {"two commas: the score after the last one",
     false,
     {"2004/01/01 10:00:00,5,100", nullptr, nullptr, nullptr, nullptr},
     50,
     2,
     {"2004/01/01 10:00:00,5,100", "2004/07/09 21:03:45,50", "", "", ""}},
    {"no comma: the value whole",
     false,
     {"90", nullptr, nullptr, nullptr, nullptr},
     91,
     1,
     {"2004/07/09 21:03:45,91", "90", "", "", ""}},
    {"spaces around a value and its score",
     false,
     {"   2004/01/01 10:00:00, 100   ", nullptr, nullptr, nullptr, nullptr},
     99,
     2,
     {"2004/01/01 10:00:00, 100", "2004/07/09 21:03:45,99", "", "", ""}},
    {"fractions and exponents count as numbers",
     false,
     {"x,1.5e2", "y,12.5", nullptr, nullptr, nullptr},
     13,
     2,
     {"x,1.5e2", "2004/07/09 21:03:45,13", "y,12.5", "", ""}},
    {"inf and nan count 0, not as unbeatable",
     false,
     {"x,inf", "y,nan", nullptr, nullptr, nullptr},
     1,
     1,
     {"2004/07/09 21:03:45,1", "x,inf", "y,nan", "", ""}},
    {"a negative score is a number too",
     false,
     {"x,-5", nullptr, nullptr, nullptr, nullptr},
     -3,
     1,
     {"2004/07/09 21:03:45,-3", "x,-5", "", "", ""}},
};

class RecordTest : public ScoresTest,
                   public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, TakesTheRankAndShiftsBelowIt) {
  const RecordCase& c = GetParam();
  if (!c.noFile) WriteSlots(c.before);
  StaleCaptions();
  bool saved = false;
  EXPECT_EQ(pmk::RecordScore(c.score, &saved), c.rank) << c.what;
  EXPECT_TRUE(saved) << c.what;
  const auto slots = ReadSlots();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(slots[i], c.after[i]) << c.what << ", slot " << i + 1;

  // The menu now shows the table as it stands.
  const auto captions = Captions();
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(captions[i], "stale") << c.what << ", item " << i;
    if (slots[i].empty()) {
      EXPECT_EQ(captions[i].substr(captions[i].size() - 8), "(なし)")
          << c.what << ", item " << i;
    }
  }
  EXPECT_EQ(captions[c.rank - 1].substr(9),
            "2004年07月09日 21:03:45  スコア:" + std::to_string(c.score))
      << c.what;
  // The copy the table was written into has taken the file's place; only
  // the file's lock stands beside it.
  EXPECT_EQ(scorestest::Names(folder_.path()), scorestest::kFileAndLock)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordTest, ::testing::ValuesIn(kRecordCases),
                         scorestest::CaseName<RecordCase>);

// Filling an empty slot shifts nothing, so no keys appear for the other four ranks. The second
// argument may be left out.
TEST_F(ScoresTest, FirstScoreCreatesTheSectionWithOneKey) {
  EXPECT_EQ(pmk::RecordScore(0), 1);
  EXPECT_EQ(ReadBytes(IniFile()),
            "[Data]\r\nHISCORE1=2004/07/09 21:03:45,0\r\n");
}

// 20 does not beat the 20 in slot 5, so the rank is 0 and the file is not touched. The captions
// are refreshed all the same, which is why they were made stale before.
TEST_F(ScoresTest, FullTableTiedAtTheBottomChangesNothing) {
  WriteSlots({k100, k80, k60, k40, k20});
  const std::string before = ReadBytes(IniFile());
  StaleCaptions();
  bool saved = false;
  EXPECT_EQ(pmk::RecordScore(20, &saved), 0);
  EXPECT_TRUE(saved) << "nothing was to be kept";
  EXPECT_EQ(ReadBytes(IniFile()), before);
  EXPECT_EQ(Captions()[4], "５位：2004年01月06日 10:00:00  スコア:20");
  EXPECT_EQ(Captions()[0], "１位：2004年01月01日 10:00:00  スコア:100");
}

// The second score is higher, so it pushes the first one down to slot 2. The first entry must keep
// its own time there: moving an entry copies its text and does not stamp it again.
TEST_F(ScoresTest, OneEntryPerCallWithTheTimeOfThatCall) {
  headless::SetLocalTime({2009, 1, 2, 3, 4, 5});
  EXPECT_EQ(pmk::RecordScore(7), 1);
  headless::SetLocalTime({2010, 11, 12, 13, 14, 15});
  EXPECT_EQ(pmk::RecordScore(9), 1);
  const auto slots = ReadSlots();
  EXPECT_EQ(slots[0], "2010/11/12 13:14:15,9");
  EXPECT_EQ(slots[1], "2009/01/02 03:04:05,7");  // every field two digits
  EXPECT_EQ(slots[2], "");
}

TEST_F(ScoresTest, ExtremeScoresAreWrittenInPlainDecimal) {
  EXPECT_EQ(pmk::RecordScore(2147483647), 1);
  // The lowest int has to be written as a subtraction, because 2147483648 does not fit an int
  // before the minus is applied. It still gets rank 2, since an empty slot takes any score.
  EXPECT_EQ(pmk::RecordScore(-2147483647 - 1), 2);
  EXPECT_EQ(ReadSlots()[0], "2004/07/09 21:03:45,2147483647");
  EXPECT_EQ(ReadSlots()[1], "2004/07/09 21:03:45,-2147483648");
}

// A call that dies on the way to the new table, as a process killed there
// would: in a single write of the copy, or with the copy complete, just
// before it takes the file's place. The file keeps the old table, the copy
// is gone, and the next call starts from the file.
struct DyingCase {
  const char* what;
  // Called with true to arm the failure and with false to let writes through again.
  void (*failAt)(bool on);
};

class DyingWriteTest : public ScoresTest,
                       public ::testing::WithParamInterface<DyingCase> {};

TEST_P(DyingWriteTest, KeepsTheOldTable) {
  WriteSlots({k100, k80, k60, k40, k20});
  const std::string before = ReadBytes(IniFile());
  GetParam().failAt(true);
  StaleCaptions();
  bool saved = true;
  EXPECT_EQ(pmk::RecordScore(500, &saved), 1);  // the rank it computed
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(IniFile()), before);
  EXPECT_EQ(Captions()[0], "１位：2004年01月01日 10:00:00  スコア:100");
  EXPECT_TRUE(scorestest::CopyNames(folder_.path()).empty());

  GetParam().failAt(false);
  EXPECT_EQ(pmk::RecordScore(70, &saved), 3);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadSlots()[2], "2004/07/09 21:03:45,70");
  EXPECT_EQ(ReadSlots()[4], k40);
}

// The first failure hits one profile call while the copy is being built; the second comes after
// those calls have succeeded, when only the replacement of the file is left.
const DyingCase kDyingCases[] = {
    {"in a single write of the copy", platform::ini_testing::FailBeforeRename},
    {"with the copy complete", platform::ini_testing::FailBeforeCopyReplaces},
};

INSTANTIATE_TEST_SUITE_P(Cases, DyingWriteTest,
                         ::testing::ValuesIn(kDyingCases),
                         scorestest::CaseName<DyingCase>);

// A process killed while it wrote its copy leaves it beside the file: a
// copy of one of its own names, or the one shared name of earlier versions.
// Neither is ever read as scores nor stands in the next call's way; a copy
// is removed once it is old enough that no live writer can own it.
TEST_F(ScoresTest, ACopyLeftBesideTheFileIsNeverReadNorInTheWay) {
  WriteSlots({k100, k80, nullptr, nullptr, nullptr});
  const std::string leftovers[] = {folder_ / ".PMK.ini.k1LLed",
                                   folder_ / ".PMK.ini.new"};
  for (const std::string& copy : leftovers)
    scorestest::WriteBytes(copy,
                           "[Data]\r\nHISCORE1=2004/02/02 10:00:00,999\r\n"
                           "HISCORE2=2004/02/02 10:00:00,999\r\n");
  pmk::RefreshHighScoreMenu();
  EXPECT_EQ(Captions()[0], "１位：2004年01月01日 10:00:00  スコア:100");
  EXPECT_EQ(ReadSlots()[0], k100);

  bool saved = false;
  EXPECT_EQ(pmk::RecordScore(90, &saved), 2);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(IniFile()),
            "[Data]\r\nHISCORE1=2004/01/01 10:00:00,100\r\n"
            "HISCORE2=2004/07/09 21:03:45,90\r\n"
            "HISCORE5=\r\nHISCORE4=\r\n"  // the shift copies the empty slots
            "HISCORE3=2004/01/02 10:00:00,80\r\n");
  EXPECT_EQ(scorestest::Names(folder_.path()),
            (std::set<std::string>{".PMK.ini.k1LLed", ".PMK.ini.lock",
                                   ".PMK.ini.new", "PMK.ini"}));

  // Eleven minutes later the copy is stale and the next call removes it.
  const struct timespec old[2] = {{::time(nullptr) - 11 * 60, 0},
                                  {::time(nullptr) - 11 * 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, leftovers[0].c_str(), old, 0), 0);
  EXPECT_EQ(pmk::RecordScore(95, &saved), 2);
  EXPECT_TRUE(saved);
  EXPECT_FALSE(scorestest::Exists(leftovers[0]));
  EXPECT_EQ(ReadSlots()[2], "2004/07/09 21:03:45,90");
}

// A PMK.ini that is a link to a file elsewhere stays a link; the new table
// replaces the file it points to.
TEST_F(ScoresTest, ALinkedFileKeepsItsLink) {
  const std::string elsewhere = folder_ / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  const std::string target = elsewhere + "/scores.ini";
  scorestest::WriteBytes(target,
                         "[Data]\r\nHISCORE1=" + std::string(k100) + "\r\n");
  ASSERT_EQ(::symlink(target.c_str(), IniFile().c_str()), 0);
  bool saved = false;
  EXPECT_EQ(pmk::RecordScore(150, &saved), 1);
  EXPECT_TRUE(saved);
  struct stat info;
  ASSERT_EQ(::lstat(IniFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadBytes(target),
            "[Data]\r\nHISCORE1=2004/07/09 21:03:45,150\r\n"
            "HISCORE5=\r\nHISCORE4=\r\nHISCORE3=\r\n"
            "HISCORE2=" +
                std::string(k100) + "\r\n");
  // The lock stands beside the file itself, where every link leads.
  EXPECT_EQ(scorestest::Names(elsewhere),
            (std::set<std::string>{".scores.ini.lock", "scores.ini"}));
}

TEST_F(ScoresTest, FolderThatCannotExistTakesNothing) {
  // Root-proof: no folder can exist under a regular file.
  const std::string blocker = folder_ / "file";
  // With no readable file all slots count as empty, so 42 gets rank 1, yet saved must become
  // false. The captions come from the file again and show five empty ranks, not the score that
  // could not be stored.
  scorestest::WriteBytes(blocker, "x");
  headless::SetExeFolder(blocker + "/sub");
  StaleCaptions();
  bool saved = true;
  EXPECT_EQ(pmk::RecordScore(42, &saved), 1);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(blocker), "x");
  for (const std::string& caption : Captions())
    EXPECT_EQ(caption.substr(caption.size() - 8), "(なし)") << caption;
  EXPECT_EQ(scorestest::EntryCount(folder_.path()), 1);
}

// The installed game's launcher names the player's own folder for the file.
TEST_F(ScoresTest, TheLaunchersScoreFolderTakesTheFile) {
  // A folder named in PMK_SCORE_DIR takes precedence over the executable's folder, for the path as
  // well as for the write; nothing may appear at the usual place. The variable belongs to the
  // whole process, so the test removes it again for those that follow.
  const std::string own = folder_ / "own";
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ::setenv("PMK_SCORE_DIR", own.c_str(), 1);
  EXPECT_EQ(pmk::IniPath(), own + "/PMK.ini");
  bool saved = false;
  EXPECT_EQ(pmk::RecordScore(5, &saved), 1);
  ::unsetenv("PMK_SCORE_DIR");
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(own + "/PMK.ini"),
            "[Data]\r\nHISCORE1=2004/07/09 21:03:45,5\r\n");
  EXPECT_FALSE(scorestest::Exists(IniFile()));
  ::setenv("PMK_SCORE_DIR", "", 1);  // empty: the executable's folder
  EXPECT_EQ(pmk::IniPath(), IniFile());
  ::unsetenv("PMK_SCORE_DIR");
}

TEST_F(ScoresTest, ReadOnlyFolderTakesNothing) {
  WriteSlots({k100, k80, k60, nullptr, nullptr});
  const std::string before = ReadBytes(IniFile());
  // Building the new table needs a new file in the folder, so taking away the folder's write
  // permission is enough to stop it, whatever the rights of PMK.ini itself.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0555), 0);
  if (!scorestest::ReadOnlyFolderBinds(folder_.path()))
    GTEST_SKIP() << "running with rights that ignore folder permissions "
                    "(FolderThatCannotExistTakesNothing covers this case)";
  StaleCaptions();
  bool saved = true;
  EXPECT_EQ(pmk::RecordScore(90, &saved), 2);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(IniFile()), before);
  // Rank 2 was computed for the 90, but the menu still shows the 80 that the file holds there.
  EXPECT_EQ(Captions()[1], "２位：2004年01月02日 10:00:00  スコア:80");
  EXPECT_EQ(scorestest::EntryCount(folder_.path()), 1);
}

// A table saved by Notepad, in both of its encodings with a byte-order
// mark, with a note and a section of the player's own around it: the menu
// shows its scores, a new score takes its rank, and the file keeps its
// encoding and every other byte.
const char16_t kNotepadBefore[] =
    u"[Data]\r\n"
    u"HISCORE1=2004/01/01 10:00:00,100\r\n"
    u"HISCORE2=2004/01/02 10:00:00,80\r\n"
    u"\r\n"
    u"; 自分の記録 🚢\r\n"
    u"[メモ]\r\n"
    u"名前=ぺるもっく～";
// The new keys land right after HISCORE2, the last key of [Data], and thus before the blank line,
// the note and the player's section. The last line had no line end and must not gain one.
const char16_t kNotepadAfter[] =
    u"[Data]\r\n"
    u"HISCORE1=2004/01/01 10:00:00,100\r\n"
    u"HISCORE2=2004/07/09 21:03:45,90\r\n"
    u"HISCORE5=\r\n"  // the shift copies the empty slots too
    u"HISCORE4=\r\n"
    u"HISCORE3=2004/01/02 10:00:00,80\r\n"
    u"\r\n"
    u"; 自分の記録 🚢\r\n"
    u"[メモ]\r\n"
    u"名前=ぺるもっく～";

// Turns UTF-16 text into UTF-8 bytes behind a byte-order mark, so that both encodings can be made
// from the same literals. The text must be well-formed: a high surrogate is taken to be followed
// by its low one, which is read without a check.
std::string Utf8WithMark(std::u16string_view text) {
  std::string bytes = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    // A surrogate pair becomes one code point, and the extra ++i skips its second half. The ship
    // in the note is D83D DEA2: 0x3D << 10 is 0xF400, plus 0x2A2 and 0x10000 gives 0x1F6A2.
    if (c >= 0xD800 && c < 0xDC00)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      // The shift binds tighter than both | and &, so the top bits are moved down before the lead
      // byte's marker is added or the mask applied.
      bytes += static_cast<char>(0xC0 | c >> 6);
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes cover the kana and kanji used here: 記 is U+8A18 and becomes E8 A8 98.
      bytes += static_cast<char>(0xE0 | c >> 12);
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Four bytes for what came from a surrogate pair: U+1F6A2 becomes F0 9F 9A A2.
      bytes += static_cast<char>(0xF0 | c >> 18);
      bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

struct NotepadCase {
  const char* what;
  // Builds the complete file content, mark included, from the UTF-16 literal; the same function
  // makes both the starting file and the expected one.
  std::string (*encode)(std::u16string_view);
};

class NotepadTest : public ScoresTest,
                    public ::testing::WithParamInterface<NotepadCase> {};

// The expected bytes are encoded like the starting ones, so a write that changed the encoding or
// dropped the mark would fail the comparison even if the scores read back correctly.
TEST_P(NotepadTest, ScoresShowAndANewOneIsKeptInTheFilesEncoding) {
  const NotepadCase& c = GetParam();
  scorestest::WriteBytes(IniFile(), c.encode(kNotepadBefore));
  pmk::RefreshHighScoreMenu();
  EXPECT_EQ(Captions()[0], "１位：2004年01月01日 10:00:00  スコア:100");
  EXPECT_EQ(Captions()[1], "２位：2004年01月02日 10:00:00  スコア:80");
  EXPECT_EQ(Captions()[2], "３位：(なし)");

  bool saved = false;
  EXPECT_EQ(pmk::RecordScore(90, &saved), 2);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(IniFile()), c.encode(kNotepadAfter));
  EXPECT_EQ(Captions()[1], "２位：2004年07月09日 21:03:45  スコア:90");
  EXPECT_EQ(Captions()[2], "３位：2004年01月02日 10:00:00  スコア:80");
  // Section, key and value are passed and returned as UTF-8 whatever the file uses. This entry is
  // the last line and has no line end, so it also shows that the end of the file survived the
  // rewrite.
  EXPECT_EQ(pmk::ReadIni("メモ", "名前"), "ぺるもっく～");
}

const NotepadCase kNotepadCases[] = {{"UTF-8 with a mark", Utf8WithMark},
                                     {"UTF-16 LE with a mark", Utf16Le},
                                     {"UTF-16 BE with a mark", Utf16Be}};
INSTANTIATE_TEST_SUITE_P(Encodings, NotepadTest,
                         ::testing::ValuesIn(kNotepadCases),
                         scorestest::CaseName<NotepadCase>);

// A file in a Unicode encoding the profile calls do not read holds no
// score the game can see. A lost game takes rank 1 and is told it was not
// saved; the file keeps every byte, nothing appended.
TEST_F(ScoresTest, AFileInAnotherEncodingIsKeptUntouchedAndTheScoreUnsaved) {
  const std::string text = "[Data]\r\nHISCORE1=2004/01/01 10:00:00,100\r\n";
  std::string utf32be(4, '\0');
  utf32be[2] = '\xFE';
  utf32be[3] = '\xFF';
  for (char c : text) utf32be += std::string(3, '\0') + c;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-32 BE", utf32be},
      {"UTF-7", "+/v8-" + text},
      {"UTF-1", "\xF7\x64\x4C" + text},
      {"GB18030", "\x84\x31\x95\x33" + text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scorestest::WriteBytes(IniFile(), c.bytes);
    pmk::RefreshHighScoreMenu();
    EXPECT_EQ(Captions()[0], "１位：(なし)");
    bool saved = true;
    EXPECT_EQ(pmk::RecordScore(5, &saved), 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(IniFile()), c.bytes);
    EXPECT_FALSE(pmk::WriteIni("Data", "HISCORE1", "x"));
    EXPECT_EQ(ReadBytes(IniFile()), c.bytes);
  }
}

}  // namespace
