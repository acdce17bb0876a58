// pmk.exe under Wine: the start button in the bottom-left corner cut to its
// outline, the boards that a press on the warship builds, a ship placed by
// a click, the close mark ending the program with status 0, and a lost
// game whose score lands in PMK.ini beside the executable.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "tests/wine/wine_game.h"

namespace e2e::wine {
namespace {

using game::Board;
using game::CellLooks;
using game::CellWindow;
using game::kCellSize;
using game::kStartHeight;
using game::kStartWidth;
using game::OutlineMask;
using game::Pixels;

// A whole lost game takes ten turns or so of about 15 s each.
constexpr std::chrono::minutes kGameLimit{15};

int LookIndex(const std::string& name) {
  const auto& looks = CellLooks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    if (name == looks[i].name) return static_cast<int>(i);
  }
  return game::kNoLook;
}

// A point of the window's own pixels within columns [x0, x1), nearest to
// the middle row first; in root coordinates.
std::optional<std::pair<int, int>> PointIn(const TopWindow& w, int x0, int x1) {
  const int mid = w.height / 2;
  for (int d = 0; d <= w.height; ++d) {
    for (int y : {mid - d, mid + d}) {
      if (y < 0 || y >= w.height) continue;
      for (int x = (x0 + x1) / 2, step = 0; x >= x0 && x < x1;
           x += (++step % 2 ? step : -step)) {
        if (w.Covers(w.x + x, w.y + y)) return std::make_pair(w.x + x, w.y + y);
      }
    }
  }
  return std::nullopt;
}

class WineTest : public WineGameTest {
 protected:
  std::optional<TopWindow> OpenVersionWindow(
      const std::string& caption, std::optional<TopWindow>* button,
      std::optional<std::pair<int, int>>* at);
  std::optional<TopWindow> ChooseVersionItem(const std::string& caption,
                                             std::pair<int, int> at);
  std::optional<TopWindow> VersionWindow(
      const std::string& caption = "ﾊﾞｰｼﾞｮﾝ情報") {
    return server().FindWindow([&](const TopWindow& w) {
      return w.utf8Name == caption || w.name == caption;
    });
  }

  // Whether `window` goes from the screen within the patience.
  bool WaitGone(const TopWindow& window) {
    return WaitFor([&] {
      return !server().FindWindow(
          [&](const TopWindow& w) { return w.id == window.id; });
    });
  }

  // Clicks the start button's close mark (window x from 55 to 78) and
  // expects the game to end with status 0.
  void EndWithTheCloseMark(const TopWindow& button) {
    const auto close = PointIn(button, 56, 78);
    ASSERT_TRUE(close);
    server().Click(close->first, close->second);
    const auto status = game().WaitExit();
    ASSERT_TRUE(status) << "the close mark did not end the game:\n"
                        << Listing();
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  }

  // Starts the game and waits for the start button to show its picture.
  std::optional<TopWindow> StartButton(const std::string& subfolder = "") {
    StartGame(subfolder);
    if (HasFatalFailure()) return std::nullopt;
    return WaitForPaintedStartButton();
  }

  // Presses the warship (window x below 55) and waits for both boards and
  // the panel; returns the windows then mapped.
  std::vector<TopWindow> StartStage() {
    auto button = StartButton();
    if (!button) return {};
    return PressWarship(*button);
  }

  // The same on the start button of a game already started.
  std::vector<TopWindow> PressWarship(const TopWindow& button) {
    const auto at = PointIn(button, 5, 50);
    EXPECT_TRUE(at);
    if (!at) return {};
    server().Click(at->first, at->second);
    std::vector<TopWindow> stack;
    std::string missing;
    const bool up = WaitFor([&] {
      stack = server().MappedWindows();
      missing = Missing(stack);
      return missing.empty() || !game().Running();
    });
    EXPECT_TRUE(up && game().Running()) << missing << "\n" << Listing();
    return stack;
  }

  static std::string Missing(const std::vector<TopWindow>& stack) {
    std::ostringstream out;
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        if (!CellWindow(stack, board, p)) out << "cell " << p << " missing; ";
      }
    }
    if (!game::WindowAt(stack, game::PanelPlace(), game::kPanelWidth,
                        game::kPanelHeight)) {
      out << "panel missing; ";
    }
    return out.str();
  }

  // Clicks a cell inside its outline and waits until it no longer shows
  // `before`; returns what it shows then, or a failure.
  ::testing::AssertionResult ClickCell(Board board, int position,
                                       const std::string& before,
                                       int* after = nullptr) {
    const auto stack = server().MappedWindows();
    const auto cell = CellWindow(stack, board, position);
    if (!cell) return ::testing::AssertionFailure() << "no cell " << position;
    const auto at = PointIn(*cell, 0, kCellSize);
    if (!at) return ::testing::AssertionFailure() << "cell has no pixel";
    server().Click(at->first, at->second);
    const int old = LookIndex(before);
    int seen = old;
    if (WaitFor([&] {
          seen = game::ReadBoard(server(), board).at(position);
          return seen != old && seen != game::kNoLook;
        })) {
      if (after) *after = seen;
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "cell " << position << " still shows " << before
           << " after the click";
  }

  // Presses the warship of the start button and plays until the game is
  // lost (see PlayUntilLost).
  std::string PressWarshipAndPlayUntilLost(
      const TopWindow& button, std::string* boxTitle,
      const std::function<void()>& onBox = nullptr) {
    const auto at = PointIn(button, 5, 50);
    if (!at) return "no pixel of the warship in the start button's outline";
    server().Click(at->first, at->second);
    return PlayUntilLost(boxTitle, onBox);
  }

  // Plays until the game is lost, as a player who aims blindly: the ships
  // go into the first four columns of the first free rows, every bomb onto
  // the computer's first cell that still shows water. Answers the
  // high-score message box with Enter and keeps its title, after calling
  // `onBox` (where given) once it is seen. Returns "" once the start button
  // is back, or once `ended` (where given) says so of the windows mapped,
  // else what went wrong.
  std::string PlayUntilLost(
      std::string* boxTitle, const std::function<void()>& onBox = nullptr,
      const std::function<bool(const std::vector<TopWindow>&)>& ended =
          nullptr) {
    const int water = LookIndex("water"), bow = LookIndex("bow");
    const std::vector<int> shipLooks = {water, bow, LookIndex("first middle"),
                                        LookIndex("second middle"),
                                        LookIndex("stern")};
    std::string problem;
    bool boxSeen = false;
    const bool over = WaitFor(
        [&] {
          if (!game().Running()) {
            // How it ended and what it said, to tell a crash from an exit.
            problem = "the game ended before the start button was back (" +
                      (game().status() ? game().status()->Describe()
                                       : std::string("no status")) +
                      "; the high-score box " +
                      (boxSeen ? "was seen" : "was not seen") +
                      "); its standard error:\n" + game().Stderr();
            return true;
          }
          const auto stack = server().MappedWindows();
          if (ended && ended(stack)) return true;
          // The high-score message box: a window larger than any of the
          // game's own.
          for (const TopWindow& w : stack) {
            if (w.width > 100 && w.height > 50) {
              if (!boxSeen) {
                *boxTitle = w.utf8Name.empty() ? w.name : w.utf8Name;
                if (onBox) onBox();
              }
              boxSeen = true;
              server().MoveMouse(w.x + w.width / 2, w.y + w.height / 2);
              server().TapKey("Return");
              return false;
            }
          }
          if (boxSeen && !CellWindow(stack, Board::Player, 0) &&
              game::WindowAt(stack, game::StartButtonPlace(), kStartWidth,
                             kStartHeight)) {
            return true;
          }
          const auto pieces = game::BalloonPieces(stack);
          if (pieces.size() != 3) return false;
          if (pieces[0].x == Pixels(3690)) {  // bombs to set
            const auto looks = game::ReadBoard(server(), Board::Computer);
            for (int p = 0; p < 50; ++p) {
              if (looks[p] != water) continue;
              // The last bomb of a turn is resolved at once: the cell may
              // show the blast or the splash by the time it is read.
              auto clicked = ClickCell(Board::Computer, p, "water");
              if (!clicked) {
                problem = clicked.message();
                return true;
              }
              return false;
            }
          } else if (pieces[0].x == Pixels(810)) {  // ships, or a message
            const auto looks = game::ReadBoard(server(), Board::Player);
            const bool placing =
                std::all_of(looks.begin(), looks.end(),
                            [&](int l) {
                              return std::count(shipLooks.begin(),
                                                shipLooks.end(), l) != 0;
                            }) &&
                std::count(looks.begin(), looks.end(), bow) < 3;
            for (int r = 0; placing && r < 5; ++r) {
              if (std::all_of(looks.begin() + 10 * r,
                              looks.begin() + 10 * r + 4,
                              [&](int l) { return l == water; })) {
                int look = game::kNoLook;
                auto clicked = ClickCell(Board::Player, 10 * r, "water", &look);
                if (clicked && look != bow) {
                  clicked = ::testing::AssertionFailure()
                            << "cell " << 10 * r << " shows "
                            << CellLooks()[look].name << ", not a bow";
                }
                if (!clicked) {
                  problem = clicked.message();
                  return true;
                }
                return false;
              }
            }
          }
          return false;
        },
        kGameLimit);
    if (!over) return "the game was not over in time";
    return problem;
  }
};

TEST_F(WineTest, StartButtonStandsInTheCornerCutToItsOutline) {
  StartGame();
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->x, 0);
  EXPECT_EQ(button->y + button->height, game::kBottom);
  EXPECT_EQ(button->width, kStartWidth);
  EXPECT_EQ(button->height, kStartHeight);
  const Mask outline =
      OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight);
  EXPECT_TRUE(button->shaped);
  EXPECT_EQ(button->ShapeMask(), outline)
      << "window, record:\n"
      << button->ShapeMask().Compare(outline);
  EXPECT_EQ(WaitForPicture(*button, outline, pmk::StartButtonGrid()), "");
}

// A taskbar docked on the left: Wine gives the primary monitor's rcWork
// from the root's _NET_WORKAREA, which starts at x = 62 here. The start
// button shows its picture at the taskbar's edge, and the boards and the
// panel stand right of it by as much.
TEST_F(WineTest, ALeftTaskbarsWorkAreaPutsTheStripAtItsEdge) {
  constexpr int kTaskbar = 62;
  server().SetWorkArea(kTaskbar, 0, game::kScreenWidth - kTaskbar,
                       game::kScreenHeight);
  game::SetViewLeft(kTaskbar);
  const auto button = StartButton();  // painted at its place
  ASSERT_TRUE(button);
  EXPECT_EQ(button->x, kTaskbar);
  EXPECT_EQ(button->y + button->height, game::kBottom);
  const auto stack = PressWarship(*button);
  ASSERT_FALSE(HasFailure());
  ExpectCellsOfWater(stack, kCellSize);
  const auto corner = CellWindow(stack, Board::Player, 40);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->x, kTaskbar + 30);  // 450 twips right of the edge
  const auto panel = game::WindowAt(stack, game::PanelPlace(),
                                    game::kPanelWidth, game::kPanelHeight);
  ASSERT_TRUE(panel) << Listing();
  EXPECT_EQ(panel->x, kTaskbar + 144);  // 2160 twips
}

// A taskbar docked on the left and a lower resolution, mid-game, with a
// stage on the screen (Xorg's dummy driver, whose resolution xrandr
// changes). Windows tells the game with WM_DISPLAYCHANGE and
// WM_SETTINGCHANGE; Wine sends neither, but gives the new rcWork to
// GetMonitorInfo once the display has changed, and the game reads it on
// each pass of its loop, which the pointer moved over the game wakes.
// Every window of the stage moves to the new edges, and its pictures show
// there.
//
// Disabled until it holds: Wine 8.0's wineserver dies on the RandR change
// (with Xvfb's "xrandr --fb" too), and without a display change Wine keeps
// the rcWork it read at start.
class WineXorgTest : public WineTest {
 protected:
  WineXorgTest() { dummyXorg_ = true; }
};

TEST_F(WineXorgTest, DISABLED_AWorkAreaChangedMidGameMovesTheStage) {
  constexpr int kTaskbar = 62;
  const auto stack = StartStage();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitFor([&] {
    return game::BalloonPieces(server().MappedWindows()).size() == 3;
  })) << Listing();

  server().SetWorkArea(kTaskbar, 0, 800 - kTaskbar, 600);
  Process xrandr(
      {"xrandr", "--output", "DUMMY0", "--mode", "800x600", "--fb", "800x600"},
      folder_.path(), Environment({{"DISPLAY", server().DisplayName()}}),
      folder_.File("xrandr.out"), folder_.File("xrandr.err"));
  const auto status = xrandr.WaitExit();
  ASSERT_TRUE(status && status->exited && status->code == 0) << xrandr.Stderr();
  game::SetView(1, 600);
  game::SetViewLeft(kTaskbar);
  std::vector<TopWindow> moved;
  int step = 0;
  const bool followed = WaitFor([&] {
    // A motion each time: the pointer goes to and fro over the boards.
    server().MoveMouse(400 + (++step % 2) * 20, 595);
    moved = server().MappedWindows();
    const auto corner = CellWindow(moved, Board::Player, 40);
    const auto panel = game::WindowAt(moved, game::PanelPlace(),
                                      game::kPanelWidth, game::kPanelHeight);
    return corner && corner->x == kTaskbar + 30 && panel;
  });
  ASSERT_TRUE(followed) << Listing();
  ExpectCellsOfWater(moved, kCellSize);
  std::string looks;
  EXPECT_TRUE(WaitFor([&] {
    looks = game::LookNames(game::ReadBoard(server(), Board::Computer), 0, 50);
    return looks.find_first_not_of("water, ") == std::string::npos;
  })) << looks;
}

// The news that the monitor's scale went to 192 dpi, sent mid-stage to
// every window of the game with the rectangles the system would suggest
// (twice as large, at the origin): each window keeps its place and size in
// device pixels, so the strip stays whole and every window where it stood
// beside the others, and the cells show their pictures as before. Wine
// cannot change a monitor's scale under a running program, nor show
// whether Windows would stretch the windows; the per-monitor awareness
// that keeps it from doing so is checked in the manifest
// (resources_test.sh).
TEST_F(WineTest, ADpiChangeMidStageKeepsEveryWindowInPlaceAndSharp) {
#ifndef PMK_WINE_FOCUS
  GTEST_SKIP() << "no pmk_focus.exe to send the news: the Windows contract "
                  "tests' compilers are not installed";
#else
  const auto stack = StartStage();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitFor([&] {
    return game::BalloonPieces(server().MappedWindows()).size() == 3;
  })) << Listing();
  const auto places = [&] {
    std::vector<std::string> out;
    for (const TopWindow& w : server().MappedWindows())
      out.push_back(w.Describe());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> before = places();
  std::string sent;
  ASSERT_TRUE(RunWine({PMK_WINE_FOCUS, "dpi", "192"}, &sent));
  EXPECT_GE(std::atoi(sent.c_str()), 100 + 1) << "sent to " << sent;
  EXPECT_EQ(places(), before);
  ExpectCellsOfWater(server().MappedWindows(), kCellSize);
  // The game goes on: a click places a ship.
  EXPECT_TRUE(ClickCell(Board::Player, 0, "water"));
#endif
}

TEST_F(WineTest, TheWarshipBuildsTheBoardsAndAClickPlacesAShip) {
  const auto stack = StartStage();
  ASSERT_FALSE(HasFailure());
  ExpectCellsOfWater(stack, kCellSize);
  ASSERT_FALSE(HasFatalFailure());
  const auto panel = game::WindowAt(stack, game::PanelPlace(),
                                    game::kPanelWidth, game::kPanelHeight);
  ASSERT_TRUE(panel);
  const Mask panelOutline = OutlineMask(pmk::Look::ControlPanel,
                                        game::kPanelWidth, game::kPanelHeight);
  EXPECT_EQ(panel->ShapeMask(), panelOutline)
      << panel->ShapeMask().Compare(panelOutline);

  // Every cell shows the water sprite once it is painted.
  std::string looks;
  EXPECT_TRUE(WaitFor([&] {
    looks = game::LookNames(game::ReadBoard(server(), Board::Player), 0, 50);
    return looks.find_first_not_of("water, ") == std::string::npos;
  })) << looks;

  // The balloon asks for the ships once the game takes clicks.
  ASSERT_TRUE(WaitFor([&] {
    return game::BalloonPieces(server().MappedWindows()).size() == 3;
  })) << Listing();
  ASSERT_TRUE(ClickCell(Board::Player, 0, "water"));
  EXPECT_TRUE(WaitFor([&] {
    looks = game::LookNames(game::ReadBoard(server(), Board::Player), 0, 6);
    return looks == "bow, first middle, second middle, stern, water, water";
  })) << "player cells 0-5: "
      << looks;
}

TEST_F(WineTest, TheCloseMarkEndsTheProgramWithStatusZero) {
  const auto button = StartButton();
  ASSERT_TRUE(button);
  // The close mark: window x from 55 to 78.
  const auto at = PointIn(*button, 56, 78);
  ASSERT_TRUE(at);
  server().Click(at->first, at->second);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status) << "pmk.exe still runs after the click";
  EXPECT_TRUE(status->exited) << status->Describe();
  EXPECT_EQ(status->code, 0) << status->Describe();
}

// Starts the game, opens the menu with a right press on the warship and
// chooses its second item with the keys, whatever the font's size; returns
// the window then titled `caption`, the version window.
std::optional<TopWindow> WineTest::OpenVersionWindow(
    const std::string& caption, std::optional<TopWindow>* button,
    std::optional<std::pair<int, int>>* at) {
  *button = StartButton();
  if (!*button) return std::nullopt;
  *at = PointIn(**button, 5, 50);
  if (!*at) return std::nullopt;
  return ChooseVersionItem(caption, **at);
}

// Opens the menu with a right press at `at` (the warship of the start
// button, or the emblem of the counter panel) and chooses its second item
// with the keys, whatever the font's size; returns the window then titled
// `caption`, the version window.
std::optional<TopWindow> WineTest::ChooseVersionItem(const std::string& caption,
                                                     std::pair<int, int> at) {
  const std::vector<TopWindow> before = server().MappedWindows();
  server().MoveMouse(at.first, at.second);
  server().ButtonDown(kRightButton);
  server().ButtonUp(kRightButton);
  std::optional<TopWindow> menu;
  if (!WaitFor([&] {
        for (const TopWindow& w : server().MappedWindows()) {
          const bool old =
              std::any_of(before.begin(), before.end(),
                          [&](const TopWindow& b) { return b.id == w.id; });
          if (!old && w.width > kStartWidth) menu = w;
        }
        return menu.has_value();
      })) {
    ADD_FAILURE() << "no menu opened:\n" << Listing();
    return std::nullopt;
  }
  // Near the bottom edge it opens upwards, its bottom-left corner at the
  // pointer, as the Qt build's does, rather than over the close mark.
  EXPECT_NEAR(menu->y + menu->height, at.second, 1) << menu->Describe();
  EXPECT_NEAR(menu->x, at.first, 1) << menu->Describe();
  server().TapKey("Down");
  server().TapKey("Down");
  server().TapKey("Return");

  std::optional<TopWindow> version;
  EXPECT_TRUE(WaitFor([&] {
    version = VersionWindow(caption);
    return version.has_value();
  })) << "no window titled "
      << caption << ":\n"
      << Listing();
  return version;
}

TEST_F(WineTest, TheMenuOpensTheVersionWindowWhichEnterCloses) {
  std::optional<TopWindow> button;
  std::optional<std::pair<int, int>> at;
  const std::optional<TopWindow> version =
      OpenVersionWindow("ﾊﾞｰｼﾞｮﾝ情報", &button, &at);
  ASSERT_TRUE(version);
  // A client area of 3945 x 1125 twips under a caption and a frame,
  // centred on the screen.
  EXPECT_GT(version->width, 263);
  EXPECT_GT(version->height, 75);
  EXPECT_NEAR(version->x, (game::kScreenWidth - version->width) / 2.0, 1);
  EXPECT_NEAR(version->y, (game::kScreenHeight - version->height) / 2.0, 1);

  // Modal: a press on the warship starts no game while it is open.
  server().Click(at->first, at->second);
  server().MoveMouse(version->x + version->width / 2,
                     version->y + version->height / 2);
  server().TapKey("Return");
  EXPECT_TRUE(WaitGone(*version)) << "Enter did not close the version window";
  // Had the press started a game, the start button would be gone by the
  // time the loop runs again, and the close mark would end nothing.
  EndWithTheCloseMark(*button);
}

// In the language the variables name (those Wine passes on), the version
// window is titled in that language's catalog; a language without one
// reads English, C.UTF-8 the texts' own Japanese.
struct TitleCase {
  const char* name;  // of the test
  const char* language;
  const char* lang;
  const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class WineLanguageTest : public WineTest,
                         public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WineLanguageTest, TheVersionWindowIsTitledInTheLanguage) {
  const TitleCase& c = GetParam();
  gameEnv_ = {{"LANGUAGE", c.language ? std::optional<std::string>(c.language)
                                      : std::nullopt},
              {"LANG", c.lang},
              {"LC_ALL", std::nullopt},
              {"LC_MESSAGES", std::nullopt}};
  std::optional<TopWindow> button;
  std::optional<std::pair<int, int>> at;
  const std::optional<TopWindow> version =
      OpenVersionWindow(c.title, &button, &at);
  ASSERT_TRUE(version);
  server().MoveMouse(version->x + version->width / 2,
                     version->y + version->height / 2);
  server().TapKey("Return");
  EXPECT_TRUE(WaitGone(*version)) << "Enter did not close the version window";
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, WineLanguageTest,
    ::testing::Values(TitleCase{"English", "en", "en_US.UTF-8", "About"},
                      TitleCase{"Chinese", nullptr, "zh_CN.UTF-8", "关于"},
                      TitleCase{"Korean", nullptr, "ko_KR.UTF-8", "버전 정보"},
                      TitleCase{"German", "de:en", "de_DE.UTF-8", "Über"},
                      TitleCase{"Swahili", nullptr, "sw_KE.UTF-8", "About"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) {
      return std::string(info.param.name);
    });

// A click on the version window's OK button closes it, and the game goes
// on: with the system's button, made once the common controls are loaded
// at the first push button, and with comctl32 not to be had, where the
// system makes no BUTTON window and the version window paints the button.
class WineButtonTest : public WineTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(WineButtonTest, AClickOnOkClosesTheVersionWindow) {
  gameEnv_["WINEDLLOVERRIDES"] = GetParam();
  std::optional<TopWindow> button;
  std::optional<std::pair<int, int>> at;
  const std::optional<TopWindow> version =
      OpenVersionWindow("ﾊﾞｰｼﾞｮﾝ情報", &button, &at);
  ASSERT_TRUE(version);
  // The client area of 263 x 75 at the bottom of the frame, whose borders
  // left, right and below are alike; the button stands at (205, 8) in it,
  // 53 x 23.
  const int border = (version->width - 263) / 2;
  const int left = version->x + border;
  const int top = version->y + version->height - 75 - border;
  server().Click(left + 205 + 26, top + 8 + 11);
  EXPECT_TRUE(WaitGone(*version))
      << "a click on OK did not close the version window:\n"
      << Listing();
  EndWithTheCloseMark(*button);
}

INSTANTIATE_TEST_SUITE_P(Comctl32, WineButtonTest,
                         ::testing::Values("mscoree,mshtml=",
                                           "mscoree,mshtml=;comctl32=d"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Loaded"
                                                              : "Missing");
                         });

// Minimised (as "Show desktop" does on Windows: without a taskbar button
// it becomes a small title bar in the bottom-left corner), the version
// window comes back, restored where it was, with a press on a cell right
// after or with a press on that title bar; the press does nothing else.
TEST_F(WineTest, APressBringsTheMinimisedVersionWindowBack) {
#ifndef PMK_WINE_MINIMISE
  GTEST_SKIP() << "no pmk_minimise.exe: the Windows contract tests' "
                  "compilers are not installed";
#else
  const std::vector<TopWindow> stage = StartStage();
  ASSERT_FALSE(stage.empty());
  const auto panel = game::WindowAt(stage, game::PanelPlace(),
                                    game::kPanelWidth, game::kPanelHeight);
  ASSERT_TRUE(panel);
  // The panel's emblem, between the two counters, takes the right press.
  const std::optional<TopWindow> version =
      ChooseVersionItem("ﾊﾞｰｼﾞｮﾝ情報", {panel->x + 36, panel->y + 20});
  ASSERT_TRUE(version);
  const auto cell = CellWindow(stage, Board::Computer, 0);
  ASSERT_TRUE(cell);
  const auto onCell = PointIn(*cell, 0, kCellSize);
  ASSERT_TRUE(onCell);
  const auto shown = [&] {
    const std::optional<TopWindow> now = VersionWindow();
    return now && now->x == version->x && now->y == version->y &&
           now->width == version->width && now->height == version->height;
  };
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(RunWine({PMK_WINE_MINIMISE})) << "no version window found";
    if (round % 2 == 0) {
      // A press on a cell at once.
      server().Click(onCell->first, onCell->second);
    } else {
      // A press on the title bar it has become.
      std::optional<TopWindow> bar;
      ASSERT_TRUE(WaitFor([&] {
        bar = VersionWindow();
        return bar && !shown();
      })) << "the version window was not minimised\n"
          << Listing();
      server().Click(bar->x + bar->width / 2, bar->y + bar->height / 2);
    }
    ASSERT_TRUE(WaitFor(shown))
        << "the minimised version window did not come back\n"
        << Listing();
  }
  server().MoveMouse(version->x + version->width / 2,
                     version->y + version->height / 2);
  server().TapKey("Return");
  ASSERT_TRUE(WaitFor([&] { return !VersionWindow(); }))
      << "Enter did not close the version window";
  // No press aimed a bomb: the cell still shows water.
  EXPECT_EQ(game::ReadBoard(server(), Board::Computer).at(0),
            LookIndex("water"));
#endif
}

// Another program beside the game, its window in the foreground with the
// keyboard focus in its edit field, as the player's editor would be: a
// click on the start button, the balloon, the counter panel or a cell
// leaves both with it, on the Windows side (what the system reports as the
// foreground and the focus) and on the X side (the input focus). The popup
// menu and the version window take the keys while they are open (they are
// worked with the keys alone here) and give the focus back when they close.
TEST_F(WineTest, TheGameTakesNoFocusAndItsMenuAndDialogGiveItBack) {
#ifndef PMK_WINE_FOCUS
  GTEST_SKIP() << "no pmk_focus.exe: the Windows contract tests' compilers "
                  "are not installed";
#else
  constexpr const char* kEditor = "pmk-e2e-editor";
  const auto editor = StartWine({PMK_WINE_FOCUS, "window", kEditor}, "editor");
  ASSERT_TRUE(editor->started());
  ASSERT_TRUE(WaitFor([&] {
    return editor->Stdout().find("ready") != std::string::npos ||
           !editor->Running();
  }));
  ASSERT_TRUE(editor->Running()) << editor->Stderr();
  const auto editorWindow = server().FindWindow(
      [&](const TopWindow& w) { return w.name == kEditor; });
  ASSERT_TRUE(editorWindow) << Listing();
  // The foreground window's title and the class of the window with the
  // keyboard focus, as the system reports them.
  const auto report = [&] {
    std::string out;
    EXPECT_TRUE(RunWine({PMK_WINE_FOCUS, "report"}, &out));
    std::erase(out, '\r');  // a console program's lines end in CR LF
    return out;
  };
  const std::string withEditor = std::string(kEditor) + "\nEdit\n";
  ASSERT_EQ(report(), withEditor);
  ASSERT_EQ(server().FocusedWindow(), editorWindow->id);
  const auto expectWithEditor = [&](const std::string& when) {
    EXPECT_EQ(report(), withEditor) << when;
    EXPECT_EQ(server().FocusedWindow(), editorWindow->id) << when;
  };

  const std::vector<TopWindow> stage = StartStage();
  ASSERT_FALSE(HasFailure());
  expectWithEditor("after the start button was pressed");
  ASSERT_TRUE(WaitFor([&] {
    return game::BalloonPieces(server().MappedWindows()).size() == 3;
  })) << Listing();
  const auto panel = game::WindowAt(stage, game::PanelPlace(),
                                    game::kPanelWidth, game::kPanelHeight);
  ASSERT_TRUE(panel);
  const std::vector<TopWindow> balloon =
      game::BalloonPieces(server().MappedWindows());
  const auto onBalloon = PointIn(balloon[1], 0, balloon[1].width);
  const auto onPanel = PointIn(*panel, 0, panel->width);
  ASSERT_TRUE(onBalloon && onPanel);
  server().Click(onBalloon->first, onBalloon->second);
  server().Click(onPanel->first, onPanel->second);
  // The ship that the click on a cell places shows that the game has had
  // every click by then.
  ASSERT_TRUE(ClickCell(Board::Player, 0, "water"));
  expectWithEditor("after clicks on the balloon, the panel and a cell");

  // The menu, closed with Escape.
  const std::vector<TopWindow> before = server().MappedWindows();
  server().MoveMouse(panel->x + 36, panel->y + 20);
  server().ButtonDown(kRightButton);
  server().ButtonUp(kRightButton);
  std::optional<TopWindow> menu;
  ASSERT_TRUE(WaitFor([&] {
    for (const TopWindow& w : server().MappedWindows()) {
      if (w.width > kStartWidth &&
          std::none_of(before.begin(), before.end(),
                       [&](const TopWindow& b) { return b.id == w.id; })) {
        menu = w;
      }
    }
    return menu.has_value();
  })) << "no menu opened:\n"
      << Listing();
  EXPECT_NE(report(), withEditor) << "the menu has not the focus";
  server().TapKey("Escape");
  EXPECT_TRUE(WaitGone(*menu)) << "Escape did not close the menu";
  std::string now;
  EXPECT_TRUE(WaitFor([&] {
    now = report();
    return now == withEditor && server().FocusedWindow() == editorWindow->id;
  })) << "after the menu closed the foreground and the focus are:\n"
      << now << "and the X input focus is " << server().FocusedWindow();

  // The version window, chosen in the menu with the keys, takes the keys:
  // Return closes it.
  const std::optional<TopWindow> version =
      ChooseVersionItem("ﾊﾞｰｼﾞｮﾝ情報", {panel->x + 36, panel->y + 20});
  ASSERT_TRUE(version);
  EXPECT_TRUE(WaitFor([&] {
    now = report();
    return now.rfind("ﾊﾞｰｼﾞｮﾝ情報\n", 0) == 0 &&
           server().FocusedWindow() == version->id;
  })) << "the version window has not the focus: the foreground and the "
         "focus are:\n"
      << now << "and the X input focus is " << server().FocusedWindow();
  server().TapKey("Return");
  ASSERT_TRUE(WaitGone(*version)) << "Return did not close the version window";
  EXPECT_TRUE(WaitFor([&] {
    now = report();
    return now == withEditor && server().FocusedWindow() == editorWindow->id;
  })) << "after the version window closed the foreground and the focus "
         "are:\n"
      << now << "and the X input focus is " << server().FocusedWindow();

  // The game goes on, and still takes nothing.
  ASSERT_TRUE(ClickCell(Board::Player, 10, "water"));
  expectWithEditor("after a click on a cell once the version window closed");
#endif
}

TEST_F(WineTest, ALostGamesScoreLandsInPmkIniBesideTheExe) {
  // In a folder with a Japanese name, as under a Japanese user's profile:
  // the path must reach the file system whole.
  ASSERT_TRUE(StartButton("ゲーム"));
  EXPECT_EQ(Ini(), "") << "a fresh folder has no high-score file";
  const auto button = WaitForStartButton();
  ASSERT_TRUE(button);
  std::string title;
  ASSERT_EQ(PressWarshipAndPlayUntilLost(*button, &title), "") << Listing();
  // The first recorded score takes rank 1 and says so in a box titled with
  // the game's title.
  EXPECT_EQ(title, "PMK");
  const std::string ini = Ini();
  const std::regex entry(
      R"(\[Data\]\r?\nHISCORE1=\d{4}/\d\d/\d\d \d\d:\d\d:\d\d,\d+\r?\n)");
  EXPECT_TRUE(std::regex_search(ini, entry)) << "PMK.ini:\n" << ini;

  // The game goes on from the start button, and the close mark still ends
  // it cleanly.
  const auto again = WaitForStartButton();
  ASSERT_TRUE(again);
  const auto close = PointIn(*again, 56, 78);
  ASSERT_TRUE(close);
  server().Click(close->first, close->second);
  const auto status = game().WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

// pmk.exe at a system DPI of 144 and of 192: scale 2 either way. The start
// button, the cells and the balloon stand at their scaled places and sizes,
// cut to their records scaled, showing their pictures scaled.
class WineScaleTest : public WineTest,
                      public ::testing::WithParamInterface<int> {
 protected:
  WineScaleTest() {
    dpi_ = GetParam();
    screenWidth_ = 2048;
    screenHeight_ = 1536;
  }
  void SetUp() override {
    WineTest::SetUp();
    game::SetView(2, 1536);
  }
};

TEST_P(WineScaleTest, StartButtonCellsAndBalloonAtTheirScaledPlaces) {
  auto button = StartButton();
  ASSERT_TRUE(button) << Listing();
  EXPECT_EQ(button->x, 0);
  EXPECT_EQ(button->y + button->height, 1536);
  EXPECT_EQ(button->width, 160);
  EXPECT_EQ(button->height, 42);
  const Mask buttonOutline =
      OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight);
  EXPECT_EQ(button->ShapeMask(), buttonOutline)
      << button->ShapeMask().Compare(buttonOutline);

  const auto stack = PressWarship(*button);
  ASSERT_FALSE(HasFailure());
  ExpectCellsOfWater(stack, 24);
  ASSERT_FALSE(HasFatalFailure());
  const Mask water = OutlineMask(pmk::Look::Water, kCellSize, kCellSize);
  const auto first = CellWindow(stack, Board::Player, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(WaitForPicture(*first, water, pmk::SpriteGrid(0)), "");

  std::vector<TopWindow> pieces;
  ASSERT_TRUE(WaitFor([&] {
    pieces = game::BalloonPieces(server().MappedWindows());
    return pieces.size() == 3;
  })) << Listing();
  EXPECT_EQ(pieces[1].height, 30);
  ExpectBalloonPiecesMeet(pieces, 2);
}

INSTANTIATE_TEST_SUITE_P(SystemDpi, WineScaleTest, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Dpi" + std::to_string(info.param);
                         });

// The news that the monitor's scale went to 192 dpi, sent mid-stage: the
// stage plays on at scale 1, every cell 12 x 12 where it stood (and, where
// the game is lost, the start button comes back at scale 1 too); the next
// stage is built at scale 2, every cell 24 x 24 at its scaled place, cut to
// its outline scaled and showing its picture scaled, the balloon's pieces
// meeting at that scale. A screen of 2048 x 1536 holds the strip at both.
class WineDpiTest : public WineTest {
 protected:
  WineDpiTest() {
    screenWidth_ = 2048;
    screenHeight_ = 1536;
  }
  void SetUp() override {
    WineTest::SetUp();
    game::SetView(1, 1536);
  }
};

TEST_F(WineDpiTest, ADpiChangeMidStageComesSharpWithTheNextStage) {
#ifndef PMK_WINE_FOCUS
  GTEST_SKIP() << "no pmk_focus.exe to send the news: the Windows contract "
                  "tests' compilers are not installed";
#else
  const auto stack = StartStage();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitFor([&] {
    return game::BalloonPieces(server().MappedWindows()).size() == 3;
  })) << Listing();
  std::string sent;
  ASSERT_TRUE(RunWine({PMK_WINE_FOCUS, "dpi", "192"}, &sent));
  EXPECT_GE(std::atoi(sent.c_str()), 100 + 1) << "sent to " << sent;
  ExpectCellsOfWater(server().MappedWindows(), kCellSize);
  ASSERT_FALSE(HasFatalFailure());

  // Played on at scale 1 until the stage ends: lost, the start button
  // comes back at scale 1; won, the next stage comes at once (its cells the
  // only windows of 24 x 24).
  const auto nextStage = [](const std::vector<TopWindow>& stack) {
    return std::count_if(stack.begin(), stack.end(), [](const TopWindow& w) {
             return w.width == 24 && w.height == 24;
           }) >= 100;
  };
  std::string title;
  ASSERT_EQ(PlayUntilLost(&title, nullptr, nextStage), "") << Listing();
  std::vector<TopWindow> next = server().MappedWindows();
  if (!nextStage(next)) {
    const auto button = WaitForPaintedStartButton();
    ASSERT_TRUE(button) << Listing();
    EXPECT_EQ(button->width, kStartWidth);
    EXPECT_EQ(button->height, kStartHeight);
    game::SetView(2, 1536);
    next = PressWarship(*button);
    ASSERT_FALSE(HasFailure());
  }
  game::SetView(2, 1536);
  ASSERT_TRUE(WaitFor([&] {
    next = server().MappedWindows();
    return Missing(next).empty();
  })) << Missing(next)
      << Listing();
  ExpectCellsOfWater(next, 24);
  ASSERT_FALSE(HasFatalFailure());
  const Mask water = OutlineMask(pmk::Look::Water, kCellSize, kCellSize);
  for (Board board : {Board::Player, Board::Computer}) {
    for (int p : {0, 9, 40, 49}) {
      const auto cell = CellWindow(next, board, p);
      ASSERT_TRUE(cell) << p;
      EXPECT_EQ(WaitForPicture(*cell, water, pmk::SpriteGrid(0)), "") << p;
    }
  }
  std::vector<TopWindow> pieces;
  ASSERT_TRUE(WaitFor([&] {
    pieces = game::BalloonPieces(server().MappedWindows());
    return pieces.size() == 3;
  })) << Listing();
  EXPECT_EQ(pieces[1].height, 30);
  ExpectBalloonPiecesMeet(pieces, 2);
#endif
}

// A table kept in a way the game must respect: saved by Notepad as UTF-8,
// as "Unicode" (UTF-16 LE) or as "UTF-16 BE", each with its byte-order
// mark, or made read-only. Its two scores are out of reach, so the lost game
// takes rank 3.
constexpr const char* kWineTable =
    "[Data]\r\n"
    "HISCORE1=2004/01/01 10:00:00,100000\r\n"
    "HISCORE2=2004/01/02 10:00:00,90000\r\n"
    "\r\n"
    "; メモ\r\n";

std::string AsUtf16Le(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t c = length == 1   ? lead
                      : length == 2 ? lead & 0x1F
                      : length == 3 ? lead & 0x0F
                                    : lead & 0x07;
    for (int k = 1; k < length; ++k)
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    const auto put = [&](std::uint32_t u) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    };
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

// Notepad's "UTF-16 BE": the same code units, high byte first.
std::string AsUtf16Be(const std::string& utf8) {
  std::string bytes = AsUtf16Le(utf8);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

std::string WithUtf8Mark(const std::string& utf8) {
  return "\xEF\xBB\xBF" + utf8;
}
std::string AsIs(const std::string& utf8) { return utf8; }

struct KeptTableCase {
  const char* what;
  std::string (*encode)(const std::string&);
  bool readOnly;
};

class WineTableTest : public WineTest,
                      public ::testing::WithParamInterface<KeptTableCase> {};

TEST_P(WineTableTest, ALostGameRespectsTheTable) {
  const KeptTableCase& c = GetParam();
  const std::string ini = folder_.File("PMK.ini");
  const std::string before = c.encode(kWineTable);
  {
    std::ofstream out(ini, std::ios::binary);
    out << before;
  }
  if (c.readOnly)
    std::filesystem::permissions(ini, std::filesystem::perms(0444));
  const auto button = StartButton();
  ASSERT_TRUE(button);
  std::string title;
  ASSERT_EQ(PressWarshipAndPlayUntilLost(*button, &title), "") << Listing();
  EXPECT_EQ(title, "PMK");

  const std::string after = Ini();
  if (c.readOnly) {
    EXPECT_EQ(after, before) << "a read-only PMK.ini was written";
    EXPECT_EQ(std::filesystem::status(ini).permissions(),
              std::filesystem::perms(0444))
        << "a read-only PMK.ini was replaced";
  } else {
    // The new entry in slot 3, in the file's own encoding, and every other
    // byte as it was.
    const std::string head =
        "[Data]\r\nHISCORE1=2004/01/01 10:00:00,100000\r\n"
        "HISCORE2=2004/01/02 10:00:00,90000\r\n";
    const std::string prefix = c.encode(head + "HISCORE3=");
    const std::string suffix =
        c.encode("\r\n\r\n; メモ\r\n").substr(c.encode("").size());
    ASSERT_GT(after.size(), prefix.size() + suffix.size()) << after;
    EXPECT_EQ(after.substr(0, prefix.size()), prefix);
    EXPECT_EQ(after.substr(after.size() - suffix.size()), suffix);
    std::string entry = after.substr(
        prefix.size(), after.size() - prefix.size() - suffix.size());
    if (c.encode == AsUtf16Le || c.encode == AsUtf16Be) {
      const std::size_t low = c.encode == AsUtf16Le ? 0 : 1;
      std::string narrow;
      for (std::size_t i = 0; i + 1 < entry.size(); i += 2) {
        EXPECT_EQ(entry[i + 1 - low], '\0') << "not ASCII in UTF-16: " << after;
        narrow += entry[i + low];
      }
      entry = narrow;
    }
    EXPECT_TRUE(std::regex_match(
        entry, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d,\d+)")))
        << entry;
  }
}

const KeptTableCase kKeptTableCases[] = {
    {"UTF-8 with a mark", WithUtf8Mark, false},
    {"UTF-16 LE with a mark", AsUtf16Le, false},
    {"UTF-16 BE with a mark", AsUtf16Be, false},
    {"read-only", AsIs, true},
};
INSTANTIATE_TEST_SUITE_P(
    Tables, WineTableTest, ::testing::ValuesIn(kKeptTableCases),
    [](const ::testing::TestParamInfo<KeptTableCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// pmk.exe in a folder its player may not write to, as in Program Files for
// a user who is not an administrator: the score goes to the player's own
// AppData folder, made for it, and the high-score box says where. A
// writable PMK.ini beside the executable cannot be replaced there (the
// new copy cannot be made beside it): it stays as it was, and the AppData
// file begins with its scores, so the game ranks against them.
struct ReadOnlyFolderCase {
  const char* what;
  const char* beside;  // PMK.ini beside the executable; null for none
  int rank;
};

class WinePlayerTest
    : public WineTest,
      public ::testing::WithParamInterface<ReadOnlyFolderCase> {
 protected:
  WinePlayerTest() { asPlayer_ = true; }
};

TEST_P(WinePlayerTest, AScoreFromAReadOnlyFolderGoesToAppDataAndSaysWhere) {
#ifndef PMK_WINE_FOCUS
  GTEST_SKIP() << "no pmk_focus.exe to read the high-score box: the Windows "
                  "contract tests' compilers are not installed";
#else
  const ReadOnlyFolderCase& c = GetParam();
  const std::string exeFolder = folder_.File("Program Files/pmk");
  std::filesystem::create_directories(exeFolder);
  if (c.beside != nullptr) {
    std::ofstream(exeFolder + "/PMK.ini") << c.beside;
    // Root's file, yet the player's to write.
    std::filesystem::permissions(exeFolder + "/PMK.ini",
                                 std::filesystem::perms(0666));
  }
  StartGame("Program Files/pmk", /*readOnly=*/true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(access(exeFolder.c_str(), W_OK) != 0 || getuid() == 0)
      << "the folder is still writable";
  const auto button = WaitForPaintedStartButton();
  ASSERT_TRUE(button);
  std::string title, box;
  ASSERT_EQ(PressWarshipAndPlayUntilLost(
                *button, &title,
                [&] {
                  RunWine({PMK_WINE_FOCUS, "box", "PMK"}, &box);
                }),
            "")
      << Listing();
  std::erase(box, '\r');
  EXPECT_EQ(title, "PMK");

  const passwd* user = getpwuid(getuid() == 0 ? 65534 : getuid());
  ASSERT_NE(user, nullptr);
  const std::string windowsPath = std::string("C:\\users\\") + user->pw_name +
                                  "\\AppData\\Roaming\\pmk\\PMK.ini";
  EXPECT_EQ(box, "ハイスコアがでました！\nあなたは、" + std::to_string(c.rank) +
                     "位にランキングされました。\nスコアは次の場所に保存しまし"
                     "た。（" +
                     windowsPath + "）\n\n")
      << "the high-score box (its text ends in a line break)";
  const std::string appIni = RoamingAppData() + "/pmk/PMK.ini";
  ASSERT_TRUE(std::filesystem::exists(appIni)) << appIni;
  const std::string ini = ReadFile(appIni);
  const std::regex entry("HISCORE" + std::to_string(c.rank) +
                         R"(=\d{4}/\d\d/\d\d \d\d:\d\d:\d\d,\d+\r?\n)");
  EXPECT_TRUE(std::regex_search(ini, entry)) << "AppData PMK.ini:\n" << ini;
  if (c.beside != nullptr) {
    EXPECT_EQ(Ini(), c.beside) << "the file beside the executable changed";
    EXPECT_NE(ini.find("HISCORE1=2004/01/01 10:00:00,100000"),
              std::string::npos)
        << "the AppData file lost the scores it began with:\n"
        << ini;
  } else {
    EXPECT_FALSE(std::filesystem::exists(exeFolder + "/PMK.ini"));
  }
#endif
}

const ReadOnlyFolderCase kReadOnlyFolderCases[] = {
    {"no file beside the executable", nullptr, 1},
    {"a writable file beside the executable", kWineTable, 3},
};
INSTANTIATE_TEST_SUITE_P(
    ReadOnlyFolder, WinePlayerTest, ::testing::ValuesIn(kReadOnlyFolderCases),
    [](const ::testing::TestParamInfo<ReadOnlyFolderCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The windows of `stack` standing at `place`, `width` x `height` (Wine
// names its windows' class after the executable).
int CountAt(const std::vector<TopWindow>& stack, game::Place place, int width,
            int height) {
  return static_cast<int>(
      std::count_if(stack.begin(), stack.end(), [&](const TopWindow& w) {
        return w.x == place.x && w.y == place.y && w.width == width &&
               w.height == height;
      }));
}

// A second pmk.exe in the same session finds the running game's mutex,
// brings its windows forward over another program's always-on-top window
// that covered them, and ends with status 0 and its one line; the screen
// keeps one strip.
TEST_F(WineTest, ASecondStartBringsTheFirstForwardAndEnds) {
  const auto button = StartButton();
  ASSERT_TRUE(button);
  const auto onTop = [&] {
    const auto stack = server().MappedWindows();
    const auto self =
        std::find_if(stack.begin(), stack.end(),
                     [&](const TopWindow& t) { return t.id == button->id; });
    return self != stack.end() &&
           XServer::VisibleMask(*self, stack) == self->ShapeMask() &&
           game::CompareWithPicture(
               *self,
               OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
               pmk::StartButtonGrid(), self->ShapeMask(), server().Grab(*self))
               .empty();
  };
  auto cover = StartWine({PMK_WINE_COVER}, "cover");
  ASSERT_TRUE(cover && cover->started());
  ASSERT_TRUE(WaitFor([&] { return !onTop() || !cover->Running(); }));
  ASSERT_TRUE(cover->Running()) << "the cover did not stay";

  EXPECT_TRUE(RunWine({folder_.File("pmk.exe")}))
      << ReadFile(folder_.File("wine-tool.err"));
  // The line ends in CR LF there.
  EXPECT_NE(ReadFile(folder_.File("wine-tool.err"))
                .find("pmk: the game is already running on this display; it "
                      "has been brought to the front"),
            std::string::npos)
      << ReadFile(folder_.File("wine-tool.err"));
  EXPECT_TRUE(WaitFor(onTop)) << Listing();
  EXPECT_TRUE(game().Running());
  EXPECT_EQ(CountAt(server().MappedWindows(), game::StartButtonPlace(),
                    kStartWidth, kStartHeight),
            1)
      << Listing();
  cover->Signal(SIGKILL);
  ASSERT_TRUE(cover->WaitExit());

  const std::vector<TopWindow> stack = PressWarship(*button);
  for (Board board : {Board::Player, Board::Computer})
    for (int p = 0; p < 50; ++p)
      EXPECT_EQ(CountAt(stack, game::CellPlace(board, p), kCellSize, kCellSize),
                1)
          << "cell " << p;
}

// The running game's mutex goes with it: once it has ended through its
// close mark, the next pmk.exe plays.
TEST_F(WineTest, TheNextStartPlaysOnceTheFirstHasEnded) {
  const auto button = StartButton();
  ASSERT_TRUE(button);
  ASSERT_NO_FATAL_FAILURE(EndWithTheCloseMark(*button));
  ASSERT_TRUE(WaitFor([&] { return server().MappedWindows().empty(); }));
  const auto next = StartButton("next");
  ASSERT_TRUE(next) << Listing();
  EXPECT_TRUE(game().Running());
}

}  // namespace
}  // namespace e2e::wine
