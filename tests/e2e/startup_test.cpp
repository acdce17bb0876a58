// The game's life on a real X server: it starts, shows its start button in
// the bottom-left corner, keeps running, and ends on SIGTERM, on the close
// mark, and at once when there is no display; its two options answer
// without one.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/game_view.h"

namespace e2e::game {
namespace {

using StartupTest = GameTest;

// The game is alive with its start button mapped, seen on `polls` polls in
// a row; stops early when the game ends.
bool StaysUp(Process& game, const XServer& server, int polls) {
  int seen = 0;
  WaitFor([&] {
    if (!game.Running()) return true;
    const bool mapped = WindowAt(server.MappedWindows(), StartButtonPlace(),
                                 kStartWidth, kStartHeight)
                            .has_value();
    seen = mapped ? seen + 1 : 0;
    return seen >= polls;
  });
  return game.Running() && seen >= polls;
}

TEST_F(StartupTest, ShowsTheStartButtonKeepsRunningAndEndsOnSigterm) {
  StartGame();
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->x, 0);
  EXPECT_EQ(button->y, kBottom - kStartHeight);
  EXPECT_EQ(button->width, kStartWidth);
  EXPECT_EQ(button->height, kStartHeight);

  ASSERT_TRUE(StaysUp(game(), server(), 5))
      << "pmk ended or lost its start button after showing it: "
      << (game().status() ? game().status()->Describe() : "still running")
      << "\n"
      << Listing();

  game().Signal(SIGTERM);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs after SIGTERM";
  RecordProperty("sigterm_status", status->Describe());
  std::cout << "pmk on SIGTERM: " << status->Describe() << "\n";
  // Either it handles the signal and exits normally, or the signal's
  // default action ends it; a crash on the way out is neither.
  const bool clean = (status->exited && status->code == 0) ||
                     (!status->exited && status->signal == SIGTERM);
  EXPECT_TRUE(clean) << status->Describe() << "\n" << game().Stderr();
  EXPECT_TRUE(WaitFor([&] { return server().MappedWindows().empty(); }))
      << Listing();
}

TEST_F(StartupTest, TheCloseMarkEndsTheGameWithStatusZero) {
  StartGame();
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  // The close mark spans window x 55-77; (66, 10) is inside its outline.
  ASSERT_TRUE(button->Covers(button->x + 66, button->y + 10));
  server().Click(button->x + 66, button->y + 10);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk still runs after a click on the close mark";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(WaitFor([&] { return server().MappedWindows().empty(); }))
      << Listing();
}

// The start button stands on the bottom of the usable screen, the work
// area's top plus its height, at its left edge, and follows it when a
// desktop panel takes part of the screen, at the bottom, at the top or on
// the left.
TEST_F(StartupTest, TheStartButtonFollowsTheWorkArea) {
  StartGame();
  ASSERT_TRUE(WaitForStartButton());
  const struct {
    const char* panels;
    int left, top, height;
    int line;
  } cases[] = {
      {"a panel of 28 at the bottom", 0, 0, 740, 740},
      {"a bar of 32 at the top", 0, 32, 736, kScreenHeight},
      {"panels at the top and the bottom", 0, 24, 700, 724},
      {"a dock of 62 on the left", 62, 0, kScreenHeight, kScreenHeight},
      {"a dock on the left and a bar at the top", 64, 32, 736, kScreenHeight},
      {"none", 0, 0, kScreenHeight, kScreenHeight},
  };
  for (const auto& c : cases) {
    server().SetWorkArea(c.left, c.top, kScreenWidth - c.left, c.height);
    SetViewLeft(c.left);
    std::optional<TopWindow> moved;
    EXPECT_TRUE(WaitFor([&] {
      moved = WindowAt(server().MappedWindows(), StartButtonPlace(c.line),
                       kStartWidth, kStartHeight);
      return moved.has_value();
    })) << c.panels
        << "\n"
        << Listing();
    if (moved) {
      EXPECT_EQ(moved->x, c.left) << c.panels;
      EXPECT_EQ(moved->y, c.line - kStartHeight) << c.panels;
      // Seen there: its picture inside its outline on the screen.
      EXPECT_EQ(WaitForPicture(*moved,
                               OutlineMask(pmk::Look::StartButton, kStartWidth,
                                           kStartHeight),
                               pmk::StartButtonGrid()),
                "")
          << c.panels;
    }
  }
}

// A Wayland platform asked for in the environment, as some compositors'
// setup guides suggest: the game runs on X all the same, its start button
// in its corner, and says so in one line.
TEST_F(StartupTest, AWaylandPlatformAskedForRunsOnXAndSaysSo) {
  // A session's own runtime folder, as a Wayland session has one.
  const std::string runtime = folder_.File("runtime");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  GameLaunch launch;
  launch.env = {{"QT_QPA_PLATFORM", "wayland;xcb"},
                {"WAYLAND_DISPLAY", "wayland-pmk-e2e"},
                {"XDG_RUNTIME_DIR", runtime}};
  StartGame(launch);
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button) << game().Stderr();
  EXPECT_EQ(button->x, 0);
  EXPECT_EQ(button->y, kBottom - kStartHeight);
  const std::string err = game().Stderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("XWayland"), std::string::npos) << err;
}

// Without a display the game needs no server; it tells so and ends.
// Also in a Wayland session without XWayland, whatever platform is asked
// for: the line says that the game needs X11 or XWayland.
TEST(StartupWithoutDisplayTest, PrintsOneLineAndExitsWithStatusOne) {
  const std::map<std::string, std::optional<std::string>> sessions[] = {
      {},
      {{"WAYLAND_DISPLAY", "wayland-pmk-e2e"}},
      {{"WAYLAND_DISPLAY", "wayland-pmk-e2e"}, {"QT_QPA_PLATFORM", "wayland"}},
      {{"QT_QPA_PLATFORM", "wayland;xcb"}},
  };
  for (const auto& session : sessions) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    GameLaunch launch;
    launch.env = session;
    auto game = LaunchGame(folder, std::nullopt, launch);
    ASSERT_TRUE(game);
    const auto status = game->WaitExit();
    ASSERT_TRUE(status) << "pmk still runs without a display";
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
    const std::string err = game->Stderr();
    ASSERT_GT(err.size(), 1u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
    EXPECT_NE(err.find("needs X11 or XWayland"), std::string::npos) << err;
  }
}

// The options answer on their own, without a display or an X server.
struct OptionCase {
  std::vector<std::string> args;
  int code;
  const char* out;  // what standard output begins with
  int errLines;     // lines on standard error
};

TEST(StartupWithoutDisplayTest, OptionsAnswerWithoutADisplay) {
  const OptionCase cases[] = {
      {{"--version"}, 0, "pmk " PMK_E2E_VERSION "\n", 0},
      {{"--help"}, 0, "Usage: pmk [--help | --version]\n", 0},
      {{"--frobnicate"}, 2, "", 1},
      {{"-display", ":0"}, 2, "", 1},
      {{"--help", "extra"}, 2, "", 1},
  };
  for (const OptionCase& c : cases) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::vector<std::string> argv = {GameBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Process p(argv, folder.path(), Environment({{"DISPLAY", std::nullopt}}),
              folder.File("out"), folder.File("err"));
    ASSERT_TRUE(p.started());
    const auto status = p.WaitExit();
    ASSERT_TRUE(status) << c.args[0] << ": still running";
    EXPECT_TRUE(status->exited && status->code == c.code)
        << c.args[0] << ": " << status->Describe();
    const std::string out = ReadFile(folder.File("out"));
    const std::string err = ReadFile(folder.File("err"));
    EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << out;
    if (c.code != 0) {
      EXPECT_EQ(out, "") << out;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.errLines)
        << c.args[0] << ": " << err;
  }
}

}  // namespace
}  // namespace e2e::game
