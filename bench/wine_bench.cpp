// pmk.exe under Wine on a private Xvfb server: the time from the exec of
// `wine pmk.exe` to its start button mapped, beside two floors timed the
// same way in the same rounds: a minimal Win32 program that shows one
// 80 x 21 popup at the start button's place (bench/win32_floor.cpp), and
// the same with the 1 ms timer resolution the game sets, which loads WINMM.
// What lies between the game and the floors is the game's own share.
//
// The programs run in turn, each round in another order, so that a change
// of the machine's load falls on all three alike. All runs share one Wine
// prefix (made as the Wine tests make theirs) and one persistent Wine
// server, with which Wine's own programs (services, explorer) keep running
// from the warm-up round on, as on any desktop where a Windows program has
// run.
//
// Usage: pmk_bench_wine [rounds]
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/root_watch.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/xharness.h"

namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::RootWatch;
using e2e::Process;
using e2e::XServer;
namespace game = e2e::game;

// One program timed: its name in the rows and its executable in the
// bench's folder.
struct Program {
  std::string name;
  std::string exe;
  std::vector<double> millis;
};

class WineBench {
 public:
  WineBench(const XServer& server, const e2e::TempFolder& folder)
      : server_(server), folder_(folder) {
    wine_ = {{"WINEPREFIX", folder_.File("prefix")},
             {"WINEDEBUG", "-all"},
             {"WINEDLLOVERRIDES", "mscoree,mshtml="},
             {"DISPLAY", server_.DisplayName()},
             {"WAYLAND_DISPLAY", std::nullopt}};
    // Wine refuses a HOME that is not its user's own.
    const char* home = std::getenv("HOME");
    struct stat facts {};
    if (home == nullptr || stat(home, &facts) != 0 ||
        facts.st_uid != getuid()) {
      wine_["HOME"] = folder_.path();
    }
  }
  // Ends every program of the prefix and its server, also after a failure.
  ~WineBench() {
    if (!serverStarted_) return;
    RunToEnd({PMK_BENCH_WINESERVER, "-k"}, "wineserver-k");
    RunToEnd({PMK_BENCH_WINESERVER, "-w"}, "wineserver-w");
  }
  WineBench(const WineBench&) = delete;
  WineBench& operator=(const WineBench&) = delete;

  // The prefix, as scripts/wine-test makes the Wine tests' one, and the
  // persistent server on it.
  bool Prepare(std::string* error) {
    serverStarted_ = true;  // also the one that makes the prefix
    if (!RunToEnd({"bash", PMK_BENCH_WINE_TEST_SCRIPT, "prefix",
                   folder_.File("prefix")},
                  "prefix")) {
      *error = "cannot make a Wine prefix: " +
               e2e::ReadFile(folder_.File("prefix.err"));
      return false;
    }
    // -p10: the server, and Wine's own programs with it, stay 10 s after
    // the last program has gone: longer than the gap between two runs, and
    // they still end after a bench that died. Ready when this returns.
    if (!RunToEnd({PMK_BENCH_WINESERVER, "-p10"}, "wineserver")) {
      *error = "cannot start a persistent Wine server";
      return false;
    }
    return true;
  }

  // One run: exec of `wine exe` to the MapNotify of an 80 x 21 window at
  // the start button's place; then the program is killed and its window
  // awaited gone, so that the next run starts on an empty screen.
  std::optional<double> Run(const std::string& exe, std::string* error) {
    RootWatch watch(server_.display());
    const Clock::time_point exec = Clock::now();
    Process program({PMK_BENCH_WINE, exe}, folder_.path(),
                    e2e::Environment(wine_), folder_.File("run.out"),
                    folder_.File("run.err"));
    if (!program.started()) {
      *error = "cannot start wine";
      return std::nullopt;
    }
    const game::Place at = game::StartButtonPlace();
    e2e::XId window = 0;
    Clock::time_point mapped{};
    watch.Until([&] {
      for (const auto& [id, w] : watch.windows()) {
        if (w.mapped && w.x == at.x && w.y == at.y &&
            w.width == game::kStartWidth && w.height == game::kStartHeight) {
          window = id;
          mapped = w.mappedAt;
          return true;
        }
      }
      return !program.Running();
    });
    // The process alone, not its group: Wine's own programs, started by
    // the first run, stay for the next runs.
    program.Signal(SIGKILL);
    program.WaitExit(10s);
    if (window == 0) {
      *error = "no 80x21 window mapped at (0, " + std::to_string(at.y) +
               "); wine: " + program.Stderr();
      return std::nullopt;
    }
    if (!watch.Until([&] { return watch.windows().count(window) == 0; })) {
      *error = "its window stayed after the program was killed";
      return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(mapped - exec).count();
  }

 private:
  // Runs a helper to its end in the bench's folder; whether it exited
  // with status 0. Its output goes to <log>.out and <log>.err.
  bool RunToEnd(const std::vector<std::string>& argv, const std::string& log) {
    Process helper(argv, folder_.path(), e2e::Environment(wine_),
                   folder_.File(log + ".out"), folder_.File(log + ".err"));
    const auto status = helper.WaitExit(300s);
    return status && status->exited && status->code == 0;
  }

  const XServer& server_;
  const e2e::TempFolder& folder_;
  std::map<std::string, std::optional<std::string>> wine_;
  bool serverStarted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 45;
  if (!XServer::Installed()) {
    std::fputs("pmk_bench_wine: Xvfb is not installed\n", stderr);
    return 1;
  }
  e2e::TempFolder folder("pmk-bench-wine");
  XServer server(game::kScreenWidth, game::kScreenHeight,
                 folder.File("xvfb.log"));
  if (!server.ok()) {
    std::fprintf(stderr, "pmk_bench_wine: %s\n", server.error().c_str());
    return 1;
  }
  std::vector<Program> programs = {
      {"pmk.exe", PMK_BENCH_PMK_EXE, {}},
      {"minimal", PMK_BENCH_FLOOR_EXE, {}},
      {"minimal + WINMM", PMK_BENCH_FLOOR_WINMM_EXE, {}}};
  // Copies in the bench's folder: the game keeps PMK.ini beside itself.
  for (Program& p : programs) {
    const std::string copy =
        folder.File(p.exe.substr(p.exe.find_last_of('/') + 1));
    if (!e2e::CopyExecutable(p.exe, copy)) {
      std::fprintf(stderr, "pmk_bench_wine: cannot copy %s\n", p.exe.c_str());
      return 1;
    }
    p.exe = copy;
  }
  WineBench bench(server, folder);
  std::string error;
  if (!bench.Prepare(&error)) {
    std::fprintf(stderr, "pmk_bench_wine: %s\n", error.c_str());
    return 1;
  }
  // Round 0 is a warm-up, not counted: it starts Wine's own programs and
  // brings the DLLs and fonts into the page cache.
  const std::size_t n = programs.size();
  for (int round = 0; round <= rounds; ++round) {
    for (std::size_t k = 0; k < n; ++k) {
      Program& p = programs[(k + round) % n];
      const auto millis = bench.Run(p.exe, &error);
      if (!millis) {
        std::fprintf(stderr, "pmk_bench_wine: round %d, %s: %s\n", round,
                     p.name.c_str(), error.c_str());
        return 1;
      }
      if (round > 0) p.millis.push_back(*millis);
    }
  }

  const std::string note =
      std::to_string(rounds) +
      " rounds after one warm-up, the three programs in turn (the order "
      "rotated each round); exec of `wine EXE` to the MapNotify of its "
      "80x21 window at (0,747) on Xvfb 1024x768, one prefix and one "
      "persistent wineserver (-p10)";
  const bench::Summary game = bench::Summarize(programs[0].millis);
  const bench::Summary floor = bench::Summarize(programs[1].millis);
  const bench::Summary winmm = bench::Summarize(programs[2].millis);
  bench::PrintRow("pmk.exe under Wine: exec to start button mapped", "ms", game,
                  1, "", "", note);
  bench::PrintRow(
      "minimal Win32 program under Wine: exec to its window mapped", "ms",
      floor, 1, "", "",
      "no game: one 80x21 WS_POPUP at the start button's place, painted "
      "white; imports GDI32, KERNEL32, USER32, msvcrt");
  bench::PrintRow(
      "minimal Win32 program + timeBeginPeriod(1) (WINMM) under Wine", "ms",
      winmm, 1, "", "",
      "the same, and the 1 ms timer resolution the game sets at start-up, "
      "which loads WINMM");
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  // Within a round the three ran under about the same load: the median of
  // the rounds' ratios is steadier than the ratio of the medians.
  const auto perRound = [&](const Program& to) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < to.millis.size(); ++i) {
      ratios.push_back(ratio(programs[0].millis[i], to.millis[i]));
    }
    return bench::Fixed(bench::Summarize(ratios).median, 2);
  };
  bench::Summary toFloor;
  toFloor.median = toFloor.min = toFloor.max = ratio(game.median, floor.median);
  toFloor.n = 1;
  bench::PrintRow("pmk.exe / minimal Win32 program", "x", toFloor, 2, "", "",
                  "ratio of the medians (median of the rounds' ratios: " +
                      perRound(programs[1]) + "); to the one with WINMM: " +
                      bench::Fixed(ratio(game.median, winmm.median), 2) +
                      " (rounds: " + perRound(programs[2]) + ")");
  return 0;
}
