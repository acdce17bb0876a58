// The real game on a private Xvfb server: the time from exec to the start
// button, processor use in the three waiting states beside a polling loop,
// the time from the press on the warship to the boards, memory in a stage,
// and (in a child on the same server) the accuracy of Wait.
//
// Windows are seen as the X server reports them (bench/root_watch.h): a
// mapping is timed to its event, not to a polling period.
//
// Usage: pmk_bench_x <pmk> <pmk_bench_busy_loop> <pmk_bench_wait>
//                    <pmk_bench_bare_windows> [runs] [parts]
// parts: a comma-separated choice of stage, plain (beside stage), idle,
// wait (default all).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "bench/root_watch.h"
#include "bench/x_record.h"
#include "shapes/pictures.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/xharness.h"

namespace {

using namespace std::chrono_literals;
using bench::RootWatch;
using Clock = std::chrono::steady_clock;
using e2e::Process;
using e2e::TopWindow;
using e2e::XServer;
namespace game = e2e::game;

double MillisBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A start-up is timed only once the program before it has had time to go:
// its exit (the server destroying its windows, the system taking back its
// memory) would otherwise fall on whichever start comes next, the game's
// or the floor's, and tilt their ratio.
void SettleBeforeStart() { std::this_thread::sleep_for(500ms); }

// ---------------------------------------------------------------------------
// The game's process

struct Memory {
  double rssMiB = 0, hwmMiB = 0;
};

Memory ReadMemory(int pid) {
  Memory m;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream in(line);
    std::string key;
    double kB = 0;
    in >> key >> kB;
    if (key == "VmRSS:") m.rssMiB = kB / 1024;
    if (key == "VmHWM:") m.hwmMiB = kB / 1024;
  }
  return m;
}

// Processor time of a process: utime + stime in clock ticks from
// /proc/<pid>/stat (all threads), and the finer on-processor time and the
// number of times scheduled from each thread's schedstat.
struct Cpu {
  long long ticks = 0;
  long long runNs = 0;
  long long slices = 0;
};

Cpu ReadCpu(int pid) {
  Cpu c;
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream stat(base + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)),
                   std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold
  // spaces: state is field 3, utime 14, stime 15.
  const std::size_t close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream in(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 15 && in >> field; ++i) {
      if (i == 14 || i == 15) c.ticks += std::atoll(field.c_str());
    }
  }
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator(base + "/task", ec)) {
    std::ifstream sched(task.path() / "schedstat");
    long long run = 0, wait = 0, slices = 0;
    if (sched >> run >> wait >> slices) {
      c.runNs += run;
      c.slices += slices;
    }
  }
  return c;
}

// Processor use over `seconds` one-second windows, in % of one core.
struct Idle {
  std::vector<double> perSecond;  // from clock ticks
  long long ticks = 0;            // over the whole time
  double totalPercent = 0;        // from clock ticks
  double schedPercent = 0;        // from schedstat
  double wakeupsPerSecond = 0;
};

Idle MeasureIdle(int pid, int seconds) {
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  Idle idle;
  const Clock::time_point start = Clock::now();
  const Cpu first = ReadCpu(pid);
  Cpu last = first;
  Clock::time_point lastAt = start;
  for (int i = 1; i <= seconds; ++i) {
    std::this_thread::sleep_until(start + std::chrono::seconds(i));
    const Cpu now = ReadCpu(pid);
    const Clock::time_point at = Clock::now();
    const double wall = std::chrono::duration<double>(at - lastAt).count();
    idle.perSecond.push_back(100.0 * (now.ticks - last.ticks) / tick / wall);
    last = now;
    lastAt = at;
  }
  const double wall = std::chrono::duration<double>(lastAt - start).count();
  idle.ticks = last.ticks - first.ticks;
  idle.totalPercent = 100.0 * idle.ticks / tick / wall;
  idle.schedPercent = 100.0 * (last.runNs - first.runNs) / 1e9 / wall;
  idle.wakeupsPerSecond = (last.slices - first.slices) / wall;
  return idle;
}

void PrintIdle(const std::string& what, const Idle& idle, bool goal) {
  const bool met = idle.ticks == 0;
  bench::PrintRow("idle processor use, " + what, "% of a core",
                  bench::Summarize(idle.perSecond), 1, goal ? "0.0 %" : "",
                  goal ? bench::Verdict(met) : "",
                  "10 one-second windows; over 10 s: " +
                      bench::Fixed(idle.totalPercent, 2) + " % (" +
                      std::to_string(idle.ticks) + " ticks), on-CPU " +
                      bench::Fixed(idle.schedPercent, 3) + " %, " +
                      bench::Fixed(idle.wakeupsPerSecond, 1) + " wakeups/s");
}

class Bench {
 public:
  // `scale`: the game's scale, set through PMK_SCALE when above 1; the
  // server must be large enough for it.
  Bench(XServer& server, std::string pmk, std::string folder, int scale = 1)
      : server_(server),
        pmk_(std::move(pmk)),
        folder_(std::move(folder)),
        scale_(scale) {}

  std::vector<std::string> Env() const {
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", server_.DisplayName()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt},
        {"PMK_SCALE", std::nullopt}};
    if (scale_ > 1) env["PMK_SCALE"] = std::to_string(scale_);
    return e2e::Environment(env);
  }

  std::unique_ptr<Process> Launch() {
    auto p = std::make_unique<Process>(std::vector<std::string>{pmk_}, folder_,
                                       Env(), folder_ + "/pmk.out",
                                       folder_ + "/pmk.err");
    return p->started() ? std::move(p) : nullptr;
  }

  // The start button's window once its pixels show the picture.
  std::optional<TopWindow> WaitPainted(Clock::time_point* paintedAt) {
    const e2e::Mask outline =
        game::CellShapeMask(11, game::kStartWidth, game::kStartHeight);
    std::optional<TopWindow> painted;
    const Clock::time_point deadline = Clock::now() + e2e::kPatience;
    while (Clock::now() < deadline) {
      const auto stack = server_.MappedWindows();
      const auto button = game::WindowAt(stack, game::StartButtonPlace(),
                                         game::kStartWidth, game::kStartHeight);
      if (button &&
          game::CompareWithPicture(*button, outline, pmk::StartButtonGrid(),
                                   XServer::VisibleMask(*button, stack),
                                   server_.Grab(*button))
              .empty()) {
        *paintedAt = Clock::now();
        return button;
      }
      std::this_thread::sleep_for(500us);
    }
    return std::nullopt;
  }

  // Clicks a cell at its centre and waits until the cell shows `shape`'s
  // outline; its window's id in `id` when asked.
  bool ClickCell(game::Board board, int position, int shape,
                 e2e::XId* id = nullptr) {
    const game::Place at = game::CellPlace(board, position);
    server_.Click(at.x + scale_ * game::kCellSize / 2,
                  at.y + scale_ * game::kCellSize / 2);
    const e2e::Mask outline =
        game::CellShapeMask(shape, game::kCellSize, game::kCellSize);
    return e2e::WaitFor([&] {
      const auto cell =
          game::CellWindow(server_.MappedWindows(), board, position);
      if (cell && id != nullptr) *id = cell->id;
      return cell && cell->ShapeMask() == outline;
    });
  }

  bool ClickPlayerCell(int position, int shape) {
    return ClickCell(game::Board::Player, position, shape);
  }

  // Waits for the balloon's three pieces, over the computer's board when
  // `overComputer`.
  bool WaitBalloon(bool overComputer) {
    const int computerLeft = game::CellPlace(game::Board::Computer, 0).x;
    return e2e::WaitFor([&] {
      const auto pieces = game::BalloonPieces(server_.MappedWindows());
      if (pieces.size() != 3) return false;
      return overComputer == (pieces.front().x >= computerLeft - 20 * scale_);
    });
  }

  void Stop(std::unique_ptr<Process>& game) {
    if (!game) return;
    game->Signal(SIGTERM);
    game->WaitExit(5s);
    game.reset();
  }

  struct StageRun {
    bool ok = false;
    std::string error;
    double startupMs = 0, paintedMs = 0, boardsMs = 0, balloonMs = 0;
    double boardsCpuMs = 0;         // the game's processor time meanwhile
    bench::XTraffic boardsTraffic;  // press to boards mapped
    bench::XTraffic shipTraffic;    // the click that places the first ship
    bench::XTraffic aimTraffic;     // the click that aims the first bomb
    e2e::XId aimedCell = 0;         // the cell that click changed
    Memory atStart, inStage;
  };

  // Starts the game and times exec to its start button's MapNotify; the
  // game keeps running. nullptr (and `error`) when it never came.
  // `watch` follows the root from before the exec, whose time is `exec`.
  std::unique_ptr<Process> Start(RootWatch& watch, Clock::time_point* exec,
                                 double* startupMs, std::string* error) {
    *exec = Clock::now();
    auto game = Launch();
    if (!game) {
      *error = "cannot start " + pmk_;
      return nullptr;
    }
    const game::Place buttonAt = game::StartButtonPlace();
    Clock::time_point mapped{};
    const bool up = watch.Until([&] {
      for (const auto& [id, w] : watch.windows()) {
        if (w.mapped && w.x == buttonAt.x && w.y == buttonAt.y &&
            w.width == scale_ * game::kStartWidth &&
            w.height == scale_ * game::kStartHeight) {
          mapped = w.mappedAt;
          return true;
        }
      }
      return !game->Running();
    });
    if (!up || !game->Running()) {
      *error = "no start button mapped; pmk: " + game->Stderr();
      Stop(game);
      return nullptr;
    }
    *startupMs = MillisBetween(*exec, mapped);
    return game;
  }

  // Start-up alone: exec to the start button mapped, then the game ends.
  std::optional<double> RunStartup() {
    double ms = 0;
    std::string error;
    SettleBeforeStart();
    RootWatch watch(server_.display());
    Clock::time_point exec{};
    auto game = Start(watch, &exec, &ms, &error);
    if (!game) return std::nullopt;
    Stop(game);
    return ms;
  }

  // One run: exec to the start button, the press to the boards, one ship.
  StageRun RunStage() {
    StageRun run;
    SettleBeforeStart();
    RootWatch watch(server_.display());
    Clock::time_point exec{};
    auto game = Start(watch, &exec, &run.startupMs, &run.error);
    if (!game) return run;
    // Ends the run early: what went wrong, the game stopped.
    const auto fail = [&](const char* why) {
      run.error = why;
      Stop(game);
      return run;
    };
    Clock::time_point painted{};
    const auto button = WaitPainted(&painted);
    if (!button) return fail("the start button never showed its picture");
    run.paintedMs = MillisBetween(exec, painted);
    std::this_thread::sleep_for(300ms);
    run.atStart = ReadMemory(game->pid());

    // The press on the warship (window x below 55; (25, 11) is inside).
    server_.MoveMouse(button->x + 25 * scale_, button->y + 11 * scale_);
    bench::XRecorder recorder(server_.DisplayName(), button->id);
    recorder.Start();
    const Cpu before = ReadCpu(game->pid());
    const Clock::time_point press = Clock::now();
    server_.ButtonDown(e2e::kLeftButton);
    server_.ButtonUp(e2e::kLeftButton);
    Clock::time_point boardsAt = press;
    const bool boards = watch.Until([&] {
      Clock::time_point latest = press;
      const int cells = watch.CountMapped(press, scale_ * game::kCellSize,
                                          scale_ * game::kCellSize, &latest);
      const int panels =
          watch.CountMapped(press, scale_ * game::kPanelWidth,
                            scale_ * game::kPanelHeight, &latest);
      boardsAt = latest;
      return (cells >= 100 && panels >= 1) || !game->Running();
    });
    if (!boards || !game->Running()) return fail("the boards did not come up");
    run.boardsMs = MillisBetween(press, boardsAt);
    run.boardsCpuMs = (ReadCpu(game->pid()).runNs - before.runNs) / 1e6;
    run.boardsTraffic = recorder.Stop();
    // The balloon last: its pieces stand above the top row of cells.
    const int rowTop = game::CellPlace(game::Board::Player, 0).y;
    Clock::time_point balloonAt = press;
    watch.Until([&] {
      int pieces = 0;
      for (const auto& [id, w] : watch.windows()) {
        if (w.InSight() && w.mappedAt >= press && w.y + w.height <= rowTop &&
            w.y > rowTop - 40 * scale_) {
          ++pieces;
          balloonAt = std::max(balloonAt, w.mappedAt);
        }
      }
      return pieces >= 3 || !game->Running();
    });
    run.balloonMs = MillisBetween(press, balloonAt);

    if (!WaitBalloon(false)) return fail("no balloon");
    std::this_thread::sleep_for(300ms);
    recorder.Start();
    const bool ship = ClickPlayerCell(0, 4);
    std::this_thread::sleep_for(300ms);
    run.shipTraffic = recorder.Stop();
    if (!ship) return fail("the first ship did not stand");
    std::this_thread::sleep_for(300ms);
    run.inStage = ReadMemory(game->pid());

    // One cell's picture change: the first bomb aimed gives the cell the
    // aimed look (its picture and outline), and the balloon its next text.
    if (!ClickPlayerCell(10, 4) || !ClickPlayerCell(20, 4) ||
        !WaitBalloon(true))
      return fail("no bomb instruction after the fleet stood");
    std::this_thread::sleep_for(300ms);
    recorder.Start();
    const bool aimed = ClickCell(game::Board::Computer, 0, 3, &run.aimedCell);
    std::this_thread::sleep_for(300ms);
    run.aimTraffic = recorder.Stop();
    if (!aimed) return fail("the first bomb was not aimed");
    run.ok = true;
    Stop(game);
    return run;
  }

  // The waiting states, 10 s each: the start button, "SET3", "BOM6".
  bool RunIdle(Idle* start, Idle* set3, Idle* bom6, std::string* error) {
    auto game = Launch();
    Clock::time_point painted{};
    const auto button = game ? WaitPainted(&painted) : std::nullopt;
    if (!button) {
      *error = "no start button for the idle run";
      Stop(game);
      return false;
    }
    std::this_thread::sleep_for(1s);
    *start = MeasureIdle(game->pid(), 10);

    server_.Click(button->x + 25, button->y + 11);
    if (!WaitBalloon(false)) {
      *error = "no stage for the idle run";
      Stop(game);
      return false;
    }
    std::this_thread::sleep_for(1s);
    *set3 = MeasureIdle(game->pid(), 10);

    for (int bow : {0, 10, 20}) {
      if (!ClickPlayerCell(bow, 4)) {
        *error = "a ship did not stand in the idle run";
        Stop(game);
        return false;
      }
    }
    if (!WaitBalloon(true)) {
      *error = "no bomb instruction in the idle run";
      Stop(game);
      return false;
    }
    std::this_thread::sleep_for(1s);
    *bom6 = MeasureIdle(game->pid(), 10);
    Stop(game);
    return true;
  }

 private:
  XServer& server_;
  std::string pmk_;
  std::string folder_;
  int scale_ = 1;
};

std::vector<double> Field(const std::vector<Bench::StageRun>& runs,
                          double Bench::StageRun::*field) {
  std::vector<double> values;
  for (const auto& r : runs) values.push_back(r.*field);
  return values;
}

std::vector<double> MemoryField(const std::vector<Bench::StageRun>& runs,
                                Memory Bench::StageRun::*where,
                                double Memory::*field) {
  std::vector<double> values;
  for (const auto& r : runs) values.push_back(r.*where.*field);
  return values;
}

// Rows of X traffic: requests, replies and events per `per` (windows or
// picture changes), each over the runs, the last run's kinds in the note.
void PrintTrafficRows(const std::vector<Bench::StageRun>& stageRuns,
                      bench::XTraffic Bench::StageRun::*field,
                      const std::string& what, double per,
                      const std::string& requestGoal, double requestLimit,
                      const std::string& replyGoal, double replyLimit) {
  std::vector<double> requests, replies, events;
  for (const auto& r : stageRuns) {
    requests.push_back((r.*field).requests / per);
    replies.push_back(((r.*field).replies + (r.*field).errors) / per);
    events.push_back((r.*field).events / per);
  }
  if (stageRuns.empty()) return;
  const bench::XTraffic& last = stageRuns.back().*field;
  const bench::Summary req = bench::Summarize(requests);
  const bench::Summary rep = bench::Summarize(replies);
  bench::PrintRow(
      "X requests " + what, "requests", req, 1, requestGoal,
      requestGoal.empty() ? "" : bench::Verdict(req.max <= requestLimit),
      "X RECORD of the game's client; last run " +
          std::to_string(last.requests) + ": " +
          bench::Breakdown(last.requestsByName, 12));
  bench::PrintRow(
      "X replies (round trips) " + what, "replies", rep, 2, replyGoal,
      replyGoal.empty() ? "" : bench::Verdict(rep.max <= replyLimit),
      "replies and errors the game's client asked for; last run " +
          std::to_string(last.replies) + " replies, " +
          std::to_string(last.errors) + " errors");
  bench::PrintRow("X events " + what, "events", bench::Summarize(events), 1, "",
                  "",
                  "last run " + std::to_string(last.events) + ": " +
                      bench::Breakdown(last.eventsByName, 8));
}

// One cell's picture change on its own: the requests the aiming click sent
// to the aimed cell's window, and how many of them painted it, beside the
// whole click (the balloon's next text and the counters too).
void PrintCellChangeRows(const std::vector<Bench::StageRun>& stageRuns) {
  if (stageRuns.empty()) return;
  std::vector<double> requests, paints, clickRequests, clickReplies;
  for (const auto& r : stageRuns) {
    requests.push_back(
        static_cast<double>(r.aimTraffic.RequestsOn(r.aimedCell)));
    paints.push_back(static_cast<double>(r.aimTraffic.PaintsOn(r.aimedCell)));
    clickRequests.push_back(static_cast<double>(r.aimTraffic.requests));
    clickReplies.push_back(
        static_cast<double>(r.aimTraffic.replies + r.aimTraffic.errors));
  }
  const Bench::StageRun& last = stageRuns.back();
  const auto kinds = last.aimTraffic.requestsByWindow.find(last.aimedCell);
  const bench::Summary req = bench::Summarize(requests);
  const bench::Summary paint = bench::Summarize(paints);
  bench::PrintRow(
      "X requests on the cell's window, one cell's picture change (aimed)",
      "requests", req, 1, "<= 10 (every run)", bench::Verdict(req.max <= 10),
      "X RECORD, the requests naming the aimed cell's window; last run: " +
          (kinds == last.aimTraffic.requestsByWindow.end()
               ? std::string("none")
               : bench::Breakdown(kinds->second, 8)));
  bench::PrintRow("paints of the cell, one cell's picture change (aimed)",
                  "PutImage", paint, 1, "1 (every run)",
                  bench::Verdict(paint.min == 1 && paint.max == 1),
                  "PutImage requests on the aimed cell's window");
  bench::PrintRow(
      "X requests of the aiming click (the cell, the balloon, the counters)",
      "requests", bench::Summarize(clickRequests), 1, "", "",
      "last run " + std::to_string(last.aimTraffic.requests) + ": " +
          bench::Breakdown(last.aimTraffic.requestsByName, 12));
  bench::PrintRow("X replies (round trips) of the aiming click", "replies",
                  bench::Summarize(clickReplies), 1, "", "",
                  "replies and errors the game's client asked for");
}

void PrintStageRows(const std::vector<Bench::StageRun>& stageRuns, int runs) {
  const std::string note = std::to_string(runs) + " runs after one warm-up";
  const bench::Summary startup =
      bench::Summarize(Field(stageRuns, &Bench::StageRun::startupMs));
  bench::PrintRow("start-up: exec to start button mapped", "ms", startup, 1,
                  "<= 60 (median)", bench::Verdict(startup.median <= 60),
                  note + "; MapNotify on the root");
  bench::PrintRow(
      "start-up: exec to start button painted", "ms",
      bench::Summarize(Field(stageRuns, &Bench::StageRun::paintedMs)), 1, "",
      "", "its pixels read back every 0.5 ms");
  const bench::Summary boards =
      bench::Summarize(Field(stageRuns, &Bench::StageRun::boardsMs));
  bench::PrintRow("press on warship to 100 cells + panel mapped", "ms", boards,
                  1, "<= 100 (median)", bench::Verdict(boards.median <= 100),
                  note + "; XTest press, MapNotify of 12x12 and 73x33");
  bench::PrintRow(
      "game's processor time, press to boards mapped", "ms",
      bench::Summarize(Field(stageRuns, &Bench::StageRun::boardsCpuMs)), 1, "",
      "", "all its threads, from schedstat, read once the boards stand");
  PrintTrafficRows(stageRuns, &Bench::StageRun::boardsTraffic,
                   "per board window, press to boards mapped", 101,
                   "<= 8 (every run)", 8, "0 (every run)", 0);
  PrintTrafficRows(stageRuns, &Bench::StageRun::shipTraffic,
                   "per picture change, a ship placed (4 cells, the balloon)",
                   4, "", 0, "", 0);
  PrintCellChangeRows(stageRuns);
  bench::PrintRow(
      "press on warship to balloon mapped", "ms",
      bench::Summarize(Field(stageRuns, &Bench::StageRun::balloonMs)), 1, "",
      "", "the stage takes clicks from here");
  bench::PrintRow("memory at the start button: VmRSS", "MiB",
                  bench::Summarize(MemoryField(
                      stageRuns, &Bench::StageRun::atStart, &Memory::rssMiB)),
                  1, "", "", note);
  const bench::Summary rss = bench::Summarize(
      MemoryField(stageRuns, &Bench::StageRun::inStage, &Memory::rssMiB));
  const bench::Summary hwm = bench::Summarize(
      MemoryField(stageRuns, &Bench::StageRun::inStage, &Memory::hwmMiB));
  bench::PrintRow("memory in a stage: VmRSS", "MiB", rss, 1, "< 45 (every run)",
                  bench::Verdict(rss.max < 45),
                  "boards built, one ship placed; " + note);
  bench::PrintRow("memory in a stage: VmHWM (peak)", "MiB", hwm, 1,
                  "< 45 (every run)", bench::Verdict(hwm.max < 45),
                  "the peak up to that moment");
}

// The boards and memory at scale 2 (PMK_SCALE=2) on a 2048 x 1536 server,
// beside those at scale 1 of the same run.
bool RunScaleTwo(const std::string& binary, int runs,
                 const std::vector<Bench::StageRun>& atOne) {
  e2e::TempFolder folder("pmk-bench-2x");
  XServer server(2 * game::kScreenWidth, 2 * game::kScreenHeight,
                 folder.File("xvfb.log"));
  if (!server.ok()) {
    std::fprintf(stderr, "pmk_bench_x: %s\n", server.error().c_str());
    return false;
  }
  const std::string pmk = folder.File("pmk");
  if (!e2e::CopyExecutable(binary, pmk)) return false;
  game::SetView(2, 2 * game::kScreenHeight);
  Bench bench(server, pmk, folder.path(), 2);
  std::vector<Bench::StageRun> atTwo;
  for (int i = 0; i <= runs; ++i) {
    Bench::StageRun run = bench.RunStage();
    if (!run.ok) {
      std::fprintf(stderr, "pmk_bench_x: run %d at scale 2: %s\n", i,
                   run.error.c_str());
      game::SetView(1, game::kBottom);
      return false;
    }
    if (i > 0) atTwo.push_back(run);
  }
  game::SetView(1, game::kBottom);
  const std::string note = std::to_string(runs) +
                           " runs after one warm-up, on 2048 x 1536, "
                           "PMK_SCALE=2";
  const bench::Summary boards =
      bench::Summarize(Field(atTwo, &Bench::StageRun::boardsMs));
  const double oneMedian =
      atOne.empty()
          ? 0
          : bench::Summarize(Field(atOne, &Bench::StageRun::boardsMs)).median;
  const double limit = 1.3 * oneMedian;
  char goal[64];
  std::snprintf(goal, sizeof goal, "<= %.1f (1.3 x scale 1)", limit);
  bench::PrintRow("scale 2: press on warship to 100 cells + panel mapped", "ms",
                  boards, 1, oneMedian > 0 ? goal : "",
                  oneMedian > 0 ? bench::Verdict(boards.median <= limit) : "",
                  note + "; MapNotify of 24x24 and 146x66");
  bench::PrintRow("scale 2: memory at the start button: VmRSS", "MiB",
                  bench::Summarize(MemoryField(atTwo, &Bench::StageRun::atStart,
                                               &Memory::rssMiB)),
                  1, "", "", note);
  bench::PrintRow("scale 2: memory in a stage: VmRSS", "MiB",
                  bench::Summarize(MemoryField(atTwo, &Bench::StageRun::inStage,
                                               &Memory::rssMiB)),
                  1, "", "", "boards built, one ship placed; " + note);
  bench::PrintRow("scale 2: memory in a stage: VmHWM (peak)", "MiB",
                  bench::Summarize(MemoryField(atTwo, &Bench::StageRun::inStage,
                                               &Memory::hwmMiB)),
                  1, "", "", "the peak up to that moment");
  return true;
}

// The three waiting states of the game, then the polling loop on the same
// server, measured the same way.
bool RunIdle(Bench& bench, XServer& server, const e2e::TempFolder& folder,
             const std::string& busyLoop) {
  Idle start, set3, bom6;
  std::string error;
  if (!bench.RunIdle(&start, &set3, &bom6, &error)) {
    std::fprintf(stderr, "pmk_bench_x: %s\n", error.c_str());
    return false;
  }
  PrintIdle("start button", start, true);
  PrintIdle("SET3 (ship placement)", set3, true);
  PrintIdle("BOM6 (aiming)", bom6, true);

  {
    Process busy({busyLoop, "13"}, folder.path(), bench.Env(),
                 folder.File("busy.out"), folder.File("busy.err"));
    const bool shown = e2e::WaitFor([&] {
      return server
          .FindWindow([](const TopWindow& w) {
            return w.x == 200 && w.y == 200 && w.width == 80;
          })
          .has_value();
    });
    if (!shown) {
      std::fprintf(stderr, "pmk_bench_x: the polling loop showed nothing: %s\n",
                   busy.Stderr().c_str());
      return false;
    }
    std::this_thread::sleep_for(1s);
    PrintIdle("polling loop (processEvents in a loop)",
              MeasureIdle(busy.pid(), 10), false);
    busy.WaitExit(10s);
  }

  return true;
}

// The floor under start-up: exec to the window of a plain Qt program (the
// polling loop, which shows one 80 x 21 window at once) mapped. One run;
// nullopt when the window never came.
std::optional<double> PlainStartup(Bench& bench, XServer& server,
                                   const e2e::TempFolder& folder,
                                   const std::string& program) {
  SettleBeforeStart();
  RootWatch watch(server.display());
  const Clock::time_point exec = Clock::now();
  Process plain({program, "2"}, folder.path(), bench.Env(),
                folder.File("plain.out"), folder.File("plain.err"));
  Clock::time_point mapped{};
  const bool up = watch.Until([&] {
    for (const auto& [id, w] : watch.windows()) {
      if (w.mapped && w.x == 200 && w.y == 200 && w.width == 80 &&
          w.height == 21) {
        mapped = w.mappedAt;
        return true;
      }
    }
    return !plain.Running();
  });
  plain.Signal(SIGTERM);
  plain.WaitExit(5s);
  if (!up || mapped == Clock::time_point{}) return std::nullopt;
  return MillisBetween(exec, mapped);
}

// The floor under the boards: plain Qt making 100 such windows, timed by
// their mappings against the start it reports. One run.
std::optional<double> PlainWindows(Bench& bench, XServer& server,
                                   const e2e::TempFolder& folder,
                                   const std::string& program,
                                   const std::string& depth = "",
                                   int count = 100) {
  RootWatch watch(server.display());
  // A start left from the run before must not be read for this one.
  const std::string out = folder.File("windows.out");
  std::filesystem::remove(out);
  std::vector<std::string> args{program, "1"};
  if (!depth.empty()) args.push_back(depth);
  Process plain(args, folder.path(), bench.Env(), out,
                folder.File("windows.err"));
  std::optional<double> millis;
  Clock::time_point start{};
  watch.Until(
      [&] {
        if (start == Clock::time_point{}) {
          std::istringstream line(e2e::ReadFile(out));
          long long ns = 0;
          if (line >> ns) {
            start = Clock::time_point(std::chrono::nanoseconds(ns));
          }
        }
        Clock::time_point latest = start;
        if (start != Clock::time_point{} &&
            watch.CountMapped(start, game::kCellSize, game::kCellSize,
                              &latest) >= count) {
          millis = MillisBetween(start, latest);
        }
        return millis.has_value() || !plain.Running();
      },
      60s);
  plain.WaitExit(10s);
  return millis;
}

// The floor under a stage's memory: plain Qt holding the boards' 100
// windows (with `texts`, also a panel of digit labels and a balloon's line
// in the Japanese face), read as the game's is, 300 ms after they stand.
std::optional<Memory> PlainMemory(Bench& bench, const e2e::TempFolder& folder,
                                  const std::string& program, bool texts) {
  const std::string out = folder.File("memory.out");
  std::filesystem::remove(out);
  std::vector<std::string> args{program, "hold"};
  if (texts) args.push_back("texts");
  Process plain(args, folder.path(), bench.Env(), out,
                folder.File("memory.err"));
  const bool shown = e2e::WaitFor(
      [&] {
        return e2e::ReadFile(out).find("shown") != std::string::npos ||
               !plain.Running();
      },
      60s);
  std::optional<Memory> memory;
  if (shown && plain.Running()) {
    std::this_thread::sleep_for(300ms);
    memory = ReadMemory(plain.pid());
  }
  plain.Signal(SIGTERM);
  plain.WaitExit(5s);
  return memory;
}

void PrintPlainRows(const std::vector<double>& startup,
                    const std::vector<double>& windows, int runs) {
  const std::string note =
      std::to_string(runs) + " runs, each right after a run of the game";
  bench::PrintRow("plain Qt: exec to one 80x21 window mapped", "ms",
                  bench::Summarize(startup), 1, "", "",
                  "no game: QApplication and one window, the floor under "
                  "start-up; " +
                      note);
  bench::PrintRow("plain Qt: 100 shaped 12x12 windows mapped", "ms",
                  bench::Summarize(windows), 1, "", "",
                  "no game: the cells' flags and mask, events pumped after "
                  "every pair, the floor under the boards; " +
                      note);
}

// The floors beside the game: plain Xlib mapping 101 shaped windows, and
// the game's figures set against them and against plain Qt.
void PrintFloorRows(const std::vector<Bench::StageRun>& stageRuns,
                    const std::vector<double>& plainWindows,
                    const std::vector<double>& xlib24,
                    const std::vector<double>& xlib32,
                    const std::vector<double>& plainMemory,
                    const std::vector<double>& plainTextMemory,
                    const std::vector<double>& gameStarts,
                    const std::vector<double>& plainStarts, int runs) {
  const std::string note =
      std::to_string(runs) + " runs, each right after a run of the game";
  const bench::Summary x24 = bench::Summarize(xlib24);
  const bench::Summary x32 = bench::Summarize(xlib32);
  bench::PrintRow("plain Xlib: 101 shaped 12x12 windows mapped, 24-bit", "ms",
                  x24, 2, "", "",
                  "no toolkit: create, shape, map, one PutImage each, one "
                  "flush; " +
                      note);
  bench::PrintRow("plain Xlib: 101 shaped 12x12 windows mapped, 32-bit", "ms",
                  x32, 2, "", "", "the same on an ARGB visual; " + note);
  const double boards =
      bench::Summarize(Field(stageRuns, &Bench::StageRun::boardsMs)).median;
  const double qtWindows = bench::Summarize(plainWindows).median;
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  const auto one = [](double v) {
    bench::Summary s;
    s.median = s.min = s.max = v;
    s.n = 1;
    return s;
  };
  const double toQt = ratio(boards, qtWindows);
  const double toXlib = ratio(boards, x24.median);
  // The start-up ratio from the interleaved rounds: at about 20 ms a start,
  // five runs of each leave the ratio to the load of the moment.
  const double start = ratio(bench::Summarize(gameStarts).median,
                             bench::Summarize(plainStarts).median);
  std::vector<double> roundRatios;
  for (std::size_t i = 0; i < gameStarts.size() && i < plainStarts.size();
       ++i) {
    roundRatios.push_back(ratio(gameStarts[i], plainStarts[i]));
  }
  bench::PrintRow("start-up, interleaved: exec to start button mapped", "ms",
                  bench::Summarize(gameStarts), 1, "", "",
                  std::to_string(gameStarts.size()) +
                      " rounds of the game and plain Qt's one window in "
                      "turn, the order swapped each round");
  bench::PrintRow("plain Qt, interleaved: exec to one 80x21 window mapped",
                  "ms", bench::Summarize(plainStarts), 1, "", "",
                  "the same rounds");
  bench::PrintRow("boards / plain Qt's 100 windows", "x", one(toQt), 2,
                  "<= 0.2", bench::Verdict(toQt <= 0.2),
                  "ratio of the medians");
  bench::PrintRow("boards / plain Xlib's 101 windows (24-bit)", "x",
                  one(toXlib), 1, "<= 6", bench::Verdict(toXlib <= 6),
                  "ratio of the medians");
  bench::PrintRow("start-up / plain Qt's one window", "x", one(start), 2,
                  "<= 1.05", bench::Verdict(start <= 1.05),
                  "ratio of the interleaved medians; median of the rounds' "
                  "ratios " +
                      bench::Fixed(bench::Summarize(roundRatios).median, 2));

  bench::PrintRow("plain Qt: memory with its 100 windows shown: VmRSS", "MiB",
                  bench::Summarize(plainMemory), 1, "", "",
                  "no game: the floor under a stage's memory; " + note);
  bench::PrintRow(
      "plain Qt: the same with a stage's texts drawn: VmRSS", "MiB",
      bench::Summarize(plainTextMemory), 1, "", "",
      "and a panel of two digit labels and a balloon's line in IPAPGothic, "
      "11 px; " +
          note);
  const double stage =
      bench::Summarize(
          MemoryField(stageRuns, &Bench::StageRun::inStage, &Memory::rssMiB))
          .median;
  const double toPlain = ratio(stage, bench::Summarize(plainMemory).median);
  const double toTexts = ratio(stage, bench::Summarize(plainTextMemory).median);
  bench::PrintRow("memory in a stage / plain Qt's 100 windows", "x",
                  one(toPlain), 2, "<= 1.15", bench::Verdict(toPlain <= 1.15),
                  "ratio of the medians");
  bench::PrintRow("memory in a stage / plain Qt's windows and texts", "x",
                  one(toTexts), 2, "<= 1.15", bench::Verdict(toTexts <= 1.15),
                  "ratio of the medians");
}

// Wait on the Qt backend, on this server.
bool RunWait(Bench& bench, const e2e::TempFolder& folder,
             const std::string& waitBench) {
  {
    Process wait({waitBench, "50"}, folder.path(), bench.Env(),
                 folder.File("wait.out"), folder.File("wait.err"));
    const auto status = wait.WaitExit(120s);
    if (!status || !status->exited || status->code != 0) {
      std::fprintf(stderr, "pmk_bench_x: the wait benchmark failed: %s\n",
                   wait.Stderr().c_str());
      return false;
    }
    std::fputs(wait.Stdout().c_str(), stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s <pmk> <busy-loop program> <wait program> "
                 "<plain windows program> [runs] [parts]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
  const std::string parts = argc > 6 ? argv[6] : "stage,scale2,plain,idle,wait";
  const auto part = [&](const char* name) {
    return ("," + parts + ",").find(std::string(",") + name + ",") !=
           std::string::npos;
  };
  // The programs start in the bench's folder: paths must not be relative.
  const std::string busyLoop = std::filesystem::absolute(argv[2]).string();
  const std::string waitBench = std::filesystem::absolute(argv[3]).string();
  const std::string bareWindows = std::filesystem::absolute(argv[4]).string();
  // The Xlib floor stands beside the Qt one.
  const std::string xlibWindows =
      (std::filesystem::absolute(argv[4]).parent_path() /
       "pmk_bench_xlib_windows")
          .string();
  if (!XServer::Installed()) {
    std::fputs("pmk_bench_x: Xvfb is not installed\n", stderr);
    return 1;
  }
  e2e::TempFolder folder("pmk-bench");
  XServer server(game::kScreenWidth, game::kScreenHeight,
                 folder.File("xvfb.log"));
  if (!server.ok()) {
    std::fprintf(stderr, "pmk_bench_x: %s\n", server.error().c_str());
    return 1;
  }
  // The game keeps its high-score file beside itself: run a copy.
  const std::string pmk = folder.File("pmk");
  if (!e2e::CopyExecutable(argv[1], pmk)) {
    std::fprintf(stderr, "pmk_bench_x: cannot copy %s\n", argv[1]);
    return 1;
  }
  Bench bench(server, pmk, folder.path());

  // One run first that is not counted: it brings the libraries and fonts
  // into the page cache, as on any machine where the game has run before.
  std::vector<Bench::StageRun> stageRuns;
  std::vector<double> plainStartup, plainWindows, xlibWindows24, xlibWindows32;
  std::vector<double> plainMemory, plainTextMemory;
  for (int i = 0; part("stage") && i <= runs; ++i) {
    Bench::StageRun run = bench.RunStage();
    if (!run.ok) {
      std::fprintf(stderr, "pmk_bench_x: run %d: %s\n", i, run.error.c_str());
      return 1;
    }
    if (i > 0) stageRuns.push_back(run);
    // The floors right after, under the same load.
    if (!part("plain")) continue;
    const auto startup = PlainStartup(bench, server, folder, busyLoop);
    const auto windows = PlainWindows(bench, server, folder, bareWindows);
    const auto xlib24 =
        PlainWindows(bench, server, folder, xlibWindows, "24", 101);
    const auto xlib32 =
        PlainWindows(bench, server, folder, xlibWindows, "32", 101);
    if (!xlib24 || !xlib32) {
      std::fprintf(stderr, "pmk_bench_x: the plain Xlib program failed\n");
      return 1;
    }
    const auto memory = PlainMemory(bench, folder, bareWindows, false);
    const auto textMemory = PlainMemory(bench, folder, bareWindows, true);
    if (!startup || !windows || !memory || !textMemory) {
      std::fprintf(stderr, "pmk_bench_x: the plain Qt programs failed\n");
      return 1;
    }
    if (i > 0) {
      plainMemory.push_back(memory->rssMiB);
      plainTextMemory.push_back(textMemory->rssMiB);
      plainStartup.push_back(*startup);
      plainWindows.push_back(*windows);
      xlibWindows24.push_back(*xlib24);
      xlibWindows32.push_back(*xlib32);
    }
  }
  // Start-up against plain Qt, in turn, the order swapped each round.
  std::vector<double> gameStarts, plainStarts;
  for (int i = 0; part("stage") && part("plain") && i < 6 * runs; ++i) {
    std::optional<double> game, plain;
    if (i % 2 == 0) game = bench.RunStartup();
    plain = PlainStartup(bench, server, folder, busyLoop);
    if (i % 2 == 1) game = bench.RunStartup();
    if (!game || !plain) {
      std::fprintf(stderr, "pmk_bench_x: a start-up round failed\n");
      return 1;
    }
    gameStarts.push_back(*game);
    plainStarts.push_back(*plain);
  }
  if (part("stage")) PrintStageRows(stageRuns, runs);
  if (part("scale2") && !RunScaleTwo(argv[1], runs, stageRuns)) return 1;
  if (part("stage") && part("plain")) {
    PrintPlainRows(plainStartup, plainWindows, runs);
    PrintFloorRows(stageRuns, plainWindows, xlibWindows24, xlibWindows32,
                   plainMemory, plainTextMemory, gameStarts, plainStarts, runs);
  }
  if (part("idle") && !RunIdle(bench, server, folder, busyLoop)) return 1;
  if (part("wait") && !RunWait(bench, folder, waitBench)) return 1;
  return 0;
}
