// Two games that record their scores at the same moment into one PMK.ini
// both keep them, by the usual ranking rules, whatever step of its write
// the first one is at when the second comes; a game killed while it holds
// the file's lock does not stop the next; a lock held too long is a failed
// save that changes nothing.
//
// The two games are two race writers (race_writer.cpp), separate processes
// on the headless backend, driven through their standard input and output;
// under Wine the writer is the Windows build, and the lock is LockFileEx.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tests/kill/journal.h"
#include "tests/kill/processes.h"

namespace {

using killtest::MakeTempFolder;
using killtest::Table;

#ifdef PMK_RACE_WINE_PREFIX
constexpr int kLineLimitMs = 180000;  // Wine starts slowly on a busy machine
#else
constexpr int kLineLimitMs = 60000;
#endif
constexpr int kPairs = 200;
// A recording that enters a full table passes ten steps: the lock, two to
// six reads, the copy, six to two keys written, the replacement.
constexpr int kSteps = 10;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// One writer process and the two ends of its pipes.
class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { Stop(); }

  bool Start(const std::vector<std::string>& command,
             const std::vector<std::string>& environment) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    killtest::SpawnLists lists(command, environment);
    if (posix_spawnp(&pid_, lists.args[0], &actions, nullptr, lists.args.data(),
                     lists.env.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    buffered_.clear();
    return pid_ > 0;
  }

  void Send(const std::string& line) {
    const std::string bytes = line + "\n";
    ASSERT_EQ(::write(toChild_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  // The next line the writer says, without its line end; "" when it says
  // none within the generous limit or has ended.
  std::string Line() {
    for (;;) {
      const std::size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      pollfd fd{fromChild_, POLLIN, 0};
      if (::poll(&fd, 1, kLineLimitMs) != 1) return "";
      char chunk[256];
      const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
      if (got <= 0) return "";
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Ends the writer at once, as a crash or a kill from outside would.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    Close();
  }

  void Stop() {
    if (pid_ <= 0) return;
    Send("Q");
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    Close();
  }

 private:
  void Close() {
    ::close(toChild_);
    ::close(fromChild_);
    toChild_ = fromChild_ = -1;
  }
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffered_;
};

// What a recording told: "D RANK SAVED STEPS".
struct Done {
  int rank = -1;
  int saved = -1;
  int steps = -1;
  bool sawBusy = false;  // it said "W" first: the lock was taken
};

::testing::AssertionResult ReadDone(Writer& writer, Done* done) {
  *done = Done{};
  for (;;) {
    const std::string line = writer.Line();
    if (line == "W") {
      done->sawBusy = true;
      continue;
    }
    if (std::sscanf(line.c_str(), "D %d %d %d", &done->rank, &done->saved,
                    &done->steps) == 3)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the writer said \"" << line << "\" instead of its result";
  }
}

std::string IniText(const Table& table) {
  std::string text = "[Data]\r\n";
  for (int i = 0; i < 5; ++i)
    if (!table[i].empty())
      text += "HISCORE" + std::to_string(i + 1) + "=" + table[i] + "\r\n";
  return text;
}

// The table in the file, as the store reads it: each slot's value.
Table ReadTable(const std::string& ini) {
  Table table;
  const std::string bytes = ReadBytes(ini);
  for (int i = 0; i < 5; ++i) {
    const std::string key = "HISCORE" + std::to_string(i + 1) + "=";
    const std::size_t at = bytes.find(key);
    if (at == std::string::npos) continue;
    const std::size_t from = at + key.size();
    table[i] = bytes.substr(from, bytes.find("\r\n", from) - from);
  }
  return table;
}

std::string Entry(std::uint64_t stamp, std::int64_t score) {
  return killtest::StampAt(stamp) + "," + std::to_string(score);
}

std::string Record(std::int64_t score, int hold, std::uint64_t stamp) {
  return "R " + std::to_string(score) + " " + std::to_string(hold) + " " +
         std::to_string(stamp);
}

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("pmk-race-XXXXXX");
    ASSERT_FALSE(folder_.empty());
    ini_ = folder_ + "/PMK.ini";
#ifdef PMK_RACE_WINE_PREFIX
    environment_ = wine_.Start(PMK_RACE_WINE_PREFIX);
    ASSERT_FALSE(environment_.empty());
#endif
    ASSERT_TRUE(StartWriter(first_));
    ASSERT_TRUE(StartWriter(second_));
  }
  void TearDown() override {
    first_.Stop();
    second_.Stop();
    wine_.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool StartWriter(Writer& writer) {
#ifdef PMK_RACE_WINE_PREFIX
    return writer.Start({"wine", PMK_RACE_WRITER, "Z:" + folder_},
                        environment_);
#else
    return writer.Start({PMK_RACE_WRITER, folder_}, environment_);
#endif
  }

  // A full table of five entries with scores from 100 to 1000 or so, ties
  // among them at times, not increasing down the table.
  Table FullTable(std::mt19937_64& random) {
    std::vector<std::int64_t> scores;
    for (int i = 0; i < 5; ++i)
      scores.push_back(100 + static_cast<std::int64_t>(random() % 900));
    if (random() % 3 == 0) scores[2] = scores[1];
    std::sort(scores.rbegin(), scores.rend());
    Table table;
    for (int i = 0; i < 5; ++i)
      table[i] = Entry(86400ull * 28 * 12 * 50 + stamp_++, scores[i]);
    return table;
  }

  // The files beside PMK.ini that are not the file or its lock.
  std::set<std::string> Others() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      const std::string name = e.path().filename().string();
      if (name != "PMK.ini" && name != ".PMK.ini.lock") names.insert(name);
    }
    return names;
  }

  std::string folder_, ini_;
  killtest::WineServer wine_;
  std::vector<std::string> environment_;
  Writer first_, second_;
  std::uint64_t stamp_ = 0;
};

// 200 pairs. The first game is held at each step of its recording in turn
// (twenty times each), the second starts its own meanwhile and is seen to
// wait for the lock; then both go on. Both scores are in the table, the
// second's ranked into the table the first left, as if one game had ended
// after the other.
TEST_F(RaceTest, TwoGamesHeldAtEveryStepKeepBothScores) {
  const std::uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  int held[kSteps] = {};
  for (int pair = 0; pair < kPairs; ++pair) {
    const int hold = pair % kSteps;
    SCOPED_TRACE("pair " + std::to_string(pair) + ", the first held at step " +
                 std::to_string(hold));
    const Table start = FullTable(random);
    WriteBytes(ini_, IniText(start));
    // The first always enters; the second anywhere, ties included.
    const std::int64_t low = killtest::EntryScore(start[4]);
    const std::int64_t first =
        low + 1 + static_cast<std::int64_t>(random() % 1000);
    const std::int64_t second =
        random() % 4 == 0 ? first : static_cast<std::int64_t>(random() % 1100);
    const std::uint64_t firstStamp = stamp_++, secondStamp = stamp_++;

    first_.Send(Record(first, hold, firstStamp));
    ASSERT_EQ(first_.Line(), "H " + std::to_string(hold));
    second_.Send(Record(second, -1, secondStamp));
    ASSERT_EQ(second_.Line(), "W") << "the second did not find the lock taken";
    first_.Send("G");
    Done a, b;
    ASSERT_TRUE(ReadDone(first_, &a));
    ASSERT_TRUE(ReadDone(second_, &b));
    ++held[hold];

    int rankA = 0, rankB = 0;
    const Table afterA =
        killtest::CallTables(start, first, Entry(firstStamp, first), &rankA)
            .back();
    const Table afterB =
        killtest::CallTables(afterA, second, Entry(secondStamp, second), &rankB)
            .back();
    EXPECT_EQ(a.rank, rankA);
    EXPECT_EQ(b.rank, rankB);
    EXPECT_EQ(a.saved, 1);
    EXPECT_EQ(b.saved, 1);
    EXPECT_EQ(a.steps, kSteps);
    ASSERT_EQ(ReadTable(ini_), afterB)
        << "started from " << killtest::EncodeTable(start) << ", scores "
        << first << " then " << second;
    ASSERT_EQ(Others(), std::set<std::string>()) << "a copy was left";
  }
  for (int step = 0; step < kSteps; ++step)
    EXPECT_EQ(held[step], kPairs / kSteps) << "step " << step;
}

// 200 pairs told to record at the same instant, nobody held: whichever
// takes the lock first, the table is the one of the two recordings one
// after the other, and each told the rank it took in that order.
TEST_F(RaceTest, TwoGamesEndingAtOnceKeepBothScores) {
  const std::uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  int waited = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const Table start = FullTable(random);
    WriteBytes(ini_, IniText(start));
    const std::int64_t low = killtest::EntryScore(start[4]);
    const std::int64_t first =
        low + 1 + static_cast<std::int64_t>(random() % 1000);
    const std::int64_t second =
        low + static_cast<std::int64_t>(random() % 1000);
    const std::uint64_t firstStamp = stamp_++, secondStamp = stamp_++;
    const std::string entryA = Entry(firstStamp, first);
    const std::string entryB = Entry(secondStamp, second);

    first_.Send(Record(first, -1, firstStamp));
    second_.Send(Record(second, -1, secondStamp));
    Done a, b;
    ASSERT_TRUE(ReadDone(first_, &a));
    ASSERT_TRUE(ReadDone(second_, &b));
    waited += a.sawBusy || b.sawBusy;
    EXPECT_EQ(a.saved, 1);
    EXPECT_EQ(b.saved, 1);

    int ab1 = 0, ab2 = 0, ba1 = 0, ba2 = 0;
    const Table ab =
        killtest::CallTables(
            killtest::CallTables(start, first, entryA, &ab1).back(), second,
            entryB, &ab2)
            .back();
    const Table ba =
        killtest::CallTables(
            killtest::CallTables(start, second, entryB, &ba1).back(), first,
            entryA, &ba2)
            .back();
    const Table now = ReadTable(ini_);
    ASSERT_TRUE(now == ab || now == ba)
        << "started from " << killtest::EncodeTable(start) << ", scores "
        << first << " and " << second << ", left "
        << killtest::EncodeTable(now);
    if (now == ab && a.rank == ab1 && b.rank == ab2) continue;
    EXPECT_EQ(now, ba);
    EXPECT_EQ(a.rank, ba2);
    EXPECT_EQ(b.rank, ba1);
  }
  std::printf("%d of %d pairs met at the lock\n", waited, kPairs);
}

// A game killed at any step while it holds the lock leaves the table it
// found (or, killed after the replacement, its new one), and the next game
// records at once: the system dropped the dead game's lock.
TEST_F(RaceTest, AGameKilledHoldingTheLockDoesNotStopTheNext) {
  std::mt19937_64 random(std::random_device{}());
  for (int hold = 0; hold < kSteps; ++hold) {
    SCOPED_TRACE("killed at step " + std::to_string(hold));
    const Table start = FullTable(random);
    WriteBytes(ini_, IniText(start));
    const std::int64_t first = killtest::EntryScore(start[0]) + 5;
    const std::int64_t second = killtest::EntryScore(start[2]) + 1;
    const std::uint64_t firstStamp = stamp_++, secondStamp = stamp_++;
    first_.Send(Record(first, hold, firstStamp));
    ASSERT_EQ(first_.Line(), "H " + std::to_string(hold));
    first_.Kill();

    int rank = 0;
    const Table before =
        hold == kSteps - 1 ? killtest::CallTables(
                                 start, first, Entry(firstStamp, first), &rank)
                                 .back()
                           : start;
    const Table after =
        killtest::CallTables(before, second, Entry(secondStamp, second), &rank)
            .back();
    second_.Send(Record(second, -1, secondStamp));
    Done b;
    ASSERT_TRUE(ReadDone(second_, &b));
    EXPECT_EQ(b.rank, rank);
    EXPECT_EQ(b.saved, 1) << "the dead game's lock was in the way";
    EXPECT_EQ(ReadTable(ini_), after);
    ASSERT_TRUE(StartWriter(first_));
  }
}

// While one game holds the lock longer than another may wait (shortened to
// 0.2 s here), the other tells its rank with a failed save and leaves the
// file as it is; the first then saves its own score.
TEST_F(RaceTest, ALockHeldTooLongIsAFailedSave) {
  std::mt19937_64 random(std::random_device{}());
  const Table start = FullTable(random);
  WriteBytes(ini_, IniText(start));
  const std::string before = ReadBytes(ini_);
  second_.Send("T 200");
  ASSERT_EQ(second_.Line(), "K");
  const std::int64_t first = killtest::EntryScore(start[0]) + 1;
  const std::int64_t second = killtest::EntryScore(start[0]) + 2;
  first_.Send(Record(first, 0, stamp_++));
  ASSERT_EQ(first_.Line(), "H 0");

  second_.Send(Record(second, -1, stamp_++));
  Done b;
  ASSERT_TRUE(ReadDone(second_, &b));
  EXPECT_TRUE(b.sawBusy);
  EXPECT_EQ(b.rank, 1);
  EXPECT_EQ(b.saved, 0);
  EXPECT_EQ(ReadBytes(ini_), before);

  first_.Send("G");
  Done a;
  ASSERT_TRUE(ReadDone(first_, &a));
  EXPECT_EQ(a.rank, 1);
  EXPECT_EQ(a.saved, 1);
  EXPECT_EQ(killtest::EntryScore(ReadTable(ini_)[0]), first);
}

}  // namespace
