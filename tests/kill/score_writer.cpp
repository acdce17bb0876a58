// The process that the kill test kills: it records scores into PMK.ini in
// FOLDER as fast as it can, forever, on the headless backend. Built for
// Linux and, as pmk_kill_writer.exe, for Windows (run under Wine), where the
// file is replaced by the Windows file calls.
//
// Usage: pmk_kill_writer FOLDER SEED
//
// Before each RecordScore it appends the tables before and after the call
// to FOLDER/journal (see journal.h); after it, it checks that the call
// returned the rank it had to and left the table it had to, and otherwise
// writes what it found to FOLDER/failure and exits with status 3. When it
// has read the table it starts from, it writes one byte to its standard
// output, so the test can time its kill from the first write on.
//
// Scores are picked so that every rank is taken, with ties and scores that
// enter nowhere among them; the local time moves on by a few seconds per
// call, so no two entries are alike.
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/headless/headless.h"
#include "scores/scores.h"
#include "tests/kill/journal.h"

namespace {

using killtest::Table;

#ifdef _WIN32
// The C runtime's names on Windows; the journal and the failure are binary.
int Open(const std::string& path, int flags) {
  return ::_open(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int Put(int fd, const char* bytes, std::size_t size) {
  return ::_write(fd, bytes, static_cast<unsigned>(size));
}
void Close(int fd) { ::_close(fd); }
constexpr int kAppend = _O_WRONLY | _O_CREAT | _O_APPEND;
constexpr int kTruncate = _O_WRONLY | _O_CREAT | _O_TRUNC;
constexpr int kStdout = 1;
#else
int Open(const std::string& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}
ssize_t Put(int fd, const char* bytes, std::size_t size) {
  return ::write(fd, bytes, size);
}
void Close(int fd) { ::close(fd); }
constexpr int kAppend = O_WRONLY | O_CREAT | O_APPEND;
constexpr int kTruncate = O_WRONLY | O_CREAT | O_TRUNC;
constexpr int kStdout = STDOUT_FILENO;
#endif

Table ReadTable() {
  Table table;
  for (int i = 0; i < 5; ++i)
    table[i] = pmk::ReadIni("Data", "HISCORE" + std::to_string(i + 1));
  return table;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto put = Put(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

[[noreturn]] void Fail(const std::string& folder, const std::string& what) {
  const int fd = Open(folder + "/failure", kTruncate);
  if (fd >= 0) {
    WriteAll(fd, what + "\n");
    Close(fd);
  }
  std::_Exit(3);
}

// A local time `n` seconds after 2004/01/01 00:00:00, on a calendar of
// 28-day months: always a real date.
platform::LocalTime TimeAt(std::uint64_t n) {
  platform::LocalTime t;
  t.second = static_cast<int>(n % 60);
  t.minute = static_cast<int>(n / 60 % 60);
  t.hour = static_cast<int>(n / 3600 % 24);
  t.day = static_cast<int>(1 + n / 86400 % 28);
  t.month = static_cast<int>(1 + n / (86400 * 28) % 12);
  t.year = static_cast<int>(2004 + n / (86400ull * 28 * 12) % 5000);
  return t;
}

std::string Stamp(const platform::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// A score for the table as it stands: one that takes a given rank, one
// equal to a stored score, or any up to a little above the best.
std::int32_t PickScore(const Table& table, std::mt19937_64& random) {
  const std::int64_t best =
      table[0].empty() ? 0 : killtest::EntryScore(table[0]);
  if (best > 2000000000) return static_cast<std::int32_t>(random() % 1000);
  const int slot = static_cast<int>(random() % 5);
  switch (random() % 4) {
    case 0:
    case 1:  // just above slot `slot`, or small for an empty one
      return table[slot].empty()
                 ? static_cast<std::int32_t>(random() % 50)
                 : static_cast<std::int32_t>(killtest::EntryScore(table[slot]) +
                                             1 + random() % 3);
    case 2:  // a tie
      return table[slot].empty()
                 ? 0
                 : static_cast<std::int32_t>(killtest::EntryScore(table[slot]));
    default:
      return static_cast<std::int32_t>(random() % (best + 10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER SEED\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
  headless::SetExeFolder(folder);

  // The journal only ever grows by whole writes of one line; a line cut by
  // the kill is the last one, and its call had not begun.
  const int journal = Open(folder + "/journal", kAppend);
  if (journal < 0) Fail(folder, "cannot open the journal");

  Table table = ReadTable();
  std::uint64_t seconds = random() % 1000000000;
  if (Put(kStdout, "r", 1) != 1) Fail(folder, "cannot signal");

  for (;;) {
    const std::int32_t score = PickScore(table, random);
    seconds += 1 + random() % 5;
    const platform::LocalTime now = TimeAt(seconds);
    headless::SetLocalTime(now);
    int rank = 0;
    const std::vector<Table> tables = killtest::CallTables(
        table, score, Stamp(now) + "," + std::to_string(score), &rank);
    // Written before the call: a kill during the call finds it complete.
    if (!WriteAll(journal, killtest::EncodeLine(tables)))
      Fail(folder, "cannot write the journal");

    const int got = pmk::RecordScore(score);
    table = ReadTable();
    if (got != rank || table != tables.back())
      Fail(folder, "RecordScore(" + std::to_string(score) + ") returned " +
                       std::to_string(got) + " and left " +
                       killtest::EncodeTable(table) + "; expected " +
                       std::to_string(rank) + " and " +
                       killtest::EncodeTable(tables.back()));
  }
}
