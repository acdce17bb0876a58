// What the eye gets: from a press on the start button's warship to the first
// frame on the screen that shows the 100 cells and the counter panel whole,
// each inside its outline, with nothing of the start button left. The
// screen is grabbed as fast as it can be read back and every grab is judged
// by its pixels (tests/e2e/frames.h); the bad frames before that one (a
// window half or wrongly drawn, a rectangle around an outline, the closed
// button still showing) are counted. On a bare Xvfb, under picom (xrender)
// on Xvfb, and under Weston with XWayland (its x11 backend in an Xvfb, what
// it composites read from its output window), for the game and for a plain
// Xlib floor that makes the same change in the least a client can send
// (bench/xlib_frame.cpp). Figures only: nothing passes or fails on time.
//
// Usage: pmk_bench_frame <pmk> <pmk_bench_xlib_frame> [runs] [desktops]
// desktops: a comma-separated choice of bare, picom, weston (default all).
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/frames.h"
#include "tests/e2e/game_view.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using e2e::Image;
using e2e::PixelRect;
using e2e::Process;
using e2e::XServer;
namespace game = e2e::game;

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// One desktop: its servers, how to read what it shows and how to press.
struct Desktop {
  std::string name;
  std::uint32_t beneath = 0;
  std::unique_ptr<XServer> outer;  // the server the screen is read from
  std::unique_ptr<Process> picom;
  std::unique_ptr<e2e::Weston> weston;
  std::string display;  // where the programs run
  std::function<Image()> grab;
  std::function<void(int x, int y)> click;
  std::vector<PixelRect> ignore;  // where a compositor draws its pointer
};

bool Start(Desktop& desk, const e2e::TempFolder& folder, std::string* error) {
  const PixelRect strip = game::Strip();
  if (desk.name == "weston") {
    if (!e2e::Weston::Installed()) {
      *error = "weston or Xwayland is not installed";
      return false;
    }
    desk.beneath = 0x204060;  // Weston's background, as the tests set it
    desk.outer = std::make_unique<XServer>(game::kScreenWidth + 48,
                                           game::kScreenHeight + 40,
                                           folder.File("outer.log"));
    if (!desk.outer->ok()) {
      *error = desk.outer->error();
      return false;
    }
    desk.weston = std::make_unique<e2e::Weston>(
        *desk.outer, folder, 1, game::kScreenWidth, game::kScreenHeight);
    if (!desk.weston->ok()) {
      *error = desk.weston->error();
      return false;
    }
    desk.display = desk.weston->display();
    const e2e::TopWindow output = desk.weston->Outputs().at(0);
    XServer* outer = desk.outer.get();
    desk.grab = [outer, output, strip] {
      Image image = outer->Grab(output.x + strip.x, output.y + strip.y,
                                strip.width, strip.height);
      image.x -= output.x;
      image.y -= output.y;
      return image;
    };
    e2e::Weston* weston = desk.weston.get();
    desk.click = [weston](int x, int y) {
      weston->Click(0, 0, 0, x, y);
      weston->EnterPointer(0, game::kScreenWidth / 2, game::kScreenHeight / 3);
    };
    // The pointer where the press was, until Weston has drawn it away.
    const game::Place press{25, game::StartButtonPlace().y + 11};
    desk.ignore = {{press.x - 16, press.y - 16, 48, 48}};
    desk.weston->EnterPointer(0, game::kScreenWidth / 2,
                              game::kScreenHeight / 3);
  } else {
    desk.outer = std::make_unique<XServer>(
        game::kScreenWidth, game::kScreenHeight, folder.File("xvfb.log"));
    if (!desk.outer->ok()) {
      *error = desk.outer->error();
      return false;
    }
    desk.display = desk.outer->DisplayName();
    desk.beneath = 0x000000;  // a bare Xvfb's root
    if (desk.name == "picom") {
      if (!e2e::OnPath("picom")) {
        *error = "picom is not installed";
        return false;
      }
      desk.picom = e2e::RunOn(
          *desk.outer, folder, "picom",
          {"picom", "--config", "/dev/null", "--backend", "xrender"});
      desk.beneath = 0x808080;  // picom's root without a background picture
      Display* d = desk.outer->display();
      const Atom cm = XInternAtom(d, "_NET_WM_CM_S0", False);
      XServer* server = desk.outer.get();
      if (!e2e::WaitFor([&] { return XGetSelectionOwner(d, cm) != 0; }) ||
          !e2e::WaitFor(
              [&] { return server->Grab(0, 0, 1, 1).At(0, 0) == 0x808080; })) {
        *error = "picom never took the screen";
        return false;
      }
    }
    XServer* server = desk.outer.get();
    desk.grab = [server, strip] {
      return server->Grab(strip.x, strip.y, strip.width, strip.height);
    };
    desk.click = [server](int x, int y) { server->Click(x, y); };
  }
  // What lies beneath has settled (Weston fades its output in).
  const std::uint32_t beneath = desk.beneath;
  if (!e2e::WaitFor([&] {
        const Image image = desk.grab();
        for (std::uint32_t rgb : image.rgb) {
          if (rgb != beneath) return false;
        }
        return true;
      })) {
    *error = "the screen never showed only what lies beneath";
    return false;
  }
  return true;
}

// A message as one line of a row's note.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

struct Measured {
  bool ok = false;
  std::string error;
  double toFrame = 0, toFirst = 0;
  int bad = 0, grabs = 0;
};

// Starts `argv` on the desktop, waits for its start button whole, presses
// the warship and watches every frame until the stage shows whole; ends
// the program and waits until the strip is clear again.
Measured RunOnce(Desktop& desk, const e2e::TempFolder& folder,
                 const std::vector<std::string>& argv, bool isGame) {
  Measured m;
  std::unique_ptr<Process> program;
  if (isGame) {
    program = game::LaunchGame(folder, desk.display);
  } else {
    program = std::make_unique<Process>(
        argv, folder.path(), e2e::Environment({{"DISPLAY", desk.display}}),
        folder.File("floor.out"), folder.File("floor.err"));
  }
  if (!program || !program->started()) {
    m.error = "cannot start " + argv.front();
    return m;
  }
  const game::Change button{game::StartButtonOnly(), {}, desk.beneath, {}};
  const game::FrameRun start = game::WatchFrames(desk.grab, button, nullptr);
  if (!start.complete) {
    m.error = "the start button never showed whole: " + start.last;
    if (desk.weston) {
      for (const e2e::TopWindow& w : desk.weston->xwayland().MappedWindows()) {
        m.error += "\n  XWayland: " + w.Describe();
      }
    }
    return m;
  }
  const game::Change stage{game::FreshStage(), game::StartButtonOnly(),
                           desk.beneath, desk.ignore};
  const game::Place at = game::StartButtonPlace();
  desk.click(at.x + 25, at.y + 11);
  const game::FrameRun run = game::WatchFrames(desk.grab, stage, nullptr);
  if (!run.complete) {
    m.error = "the stage never showed whole: " + run.last;
    return m;
  }
  m.ok = true;
  m.toFrame = Millis(run.toComplete);
  m.toFirst = Millis(run.toFirst);
  m.bad = run.badCount;
  m.grabs = run.grabs;
  program->Signal(SIGTERM);
  program->WaitExit();
  const std::uint32_t beneath = desk.beneath;
  e2e::WaitFor([&] {
    const Image image = desk.grab();
    for (std::uint32_t rgb : image.rgb) {
      if (rgb != beneath) return false;
    }
    return true;
  });
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <pmk> <xlib floor> [runs] [desktops]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string chosen = argc > 4 ? argv[4] : "bare,picom,weston";
  const std::string floor = std::filesystem::absolute(argv[2]).string();
  if (!XServer::Installed()) {
    std::fputs("pmk_bench_frame: Xvfb is not installed\n", stderr);
    return 1;
  }
  const std::vector<std::pair<std::string, std::string>> desktops = {
      {"bare", "bare Xvfb"},
      {"picom", "picom (xrender) on Xvfb"},
      {"weston", "Weston + XWayland"}};
  ::setenv("PMK_E2E_GAME", std::filesystem::absolute(argv[1]).c_str(), 1);
  for (const auto& [name, title] : desktops) {
    if (("," + chosen + ",").find("," + name + ",") == std::string::npos) {
      continue;
    }
    e2e::TempFolder folder("pmk-bench-frame");
    Desktop desk;
    desk.name = name;
    std::string error;
    if (!Start(desk, folder, &error)) {
      std::fprintf(stderr, "pmk_bench_frame: %s: %s (left out)\n",
                   title.c_str(), error.c_str());
      continue;
    }
    std::vector<double> game, gameFirst, gameBad, grabs;
    int gameNever = 0;
    std::string gameError;
    std::vector<double> plain[2], plainBad[2];
    bool floorShown[2] = {true, true};
    std::string floorError[2];
    // One round first that is not counted (page cache, fonts).
    for (int i = 0; i <= runs; ++i) {
      // In turn, the order swapped each round.
      Measured g;
      if (i % 2 == 0) g = RunOnce(desk, folder, {}, true);
      Measured f[2];
      for (int k = 0; k < 2; ++k) {
        if (!floorShown[k]) continue;
        f[k] = RunOnce(desk, folder, {floor, k == 0 ? "pixmap" : "put"}, false);
        if (!f[k].ok) {
          // A floor that never shows is a figure too: said once.
          floorShown[k] = false;
          floorError[k] = OneLine(f[k].error);
        }
      }
      if (i % 2 == 1) g = RunOnce(desk, folder, {}, true);
      if (!g.ok) {
        // A run that never shows whole is a figure too: counted, said once.
        if (gameError.empty()) gameError = OneLine(g.error);
        if (i > 0) ++gameNever;
        continue;
      }
      if (i == 0) continue;
      game.push_back(g.toFrame);
      gameFirst.push_back(g.toFirst);
      gameBad.push_back(g.bad);
      grabs.push_back(g.toFrame / std::max(1, g.grabs));
      for (int k = 0; k < 2; ++k) {
        if (!floorShown[k]) continue;
        plain[k].push_back(f[k].toFrame);
        plainBad[k].push_back(f[k].bad);
      }
    }
    const std::string n = std::to_string(runs) +
                          " runs after one warm-up, "
                          "the game and the floor in "
                          "turn";
    bench::PrintRow(
        "press on warship to first whole frame, " + title, "ms",
        bench::Summarize(game), 1, "-", "-",
        n + "; every grab judged by its pixels" +
            (gameNever > 0 ? "; " + std::to_string(gameNever) +
                                 " more runs never whole: " + gameError
                           : std::string()));
    bench::PrintRow("  the first frame with any of it, " + title, "ms",
                    bench::Summarize(gameFirst), 1, "-", "-");
    bench::PrintRow("  bad frames on the way (half drawn, stray), " + title,
                    "grabs", bench::Summarize(gameBad), 0, "0 (every run)",
                    bench::Verdict(bench::Summarize(gameBad).max == 0),
                    "median time between grabs " +
                        bench::Fixed(bench::Summarize(grabs).median, 2) +
                        " ms");
    const char* ways[2] = {"background pixmaps, one unmap and 101 maps",
                           "a PutImage after each map"};
    for (int k = 0; k < 2; ++k) {
      const std::string way = k == 0 ? "pixmap" : "put";
      if (!floorShown[k]) {
        bench::PrintRow(
            "plain Xlib floor (" + way + "): press to first whole frame, " +
                title,
            "ms", bench::Summarize({}), 1, "-", "-",
            std::string(ways[k]) + ": never whole: " + floorError[k]);
        continue;
      }
      bench::PrintRow("plain Xlib floor (" + way +
                          "): press to first whole frame, " + title,
                      "ms", bench::Summarize(plain[k]), 1, "-", "-",
                      std::string(ways[k]) + ", one flush; bad frames max " +
                          bench::Fixed(bench::Summarize(plainBad[k]).max, 0));
      const double gameMedian = bench::Summarize(game).median;
      const double ratio =
          gameMedian / std::max(1e-9, bench::Summarize(plain[k]).median);
      bench::PrintRow(
          "press to first whole frame / floor (" + way + "), " + title, "x",
          bench::Summarize({ratio}), 2, "-", "-", "ratio of the medians");
    }
  }
  return 0;
}
