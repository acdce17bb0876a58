// The lock and the copy of one recording, in one process: a copy that goes
// while it is written, a lock another holder keeps, and the steps a
// recording passes (which the two-process race test holds writers at).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/ini_internal.h"
#include "platform/platform.h"
#include "scores/record_steps.h"
#include "scores/scores.h"
#include "tests/scores/scores_fixture.h"

namespace {

using pmk::scores_testing::Step;
using scorestest::ReadBytes;
using scorestest::ScoresTest;

constexpr const char* k100 = "2004/01/01 10:00:00,100";
constexpr const char* k80 = "2004/01/02 10:00:00,80";
constexpr const char* k60 = "2004/01/03 10:00:00,60";
constexpr const char* k40 = "2004/01/05 10:00:00,40";
constexpr const char* k20 = "2004/01/06 10:00:00,20";

// What the hook saw, and where it removes the copy: at the n-th step that
// names one (0: once the copy is made, n: after the copy's n-th key).
struct Seen {
  std::vector<Step> steps;
  int copySteps = 0;
  int removeAt = -1;
  std::vector<std::string> copies;
};
Seen g_seen;

void Watch(Step step, const std::string& copy) {
  g_seen.steps.push_back(step);
  if (copy.empty()) return;
  if (g_seen.copies.empty() || g_seen.copies.back() != copy)
    g_seen.copies.push_back(copy);
  if (g_seen.copySteps++ == g_seen.removeAt) {
    ASSERT_EQ(std::remove(copy.c_str()), 0) << copy;
  }
}

class LockTest : public ScoresTest {
 protected:
  void SetUp() override {
    ScoresTest::SetUp();
    g_seen = Seen{};
    pmk::scores_testing::SetStepHook(Watch);
  }
  void TearDown() override {
    pmk::scores_testing::SetStepHook(nullptr);
    pmk::scores_testing::SetLockWaitMs(pmk::scores_testing::kLockWaitMs);
    ScoresTest::TearDown();
  }
};

// A full table beaten at the top: five keys of the copy are written, the
// four moved down and the new entry. Wherever the copy goes, the write that
// follows (or the replacement, after the last key) fails: no near-empty
// copy is made in its place, and the file keeps the old table.
TEST_F(LockTest, ACopyThatGoesFailsTheSaveAndLeavesTheFileAsItWas) {
  for (int removeAt = 0; removeAt <= 5; ++removeAt) {
    SCOPED_TRACE("copy removed at its step " + std::to_string(removeAt));
    WriteSlots({k100, k80, k60, k40, k20});
    const std::string before = ReadBytes(IniFile());
    g_seen = Seen{};
    g_seen.removeAt = removeAt;
    bool saved = true;
    EXPECT_EQ(pmk::RecordScore(500, &saved), 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(IniFile()), before);
    EXPECT_EQ(g_seen.copySteps, removeAt + 1) << "nothing written after it";
    EXPECT_EQ(scorestest::Names(folder_.path()), scorestest::kFileAndLock);
    EXPECT_EQ(pmk::frmMenu::Instance().HiscoreCaption(0),
              "１位：2004年01月01日 10:00:00  スコア:100");
  }
}

// Each recording writes a copy of its own, never one another made.
TEST_F(LockTest, EveryRecordingHasACopyOfItsOwnName) {
  for (int score = 1; score <= 3; ++score) pmk::RecordScore(score);
  ASSERT_EQ(g_seen.copies.size(), 3u);
  EXPECT_NE(g_seen.copies[0], g_seen.copies[1]);
  EXPECT_NE(g_seen.copies[1], g_seen.copies[2]);
  EXPECT_NE(g_seen.copies[0], g_seen.copies[2]);
  for (const std::string& copy : g_seen.copies)
    EXPECT_FALSE(scorestest::Exists(copy)) << copy;
}

// The steps of one recording that enters the table, in their order, all
// under the lock: two reads of slot 1 and one of slot 2 decide rank 2,
// then the shift of slots 2 to 4 and the new entry, then the replacement.
TEST_F(LockTest, ARecordingPassesItsStepsInOrder) {
  WriteSlots({k100, k80, nullptr, nullptr, nullptr});
  EXPECT_EQ(pmk::RecordScore(90), 2);
  const std::vector<Step> expected = {
      Step::kLocked,  Step::kRead,    Step::kRead,    Step::kRead,
      Step::kCopied,  Step::kWritten, Step::kWritten, Step::kWritten,
      Step::kWritten, Step::kReplaced};
  EXPECT_EQ(g_seen.steps, expected);
}

// While another holds the file's lock, a recording waits for it as long as
// it may, then tells the rank and that the score could not be saved, and
// changes nothing. Once the lock is free again, the next one goes through.
TEST_F(LockTest, ALockHeldTooLongIsAFailedSave) {
  WriteSlots({k100, k80, k60, nullptr, nullptr});
  const std::string before = ReadBytes(IniFile());
  platform::HPROFILELOCK other = nullptr;
  ASSERT_TRUE(platform::LockProfile(IniFile().c_str(), 0, &other));
  ASSERT_NE(other, nullptr);
  int busy = 0;
  static int* counter = nullptr;
  counter = &busy;
  platform::ini_testing::SetLockBusyHook([] { ++*counter; });
  pmk::scores_testing::SetLockWaitMs(50);

  bool saved = true;
  EXPECT_EQ(pmk::RecordScore(90, &saved), 2);
  EXPECT_FALSE(saved);
  EXPECT_EQ(busy, 1) << "the wait found the lock taken, once";
  EXPECT_EQ(ReadBytes(IniFile()), before);
  EXPECT_TRUE(scorestest::CopyNames(folder_.path()).empty());
  EXPECT_EQ(g_seen.steps.front(), Step::kRead) << "not locked, not written";

  platform::UnlockProfile(other);
  platform::ini_testing::SetLockBusyHook(nullptr);
  EXPECT_EQ(pmk::RecordScore(90, &saved), 2);
  EXPECT_TRUE(saved);
  EXPECT_EQ(pmk::ReadIni("Data", "HISCORE2"), "2004/07/09 21:03:45,90");
  EXPECT_EQ(pmk::ReadIni("Data", "HISCORE3"), k80);
}

// The lock stands beside the file, and one holder excludes any other, also
// in the same process; a null or unopenable place takes none.
TEST_F(LockTest, OneHolderAtATime) {
  platform::HPROFILELOCK first = nullptr, second = nullptr;
  ASSERT_TRUE(platform::LockProfile(IniFile().c_str(), 0, &first));
  EXPECT_EQ(platform::ini_testing::LockPathFor(IniFile()),
            folder_ / ".PMK.ini.lock");
  EXPECT_TRUE(scorestest::Exists(folder_ / ".PMK.ini.lock"));
  EXPECT_FALSE(platform::LockProfile(IniFile().c_str(), 20, &second));
  EXPECT_EQ(second, nullptr);
  platform::UnlockProfile(first);
  EXPECT_TRUE(platform::LockProfile(IniFile().c_str(), 0, &second));
  platform::UnlockProfile(second);

  const std::string blocker = folder_ / "file";
  scorestest::WriteBytes(blocker, "x");
  EXPECT_FALSE(
      platform::LockProfile((blocker + "/PMK.ini").c_str(), 0, &second));
  EXPECT_FALSE(platform::LockProfile(nullptr, 0, &second));
  platform::UnlockProfile(nullptr);  // harmless
}

}  // namespace
