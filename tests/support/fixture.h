// A GoogleTest fixture for tests that drive the game on the headless
// backend: a fresh backend with a temporary program folder (so PMK.ini goes
// there), every game variable and window back to its start-up value, a
// seeded random source, and helpers that play the way a user does, by
// scripted clicks on windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/session.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace platform {

// How GoogleTest prints a rectangle of a failed comparison.
inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom
       << "}";
}

}  // namespace platform

namespace pmktest {

enum class Side { Player, Enemy };

// Unloads every window the game may hold (boards, counter panel, balloon,
// start button, menu owner) and releases the pictures, then gives the tests
// a fresh session: GameState, Score, Stage, the bomb counts and collections
// and both boards at their start-up values. Safe in any state.
void ResetGame();

// The session the test drives (the cells, the start button and the panel
// tell it what the player did), made fresh by ResetGame.
pmk::Session& TestSession();
// Its game, for reading it and for setting up a position by hand.
pmk::Game& TestGame();
// The State of an exact text ("SET3"); the test fails on any other.
pmk::State StateOf(const std::string& text);

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The backend's configuration for this test; ExeFolder is the temporary
  // folder. Tests may change it and call Restart().
  headless::Config config;
  // Resets the backend and the game with `config`, and seeds the random
  // source with `seed`.
  void Restart();
  std::uint64_t seed = 1;

  // The temporary folder that stands in for the program's folder.
  std::string Folder() const { return folder_; }
  std::string IniPath() const { return folder_ + "/PMK.ini"; }
  // The whole INI file ("" when missing), and a way to write one.
  std::string ReadIniFile() const;
  void WriteIniFile(const std::string& text) const;

 private:
  std::string folder_;
};

// Runs LoopIteration until `done` holds (checked before every pass) or
// `maxIterations` passes have run; true when `done` held.
bool RunUntil(const std::function<bool()>& done, int maxIterations = 10000);

// The cell window of a board position, or null.
platform::HWND Cell(Side side, int position);
// What a cell's position reads in the game's value: "！" while aimed at,
// else its marker ("" when the cell does not exist).
std::string Caption(Side side, int position);
// A pixel, relative to the window, that lies in the window's outline and
// where no other window covers it (falling back to any outline pixel).
bool PixelInOutline(platform::HWND window, int* x, int* y);
// A pixel of the counter panel's emblem, between its two labels (a press on
// a label does nothing), relative to the panel.
bool PanelEmblemPixel(int* x, int* y);
// Queues a left click on a cell, at a pixel of its current outline, to be
// dispatched by the next pump at or after `tick`.
void ClickCell(Side side, int position, std::uint32_t tick = headless::kNow);
// Queues a press on the start button's warship zone, or a click on its
// close mark; the button must exist.
void PressStartButton(int button = platform::kLeftButton);
void ClickCloseMark();

// Runs `run` with the rights of an ordinary user, for tests of what
// permissions forbid: in this process when it runs as one; as root, which
// writes where permissions say no, in a child process that gives `folder`
// and its entries to the user nobody and becomes nobody first. Returns what
// `run` returned, or nullopt with `*why` when no such user could be had or
// the permissions do not bind it (a capability that overrides them).
// `probe` is a path that must stay unwritable for the case to mean
// anything.
std::optional<std::string> AsOrdinaryUser(
    const std::string& folder, const std::string& probe,
    const std::function<std::string()>& run, std::string* why);

// Name of sprite k in pictures and the log.
std::string SpriteName(int k);
// The sprite a window shows, as its k, or -1.
int SpriteOf(platform::HWND window);
// The text drawn on the balloon's centre piece, or "" when none is up.
std::string BalloonText();
// The counter panel's two captions, or "" when it is closed.
std::string PlayerCounter();
std::string EnemyCounter();

// Log entries of one kind ("picture", "region", ...) for the cells.
std::vector<headless::LogEntry> CellLog(const std::string& what);

// Places ships with their bows at `bows` by clicking, running one pass of
// the main loop after each click. The game must be in "SET3".
void PlaceShips(const std::vector<int>& bows);

}  // namespace pmktest
