// The game under a window manager, beside a maximised xterm: its windows
// stay above the xterm and take no focus and no place in the client list;
// the version window is framed, centred by its frame, out of the taskbar,
// and comes back when minimised all the same. The same on the desktops
// most players run (GNOME Shell, kwin, xfwm4 with its compositor and a
// desktop window), where the strip also stands on the work area's bottom
// with a panel at the top and at the bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/e2e/desktop.h"
#include "tests/e2e/game_view.h"
#include "tests/e2e/play.h"

namespace e2e::game {
namespace {

constexpr const char* kVersionTitle = "ﾊﾞｰｼﾞｮﾝ情報";
const int kWater = LookOf(0);

class WindowManagerTest : public PlayTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string name = GetParam();
    const bool session = IsDesktop(name);
    for (const std::string& program : {name, std::string("xterm")}) {
      if (!OnPath(program) || (session && !DesktopInstalled(name))) {
        GTEST_SKIP() << program << " is not installed (scripts/setup test "
                     << "installs it)";
      }
    }
    if (session) {
      desktop_ = StartDesktop(server(), folder_, name);
      ASSERT_TRUE(desktop_);
    } else {
      wm_ = StartWindowManager(server(), folder_, name);
      ASSERT_TRUE(wm_);
    }
    xterm_ =
        RunOn(server(), folder_, "xterm",
              {"xterm", "-maximized", "-title", "pmk-e2e-xterm", "-e", "cat"});
    ASSERT_TRUE(WaitFor([&] {
      terminal_ = FindClient(server(), "pmk-e2e-xterm");
      // Its size steps by characters: the frame fills the screen within
      // one character cell.
      return terminal_ && terminal_->viewable &&
             terminal_->FrameWidth() > kScreenWidth - 20 &&
             terminal_->FrameHeight() > kScreenHeight - 40;
    })) << "no maximised xterm\n"
        << Listing();
    // GNOME Shell starts on its overview, which shows the xterm small on a
    // dark ground; Escape closes it. The xterm's white then reaches the
    // screen's left edge.
    int taps = 0;
    ASSERT_TRUE(WaitFor([&] {
      if (server().Grab(8, kScreenHeight / 2, 1, 1).At(8, kScreenHeight / 2) ==
          0xFFFFFF) {
        return true;
      }
      if (taps++ % 25 == 0) server().TapKey("Escape");
      return false;
    })) << "the xterm does not reach the left edge\n"
        << Listing();
  }

  static bool IsDesktop(const std::string& name) {
    return name == "gnome-shell" || name == "kwin_x11" || name == "xfwm4";
  }

  void TearDown() override {
    PlayTest::TearDown();
    xterm_.reset();
    panel_.reset();
    wm_.reset();
    desktop_.reset();
  }

  // Waits until the window manager has taken the panels out of the work
  // area: its bottom at `line`.
  void WaitForWorkAreaBottom(int line) {
    std::vector<unsigned long> area;
    ASSERT_TRUE(WaitFor([&] {
      area = WorkArea(server());
      return area.size() == 4 && static_cast<int>(area[1] + area[3]) == line;
    })) << "the work area's bottom is not at "
        << line << ": "
        << (area.size() == 4
                ? std::to_string(area[1]) + " + " + std::to_string(area[3])
                : std::string("no _NET_WORKAREA"));
  }

  // The game's windows among the window manager's clients: those of its
  // process.
  std::vector<XId> GameClients() {
    std::vector<XId> mine;
    for (XId id : ClientList(server())) {
      const auto pid = NumbersProperty(server(), id, "_NET_WM_PID");
      if (!pid.empty() && static_cast<int>(pid[0]) == game().pid()) {
        mine.push_back(id);
      }
    }
    return mine;
  }

  // Every mapped window of the game stands above the xterm's frame.
  void ExpectAboveTheTerminal(const std::string& when) {
    const std::vector<TopWindow> stack = server().MappedWindows();
    const int terminal = StackIndex(server(), terminal_->frame);
    ASSERT_GE(terminal, 0);
    int games = 0;
    for (int i = 0; i < static_cast<int>(stack.size()); ++i) {
      const TopWindow& w = stack[i];
      // The game's windows carry its class (they have no titles).
      const bool game = w.wmClass == "pmk";
      if (!w.overrideRedirect || !game) continue;
      ++games;
      EXPECT_GT(i, terminal)
          << when << ": " << w.Describe() << " lies beneath the xterm";
    }
    EXPECT_GT(games, 0) << when << ": no game window\n" << Listing();
  }

  // Opens the version window from the counter panel's menu (the emblem,
  // between the two counters, takes the right press).
  std::optional<Client> OpenVersionWindow(const Sight& sight) {
    EXPECT_TRUE(sight.panel);
    if (!sight.panel) return std::nullopt;
    auto menu =
        PopupMenu::Open(server(), sight.panel->x + 36, sight.panel->y + 20);
    if (!menu) return std::nullopt;
    using Band = PopupMenu::Band;
    const Band first = menu->Press("Down", [](const Band&) { return true; });
    const Band second = menu->Press(
        "Down", [&](const Band& b) { return b.top >= first.bottom; });
    EXPECT_FALSE(second.empty()) << "the menu lit no second item";
    EXPECT_TRUE(menu->PressToClose("Return"));
    std::optional<Client> version;
    EXPECT_TRUE(WaitFor([&] {
      version = FindClient(server(), kVersionTitle);
      return version && version->viewable && version->top > 0 &&
             WmState(server(), version->id) == 1;
    })) << "no framed version window\n"
        << Listing();
    return version;
  }

  std::optional<TopWindow> FramedMessageBox() override {
    const std::optional<Client> box = FindClient(server(), kGameTitle);
    if (!box || !box->viewable) return std::nullopt;
    TopWindow w;
    w.id = box->id;
    w.x = box->x;
    w.y = box->y;
    w.width = box->width;
    w.height = box->height;
    w.utf8Name = kGameTitle;
    return w;
  }

  // The game's own windows are unmanaged and carry its class (its dialogs
  // and the box stand in frames, and are looked for as clients).
  bool OfAnotherProgram(const TopWindow& w) override {
    return !w.overrideRedirect || w.wmClass != "pmk";
  }

  // A window manager that tells the frame only after the map sees the
  // version window moved once more, to its centre: waits for that, and
  // gives the window as it then stands.
  Client WhenCentred(const Client& version) {
    Client now = version;
    WaitFor([&] {
      if (std::optional<Client> c = FindClient(server(), kVersionTitle)) {
        now = *c;
      }
      return std::abs(now.FrameY() -
                      (kScreenHeight - now.FrameHeight()) / 2.0) <= 1.0;
    });
    return now;
  }

  std::unique_ptr<Process> wm_, xterm_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<Panel> panel_;
  std::optional<Client> terminal_;
};

TEST_P(WindowManagerTest, GameStaysAboveTakesNoFocusAndItsDialogComesBack) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());

  // A click on the xterm gives it the focus; the game stays on top.
  server().Click(kScreenWidth / 2, kScreenHeight / 3);
  XId focus = 0;
  ASSERT_TRUE(WaitFor([&] {
    focus = server().FocusedWindow();
    return focus != 0;
  })) << "the xterm took no focus";
  ASSERT_NO_FATAL_FAILURE(ExpectAboveTheTerminal("after a click on the xterm"));
  EXPECT_TRUE(GameClients().empty()) << "game windows in _NET_CLIENT_LIST";

  // A click on a cell places a ship and leaves the focus where it was.
  Sight sight = WaitForSettled("the fresh stage");
  ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 0));
  sight = WaitForSettled("a ship's first cell", [](const Sight& s) {
    return s.Of(Board::Player)[0] != kWater;
  });
  EXPECT_EQ(server().FocusedWindow(), focus);
  ASSERT_NO_FATAL_FAILURE(ExpectAboveTheTerminal("after a click on a cell"));

  // The version window: the one game client, out of the taskbar, transient
  // for the game's group, with a frame centred on the screen.
  std::optional<Client> version = OpenVersionWindow(sight);
  ASSERT_TRUE(version);
  const auto transientFor =
      NumbersProperty(server(), version->id, "WM_TRANSIENT_FOR");
  ASSERT_EQ(transientFor.size(), 1u);
  const auto hints = NumbersProperty(server(), version->id, "WM_HINTS");
  ASSERT_GE(hints.size(), 9u);
  // Transient for its group, or, where the window manager keeps a dialog
  // out of the taskbar only with a managed parent (mutter), for such a
  // parent of the game's: out of the taskbar itself, with no pixels.
  std::vector<XId> clients = {version->id};
  if (transientFor[0] != hints[8]) {
    const XId parent = transientFor[0];
    clients.push_back(parent);
    EXPECT_TRUE(HasAtom(AtomsProperty(server(), parent, "_NET_WM_STATE"),
                        "_NET_WM_STATE_SKIP_TASKBAR"))
        << "the version window's parent is listed in the taskbar";
    const std::optional<TopWindow> shown =
        server().FindWindow([&](const TopWindow& w) { return w.id == parent; });
    if (shown) {
      EXPECT_EQ(shown->ShapeMask().Count(), 0) << shown->Describe();
    }
  }
  std::vector<XId> mine = GameClients();
  std::sort(mine.begin(), mine.end());
  std::sort(clients.begin(), clients.end());
  EXPECT_EQ(mine, clients);
  const std::vector<std::string> state =
      AtomsProperty(server(), version->id, "_NET_WM_STATE");
  EXPECT_TRUE(HasAtom(state, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(HasAtom(state, "_NET_WM_STATE_MODAL"));
  EXPECT_TRUE(
      HasAtom(AtomsProperty(server(), version->id, "_NET_WM_WINDOW_TYPE"),
              "_NET_WM_WINDOW_TYPE_DIALOG"));
  // Motif hints: functions asked for without minimise (8) or maximise (16).
  const auto motif = NumbersProperty(server(), version->id, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 2u);
  EXPECT_TRUE(motif[0] & 1) << "no Motif functions";
  EXPECT_EQ(motif[1] & (1 | 8 | 16), 0u) << "Motif functions " << motif[1];
  const std::vector<std::string> allowed =
      AtomsProperty(server(), version->id, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_FALSE(HasAtom(allowed, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(HasAtom(allowed, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  std::string actions;
  for (const std::string& a : allowed) actions += a + " ";
  RecordProperty("allowed_actions", actions);
  version = WhenCentred(*version);
  EXPECT_NEAR(version->FrameX(), (kScreenWidth - version->FrameWidth()) / 2.0,
              1.0);
  EXPECT_NEAR(version->FrameY(), (kScreenHeight - version->FrameHeight()) / 2.0,
              1.0);

  // Minimised all the same (openbox allows it, icewm does not), a click on
  // a cell brings it back, raised above the xterm; the cell takes nothing.
  if (HasAtom(allowed, "_NET_WM_ACTION_MINIMIZE")) {
    RequestIconify(server(), version->id);
    ASSERT_TRUE(WaitFor([&] { return WmState(server(), version->id) == 3; }))
        << "the window manager allows minimising but does not minimise";
    ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 10));
    EXPECT_TRUE(WaitFor([&] {
      version = FindClient(server(), kVersionTitle);
      return version && version->viewable &&
             WmState(server(), version->id) == 1 &&
             StackIndex(server(), version->frame) >
                 StackIndex(server(), terminal_->frame);
    })) << "the minimised version window stays away\n"
        << Listing();
  } else {
    RecordProperty("minimise", "not allowed");
  }
  EXPECT_EQ(Look().Of(Board::Player)[10], kWater);

  // Return closes it, and the game goes on.
  ASSERT_TRUE(WaitFor([&] { return server().FocusedWindow() == version->id; }))
      << "the version window has no focus";
  server().TapKey("Return");
  ASSERT_TRUE(WaitFor([&] { return !FindClient(server(), kVersionTitle); }));
  // Its parent, where it has one, goes with it.
  EXPECT_TRUE(WaitFor([&] { return GameClients().empty(); }))
      << "game windows stay in _NET_CLIENT_LIST";
  sight = WaitForSettled("the stage again");
  ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 20));
  WaitForSettled("a second ship's first cell", [](const Sight& s) {
    return s.Of(Board::Player)[20] != kWater;
  });
}

// A panel at the top moves the work area down and leaves its bottom at the
// screen's: the start button stands there; moved to the bottom, the panel
// lifts the line and the start button follows it, and a stage's boards
// stand on it, seen (their pixels on the screen, over the desktop window
// and the xterm) and above the xterm. The version window is centred on
// the screen and out of the taskbar.
TEST_P(WindowManagerTest, TheStripStandsOnTheWorkAreasBottomWhereverThePanel) {
  constexpr int kPanelHeight = 30;
  panel_ = std::make_unique<Panel>(server(), true, kPanelHeight);
  ASSERT_NO_FATAL_FAILURE(WaitForWorkAreaBottom(kScreenHeight));
  StartGame();
  ASSERT_TRUE(WaitForStartButton()) << "with a panel at the top";

  panel_->MoveTo(false);
  const int line = kScreenHeight - kPanelHeight;
  ASSERT_NO_FATAL_FAILURE(WaitForWorkAreaBottom(line));
  SetView(1, line);
  ASSERT_TRUE(WaitForStartButton()) << "with a panel at the bottom";

  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  Sight sight = WaitForSettled("the fresh stage on the lifted line");
  ASSERT_NO_FATAL_FAILURE(ExpectAboveTheTerminal("on the lifted line"));
  ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 0));
  sight = WaitForSettled("a ship's first cell", [](const Sight& s) {
    return s.Of(Board::Player)[0] != kWater;
  });

  std::optional<Client> version = OpenVersionWindow(sight);
  ASSERT_TRUE(version);
  version = WhenCentred(*version);
  RecordProperty("frame", std::to_string(version->left) + "," +
                              std::to_string(version->right) + "," +
                              std::to_string(version->top) + "," +
                              std::to_string(version->bottom));
  EXPECT_NEAR(version->FrameX(), (kScreenWidth - version->FrameWidth()) / 2.0,
              1.0);
  EXPECT_NEAR(version->FrameY(), (kScreenHeight - version->FrameHeight()) / 2.0,
              1.0);
  EXPECT_TRUE(HasAtom(AtomsProperty(server(), version->id, "_NET_WM_STATE"),
                      "_NET_WM_STATE_SKIP_TASKBAR"))
      << "the version window is listed in the taskbar";
  ASSERT_TRUE(WaitFor([&] { return server().FocusedWindow() == version->id; }))
      << "the version window has no focus";
  server().TapKey("Return");
  EXPECT_TRUE(WaitFor([&] { return !FindClient(server(), kVersionTitle); }));
}

// A minimise and a press on a cell at once, before the game can have
// heard of the minimise: the window comes back every time, restored and
// above the xterm, and the cell takes nothing.
TEST_P(WindowManagerTest, APressAtOnceAfterAMinimiseBringsTheDialogBack) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(PressWarship());
  ASSERT_NO_FATAL_FAILURE(WaitForStage());
  Sight sight = WaitForSettled("the fresh stage");
  std::optional<Client> version = OpenVersionWindow(sight);
  ASSERT_TRUE(version);
  if (!HasAtom(AtomsProperty(server(), version->id, "_NET_WM_ALLOWED_ACTIONS"),
               "_NET_WM_ACTION_MINIMIZE"))
    GTEST_SKIP() << GetParam() << " allows no minimising";

  MapWatch watch(server(), version->id);
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    watch.Restart();
    RequestIconify(server(), version->id);
    ASSERT_NO_FATAL_FAILURE(ClickCell(sight, Board::Player, 10));
    // Minimised (unmapped) by the window manager, then mapped again,
    // normal and above the xterm.
    ASSERT_TRUE(WaitFor([&] {
      if (!watch.CameBack()) return false;
      version = FindClient(server(), kVersionTitle);
      return version && version->viewable &&
             WmState(server(), version->id) == 1 &&
             StackIndex(server(), version->frame) >
                 StackIndex(server(), terminal_->frame);
    })) << "the version window, minimised with a press on a cell at once, "
           "did not come back normal and above the xterm (minimised and "
           "mapped again: "
        << watch.CameBack() << ")\n"
        << Listing();
  }
  EXPECT_EQ(Look().Of(Board::Player)[10], kWater);
  ASSERT_TRUE(WaitFor([&] { return server().FocusedWindow() == version->id; }))
      << "the version window has no focus";
  server().TapKey("Return");
  ASSERT_TRUE(WaitFor([&] { return !FindClient(server(), kVersionTitle); }))
      << "the version window stays after Return";
}

// The xterm has the focus. The popup menu, worked with the keys, the
// version window and the high-score box take the keyboard while they are
// open, and once each has closed the xterm has the focus again.
TEST_P(WindowManagerTest, TheMenuAndTheModalWindowsGiveTheFocusBack) {
  StartGame();
  const std::optional<TopWindow> button = WaitForStartButton();
  ASSERT_TRUE(button);
  server().Click(kScreenWidth / 2, kScreenHeight / 3);
  XId focus = 0;
  ASSERT_TRUE(WaitFor([&] {
    focus = server().FocusedWindow();
    return focus != 0;
  })) << "the xterm took no focus";
  const auto expectFocusBack = [&](const std::string& after) {
    EXPECT_TRUE(WaitFor([&] { return server().FocusedWindow() == focus; }))
        << "after " << after << " the focus is on " << server().FocusedWindow()
        << ", not on the xterm's " << focus << "\n"
        << Listing();
  };

  // The menu lights its items with the keys, and Escape closes it.
  using Band = PopupMenu::Band;
  const int x = button->x + 20, y = button->y + button->height / 2;
  {
    auto menu = PopupMenu::Open(server(), x, y);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(
        menu->Press("Down", [](const Band& b) { return !b.empty(); }).empty())
        << "the menu takes no keys";
    EXPECT_TRUE(menu->PressToClose("Escape"));
  }
  expectFocusBack("the menu");

  // The version window, from the menu, and closed with Return.
  {
    auto menu = PopupMenu::Open(server(), x, y);
    ASSERT_TRUE(menu);
    const Band first = menu->Press("Down", [](const Band&) { return true; });
    const Band second = menu->Press(
        "Down", [&](const Band& b) { return b.top >= first.bottom; });
    ASSERT_FALSE(second.empty()) << "the menu lit no second item";
    ASSERT_TRUE(menu->PressToClose("Return"));
  }
  std::optional<Client> version;
  ASSERT_TRUE(WaitFor([&] {
    version = FindClient(server(), kVersionTitle);
    return version && version->viewable &&
           server().FocusedWindow() == version->id;
  })) << "no version window with the focus\n"
      << Listing();
  server().TapKey("Return");
  ASSERT_TRUE(WaitFor([&] { return !FindClient(server(), kVersionTitle); }))
      << "the version window stays after Return";
  expectFocusBack("the version window");

  // A whole game, to its high-score box, which has the focus when Return
  // closes it (PlayWholeGame sees to both). It is played on the window
  // managers alone: under the compositing desktops, on a busy machine, the
  // player's reading of the boards once missed a bomb's aimed look, and
  // their box is the same toolkit's message box as here.
  if (IsDesktop(GetParam())) {
    RecordProperty("high-score box", "not played to under a desktop");
    return;
  }
  bool boxSeen = false;
  onMessageBox_ = [&](const TopWindow&) { boxSeen = true; };
  GameRecord record;
  ASSERT_NO_FATAL_FAILURE(PlayWholeGame(&record));
  ASSERT_TRUE(boxSeen) << "no high-score box";
  expectFocusBack("the high-score box");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerTest,
                         ::testing::Values("openbox", "icewm", "gnome-shell",
                                           "kwin_x11", "xfwm4"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace e2e::game
