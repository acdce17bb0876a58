// The high-score file survives the game being killed at any moment.
//
// The writer (score_writer.cpp) records scores in an endless loop into one
// PMK.ini; the test starts it again and again (200 times; under Wine, where
// the writer is the Windows build and every start costs more, 60 times) and
// kills it with SIGKILL at a random moment each time, mostly while it
// writes. After every kill the file must be whole (every line "[Data]" or
// "HISCOREn=" with an entry or nothing, each ending in CR LF, no NUL, no cut
// line), hold a valid top five (filled slots contiguous from slot 1, scores
// not increasing), and hold either the table before the interrupted
// RecordScore or the table after it (see journal.h), never one in between.
// The next run goes on from that file, so neither the copies that kills
// left beside it nor a temporary file may disturb later writes: the writer
// checks every call it completes, and a copy is never read as scores.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/kill/journal.h"
#include "tests/kill/processes.h"

namespace {

using killtest::MakeTempFolder;
using killtest::SpawnLists;
using killtest::Table;

#ifdef PMK_KILL_WINE_PREFIX
// The writer is pmk_kill_writer.exe under Wine, in a copy of the prefix.
constexpr int kKills = 60;
constexpr int kKillWindowUs = 300000;  // a Windows write takes longer
constexpr int kReadyLimitMs = 180000;  // Wine starts slowly on a busy machine
#else
constexpr int kKills = 200;
constexpr int kKillWindowUs = 50000;
constexpr int kReadyLimitMs = 60000;
#endif

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "yyyy/mm/dd hh:mm:ss,score", digits where digits belong.
bool IsEntry(std::string_view v) {
  if (v.size() < 21) return false;
  for (std::size_t i = 0; i < 19; ++i) {
    const char expected = i == 4 || i == 7     ? '/'
                          : i == 10            ? ' '
                          : i == 13 || i == 16 ? ':'
                                               : '0';
    if (expected == '0' ? !IsDigit(v[i]) : v[i] != expected) return false;
  }
  if (v[19] != ',') return false;
  for (std::size_t i = 20; i < v.size(); ++i)
    if (!IsDigit(v[i])) return false;
  return true;
}

// Whether `line` (without its line end) is one the store writes: the
// header or a slot key with an entry or nothing; a slot key gives its slot.
bool IsStoreLine(std::string_view line, bool first, int* slot) {
  *slot = 0;
  if (first) return line == "[Data]";
  if (line.size() < 9 || line.substr(0, 7) != "HISCORE" || line[7] < '1' ||
      line[7] > '5' || line[8] != '=')
    return false;
  *slot = line[7] - '0';
  const std::string_view value = line.substr(9);
  return value.empty() || IsEntry(value);
}

// The table in a file the store wrote, or a failure naming what is wrong.
::testing::AssertionResult ParseStoreFile(const std::string& bytes,
                                          Table* table) {
  *table = Table{};
  if (bytes.find('\0') != std::string::npos)
    return ::testing::AssertionFailure() << "a NUL in the file";
  std::set<int> seen;
  std::size_t at = 0;
  bool first = true;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos)
      return ::testing::AssertionFailure()
             << "a line without CR LF: " << bytes.substr(at);
    const std::string_view line(bytes.data() + at, end - at);
    int slot = 0;
    if (!IsStoreLine(line, first, &slot) ||
        line.find('\r') != std::string_view::npos)
      return ::testing::AssertionFailure()
             << "a torn or foreign line: " << line;
    if (slot != 0) {
      if (!seen.insert(slot).second)
        return ::testing::AssertionFailure() << "slot " << slot << " twice";
      (*table)[slot - 1] = std::string(line.substr(9));
    }
    first = false;
    at = end + 2;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsTopFive(const Table& t) {
  for (int i = 1; i < 5; ++i) {
    if (!t[i].empty() && t[i - 1].empty())
      return ::testing::AssertionFailure() << "a gap above slot " << i + 1;
    if (!t[i].empty() &&
        killtest::EntryScore(t[i]) > killtest::EntryScore(t[i - 1]))
      return ::testing::AssertionFailure()
             << "slot " << i + 1 << " beats slot " << i;
  }
  return ::testing::AssertionSuccess();
}

// What the writes leave beside PMK.ini when they are killed: the copy that
// RecordScore fills before it takes the file's place (".PMK.ini." and six
// letters, one name per call), and the temporary file of a single write
// into it ("..PMK.ini.", six letters, ".", six more). The file's lock,
// ".PMK.ini.lock", stays beside it for good.
constexpr const char* kLock = ".PMK.ini.lock";

bool IsCopyName(const std::string& name) {
  return name.size() == 15 && name.rfind(".PMK.ini.", 0) == 0 && name != kLock;
}

std::set<std::string> TempFiles(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != kLock &&
        (name.rfind(".PMK.ini.", 0) == 0 || name.rfind("..PMK.ini.", 0) == 0))
      names.insert(name);
  }
  return names;
}

struct Writer {
  pid_t pid = -1;
  int ready = -1;  // read end of the writer's standard output
};

// The writer's command line and environment. Under Wine the folder is
// named by its drive Z: path (Z: is the root of the Linux file system).
std::vector<std::string> WriterCommand(const std::string& folder,
                                       std::uint64_t seed) {
#ifdef PMK_KILL_WINE_PREFIX
  return {"wine", PMK_KILL_WRITER, "Z:" + folder, std::to_string(seed)};
#else
  return {PMK_KILL_WRITER, folder, std::to_string(seed)};
#endif
}

Writer Start(const std::vector<std::string>& command,
             const std::vector<std::string>& environment) {
  Writer writer;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return writer;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  SpawnLists lists(command, environment);
  if (posix_spawnp(&writer.pid, lists.args[0], &actions, nullptr,
                   lists.args.data(), lists.env.data()) != 0)
    writer.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  writer.ready = pipeFds[0];
  return writer;
}

// Blocks until the writer has signalled that it starts writing, with a
// generous limit for a slow machine; false when it died or never did.
bool WaitReady(const Writer& writer) {
  pollfd fd{writer.ready, POLLIN, 0};
  if (::poll(&fd, 1, kReadyLimitMs) != 1) return false;
  char byte;
  return ::read(writer.ready, &byte, 1) == 1;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("pmk-kill-XXXXXX");
    ASSERT_FALSE(folder_.empty());
#ifdef PMK_KILL_WINE_PREFIX
    environment_ = wine_.Start(PMK_KILL_WINE_PREFIX);
    ASSERT_FALSE(environment_.empty());
#endif
  }
  void TearDown() override {
    wine_.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
  killtest::WineServer wine_;
  std::vector<std::string> environment_;
};

TEST_F(KillTest, TheHighScoreFileSurvivesSigkillAtAnyMoment) {
  const std::uint64_t seed = std::random_device{}();
  std::printf("seed %llu, folder %s\n", static_cast<unsigned long long>(seed),
              folder_.c_str());
  std::mt19937_64 random(seed);
  const std::string ini = folder_ + "/PMK.ini";
  const std::string journalPath = folder_ + "/journal";

  Table last;  // the table the previous run left; empty at first
  std::set<std::string> temps;
  int beforeCall = 0, afterCall = 0, inWrite = 0, copyLeft = 0;
  int beforeFirstCall = 0, staleCopyPassed = 0;
  long calls = 0;
  bool staleCopy = false;  // a kill left a copy unlike the file

  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::filesystem::remove(journalPath);
    const Writer writer = Start(WriterCommand(folder_, random()), environment_);
    ASSERT_GT(writer.pid, 0) << "cannot start " << PMK_KILL_WRITER;
    // One run in five is killed at a moment counted from its start, which
    // may fall before it has read the file; the others from its first
    // call on, anywhere in a stretch of back-to-back writes.
    bool ready = true;
    if (run % 5 == 0) {
      std::this_thread::sleep_for(
          std::chrono::microseconds(500 + random() % 20000));
    } else {
      ready = WaitReady(writer);
      std::this_thread::sleep_for(
          std::chrono::microseconds(random() % kKillWindowUs));
    }
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
    ::close(writer.ready);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status << ": "
        << ReadBytes(folder_ + "/failure");
    ASSERT_TRUE(ready) << "the writer never signalled within "
                       << kReadyLimitMs / 1000 << " s";

    // The file is whole and a valid top five.
    Table table;
    ASSERT_TRUE(ParseStoreFile(ReadBytes(ini), &table));
    ASSERT_TRUE(IsTopFive(table));

    // ... and the table before the interrupted call or the one after it.
    const std::string journal = ReadBytes(journalPath);
    const std::size_t lastEnd = journal.rfind('\n');
    const std::vector<std::string_view> lines =
        lastEnd == std::string::npos
            ? std::vector<std::string_view>()
            : killtest::Split(std::string_view(journal).substr(0, lastEnd),
                              '\n');
    calls += static_cast<long>(lines.size());
    if (lines.empty()) {
      ++beforeFirstCall;
      ASSERT_EQ(table, last) << "killed before its first call";
    } else {
      std::vector<Table> tables;
      ASSERT_TRUE(killtest::DecodeLine(lines.front(), &tables));
      ASSERT_EQ(tables.front(), last) << "the run did not start where the "
                                         "last one was killed";
      ASSERT_TRUE(killtest::DecodeLine(lines.back(), &tables));
      ASSERT_EQ(tables.size(), 2u) << lines.back();
      if (lastEnd + 1 != journal.size()) {
        // Killed while writing the journal line: that call had not begun.
        ASSERT_EQ(table, tables.back());
        ++afterCall;
      } else if (table == tables.front()) {
        ++beforeCall;
      } else {
        ASSERT_EQ(table, tables.back())
            << "the file holds " << killtest::EncodeTable(table)
            << ", neither the table before the call nor the one after it: "
            << lines.back();
        ++afterCall;
      }
      // A call that went through after a kill had left a copy of another
      // table beside the file: the writer checked that its result came from
      // the file, not from that copy.
      if (staleCopy && lines.size() >= 2) ++staleCopyPassed;
    }
    EXPECT_EQ(ReadBytes(folder_ + "/" + kLock), "") << "the lock holds nothing";

    // A kill leaves at most its own copy and one temporary file of a write
    // into it, and each holds a start of a store file. A copy of a table
    // other than the file's stands in no later call's way.
    const std::set<std::string> now = TempFiles(folder_);
    int added = 0, copies = 0;
    for (const std::string& name : now) {
      if (temps.count(name) != 0) continue;
      ++added;
      const std::string bytes = ReadBytes(folder_ + "/" + name);
      const std::size_t whole = bytes.rfind("\r\n");
      Table inside;
      EXPECT_TRUE(ParseStoreFile(
          whole == std::string::npos ? "" : bytes.substr(0, whole + 2),
          &inside))
          << name;
      if (IsCopyName(name)) {
        ++copies;
        staleCopy = staleCopy || inside != table;
      }
    }
    ASSERT_LE(copies, 1);
    ASSERT_LE(added - copies, 1);
    copyLeft += copies;
    inWrite += added - copies;
    temps = now;
    last = table;
  }

  std::printf(
      "%d kills: %d before the first call of a run, %d with the table before "
      "the call, %d with the table after it; %d left their copy beside the "
      "file, %d a temporary file of a single write\n",
      kKills, beforeFirstCall, beforeCall, afterCall, copyLeft, inWrite);
  std::printf(
      "%ld calls of RecordScore begun in all; %d runs went through a call "
      "with a stale copy of another table beside the file; final table %s\n",
      calls, staleCopyPassed, killtest::EncodeTable(last).c_str());
  std::printf("%zu temporary files left in the folder\n", temps.size());
  // Most runs were killed while they wrote, not before they began.
  EXPECT_GE(kKills - beforeFirstCall, kKills / 2);
  EXPECT_FALSE(last[0].empty());
}

}  // namespace
