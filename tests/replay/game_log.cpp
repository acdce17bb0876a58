// Seeded games on the headless backend, written out as what was shown
// when: after every pass of the main loop, the backend's log of that pass
// (windows created, moved, shaped, painted, raised, menus and message
// boxes, with their ticks), the game's state, and every window whose
// record changed (place, size, outline, picture, drawn text, captions).
// Each game starts from a fresh backend with its own seed and is played by
// the soak's player (sensible moves mixed with noise, menus, "終了" and the
// version window), so two builds of the game can be compared move for
// move: the same seeds must give the same output.
//
// Usage: pmk_game_log [games [first seed]]   (default 100 games from 1)
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/cells.h"
#include "core/game.h"
#include "game/session.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tests/soak/player.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kPassesPerGame = 100000;
constexpr int kPassesBeforeStart = 2000;

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// One line per window: everything its record holds that a player sees.
std::vector<std::string> WindowLines() {
  std::vector<std::string> lines;
  for (const headless::WindowInfo& w : headless::Windows()) {
    std::string line =
        w.name + "#" + std::to_string(w.tag) + " " + Quoted(w.caption) + " " +
        std::to_string(w.left) + "," + std::to_string(w.top) + " " +
        std::to_string(w.width) + "x" + std::to_string(w.height) +
        (w.visible ? " shown" : " hidden") + (w.enabled ? "" : " disabled") +
        (w.topmost ? " topmost" : "") + " z" + std::to_string(w.zOrder) +
        " picture=" + w.picture + " back=" + std::to_string(w.backColor);
    if (w.hasRegion) {
      line += " region";
      for (const platform::Rect& r : w.region) {
        line += " " + std::to_string(r.left) + "," + std::to_string(r.top) +
                "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
      }
    }
    for (const headless::DrawnText& t : w.texts) {
      line += " text@" + std::to_string(t.x) + "," + std::to_string(t.y) + "=" +
              Quoted(t.text);
    }
    for (const headless::DrawnLine& l : w.lines) {
      line += " line " + std::to_string(l.x1) + "," + std::to_string(l.y1) +
              "-" + std::to_string(l.x2) + "," + std::to_string(l.y2);
    }
    for (const headless::ControlInfo& c : w.controls) {
      line += " [" + c.kind + " " + std::to_string(c.left) + "," +
              std::to_string(c.top) + " " + std::to_string(c.width) + "x" +
              std::to_string(c.height) + " " + Quoted(c.text) + "]";
    }
    lines.push_back(line);
  }
  return lines;
}

// The cells' stored markers, both boards, as the player's clicks meet them.
std::string Captions(pmktest::Side side) {
  std::string text;
  for (int p = 0; p < pmk::kBoardCells; ++p) {
    text += "|" + pmktest::Caption(side, p);
  }
  return text;
}

struct Run {
  std::vector<std::string> shown;  // the window lines last written
  long pass = 0;
};

void WritePass(Run& run) {
  for (const headless::LogEntry& e : headless::Log()) {
    std::printf("  %u %s#%d %s %s\n", e.tick, e.window.c_str(), e.tag,
                e.what.c_str(), e.detail.c_str());
  }
  headless::ClearLog();
  std::printf("pass %ld tick %u state %s score %d stage %d bombs %d/%d\n",
              run.pass, headless::Now(), pmktest::TestGame().GameState.c_str(),
              pmktest::TestGame().Score, pmktest::TestGame().Stage,
              pmktest::TestGame().PlayerBombCount,
              pmktest::TestGame().EnemyBombCount);
  if (!pmk::PlayerCells.Empty()) {
    std::printf("  player %s\n  enemy %s\n",
                Captions(pmktest::Side::Player).c_str(),
                Captions(pmktest::Side::Enemy).c_str());
  }
  std::vector<std::string> shown = WindowLines();
  if (shown != run.shown) {
    for (const std::string& line : shown) std::printf("  = %s\n", line.c_str());
    run.shown = std::move(shown);
  }
}

// One game from a fresh backend: the start button's press to its return.
bool PlayGame(const std::string& folder, std::uint64_t seed) {
  pmktest::ResetGame();
  headless::Config config;
  config.exeFolder = folder;
  headless::Reset(config);
  std::filesystem::remove(folder + "/PMK.ini");
  pmktest::TestSession().StartUp();
  platform::SetRandomSeed(seed);
  soak::Player player(seed * 7919 + 1);
  headless::OnMessageBox([](const std::string& text, const std::string& title) {
    std::printf("  messagebox %s %s\n", Quoted(title).c_str(),
                Quoted(text).c_str());
  });
  headless::OnMenu([&player](const headless::MenuInfo& menu) {
    const std::string choice = player.ChooseFromMenu(menu);
    std::printf("  menu at %d,%d chose %s\n", menu.x, menu.y,
                Quoted(choice).c_str());
    return choice;
  });
  headless::OnModal(
      [&player](platform::HWND window) { player.CloseVersionWindow(window); });

  std::printf("game seed %llu\n", static_cast<unsigned long long>(seed));
  Run run;
  bool begun = false;
  for (; run.pass < kPassesPerGame; ++run.pass) {
    if (!begun && run.pass > kPassesBeforeStart) break;
    player.Act();
    pmktest::TestSession().LoopIteration();
    WritePass(run);
    if (pmktest::TestGame().GameState == "end") break;
    if (pmktest::TestGame().GameState != "start-dlg") begun = true;
    if (begun && pmktest::TestGame().GameState == "start-dlg") {
      player.Quiet();
      std::printf("game over after %ld passes, high scores:", run.pass + 1);
      for (int i = 0; i < 5; ++i) {
        std::printf(" %s",
                    Quoted(pmk::frmMenu::Instance().HiscoreCaption(i)).c_str());
      }
      std::printf("\n");
      return true;
    }
  }
  player.Quiet();
  std::printf("game did not end\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::uint64_t first =
      argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  char name[] = "/tmp/pmk-game-log-XXXXXX";
  const char* folder = mkdtemp(name);
  if (folder == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  int unfinished = 0;
  for (int i = 0; i < games; ++i) {
    unfinished +=
        PlayGame(folder, first + static_cast<std::uint64_t>(i)) ? 0 : 1;
  }
  pmktest::ResetGame();
  headless::Reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::fflush(stdout);
  return unfinished == 0 ? 0 : 1;
}
