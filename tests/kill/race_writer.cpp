// One of the two games of the race test (race_test.cpp): it records the
// scores it is told into PMK.ini in FOLDER, on the headless backend, and
// can be held at any step of a recording. Built for Linux and, as
// pmk_race_writer.exe, for Windows (run under Wine).
//
// Usage: pmk_race_writer FOLDER
//
// Commands, one a line on standard input; replies, one a line on standard
// output:
//   R SCORE HOLD STAMP  records SCORE at the local time STAMP (seconds, see
//                       killtest::ClockAt); with HOLD >= 0 it stops at that
//                       step of the recording (counted from 0) and says "H
//                       HOLD", then goes on at the line "G". When it finds the
//                       lock taken it says "W" once. It ends with
//                       "D RANK SAVED STEPS".
//   T MS                waits at most MS for the lock from now on; "K".
//   Q                   ends the program.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/ini_internal.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "scores/record_steps.h"
#include "scores/scores.h"
#include "tests/kill/journal.h"

namespace {

int g_hold = -1;
int g_steps = 0;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool ReadLine(std::string* line) {
  char buffer[256];
  if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
  *line = buffer;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r'))
    line->pop_back();
  return true;
}

void AtStep(pmk::scores_testing::Step, const std::string&) {
  if (g_steps++ != g_hold) return;
  Say("H " + std::to_string(g_hold));
  std::string line;
  while (ReadLine(&line) && line != "G") {
  }
}

platform::LocalTime TimeAt(std::uint64_t n) {
  const std::array<int, 6> t = killtest::ClockAt(n);
  platform::LocalTime time;
  time.year = t[0];
  time.month = t[1];
  time.day = t[2];
  time.hour = t[3];
  time.minute = t[4];
  time.second = t[5];
  return time;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  headless::SetExeFolder(argv[1]);
  pmk::scores_testing::SetStepHook(AtStep);
  platform::ini_testing::SetLockBusyHook([] { Say("W"); });
  std::string line;
  while (ReadLine(&line)) {
    long long score = 0, stamp = 0, wait = 0;
    int hold = -1;
    if (std::sscanf(line.c_str(), "R %lld %d %lld", &score, &hold, &stamp) ==
        3) {
      g_hold = hold;
      g_steps = 0;
      headless::SetLocalTime(TimeAt(static_cast<std::uint64_t>(stamp)));
      bool saved = false;
      const int rank =
          pmk::RecordScore(static_cast<std::int32_t>(score), &saved);
      Say("D " + std::to_string(rank) + " " + (saved ? "1" : "0") + " " +
          std::to_string(g_steps));
    } else if (std::sscanf(line.c_str(), "T %lld", &wait) == 1) {
      pmk::scores_testing::SetLockWaitMs(static_cast<std::uint32_t>(wait));
      Say("K");
    } else if (line == "Q") {
      return 0;
    } else {
      Say("? " + line);
    }
  }
  return 0;
}
