// What the game looks like from outside: where its windows stand on a
// 1024 x 768 screen at 96 dots per inch, the outlines and pictures they
// show (taken from the game's own tables), and a fixture that runs the real
// binary on the test's Xvfb server.
//
// Xvfb has no work area property, so the usable screen ends at the bottom
// of the screen (768) and every window stands on that line.
//
// A test of a high-density screen sets the view (SetView): the game's
// scale and the screen's height. Sizes below are then still given in
// pixels at 96 dpi (kCellSize, the sizes passed to WindowAt and the masks)
// and each helper multiplies them by the scale; places come from the twips
// at 15 / scale twips per pixel, rounded as the game rounds them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shapes/looks.h"
#include "shapes/pictures.h"
#include "tests/e2e/fixture.h"
#include "tests/e2e/xharness.h"

namespace e2e::game {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kBottom = kScreenHeight;   // the usable screen's bottom
inline constexpr double kTwipsPerPixel = 15.0;  // 96 dots per inch

// The scale the game is expected at and the bottom of the usable screen;
// 1 and kBottom unless a test sets them. Reset by every GameTest.
void SetView(int scale, int bottomPx);
int ViewScale();
int ViewBottom();
// The left edge of the work area, where the strip starts (a dock on the
// left); 0 unless a test sets it. Reset by every GameTest.
void SetViewLeft(int leftPx);
int ViewLeft();

// Twips to whole pixels as the game's platform turns them at the view's
// scale: nearest, halves to the even neighbour.
int Pixels(double twips);

struct Place {
  int x = 0, y = 0;
};

enum class Board { Player, Computer };
inline constexpr int kCellSize = 12;

// The top-left corner of a board cell (position 0-49): left = 180 x (9 - r)
// / 2 + 150 x c twips (plus 2880 on the computer's board), top = bottom -
// 775 + 152 x r twips, for row r and column c.
// A bottom of -1 stands for the view's.
Place CellPlace(Board board, int position, int bottomPx = -1);
// Places count from the view's left edge.
// The start button, 80 x 21, at the left edge on the bottom line.
inline constexpr int kStartWidth = 80, kStartHeight = 21;
Place StartButtonPlace(int bottomPx = -1);
// The counter panel, 73 x 33, at 2160 twips from the left on the bottom.
inline constexpr int kPanelWidth = 73, kPanelHeight = 33;
Place PanelPlace(int bottomPx = -1);

// A cell look: a sprite with the outline it is shown with, from the game's
// table of looks (the spare middle, which no cell shows, left out).
struct Look {
  int sprite;
  int shape;
  const char* name;
};
// Every look a cell can show.
const std::vector<Look>& CellLooks();
int LookOf(int sprite);  // index into CellLooks of the look of a sprite

// Outlines as masks: a record of the game's tables drawn into a width x
// height area (the tables are loaded on first use), both scaled by the
// view's scale.
Mask CellShapeMask(int entry, int width, int height);
Mask BalloonShapeMask(int entry, int width, int height);
// The same for the outline of a look of the game's table.
Mask OutlineMask(pmk::Look look, int width, int height);
// The pixels of a picture that are not its key colour (0xRRGGBB), scaled.
Mask PictureMask(const pmk::PixelGrid& picture, std::uint32_t key);

// Checks a window against an outline and a picture: its SHAPE region must
// equal `outline`, and every pixel of it that nothing covers (`visible`)
// must show the picture's colour on `screen`, except inside `skip`, which
// is in window coordinates. The picture is compared at the view's scale,
// each of its pixels a square of scale x scale pixels. Returns "" when it all
// agrees, else what does not.
std::string CompareWithPicture(const TopWindow& window, const Mask& outline,
                               const pmk::PixelGrid& picture,
                               const Mask& visible, const Image& screen,
                               const std::vector<PixelRect>& skip = {});

// Whether a mapped window is one of the game's: override-redirect, with
// the game's class (its windows have no titles).
bool IsGameWindow(const TopWindow& w);
// The pixels of `w`'s rectangle outside its outline, where no other game
// window of `stack` lies, that do not show `beneath` on `screen` (what lies
// under the game): "" when there are none, else how many and where.
std::string OutsideNotBeneath(const TopWindow& w,
                              const std::vector<TopWindow>& stack,
                              const Image& screen, std::uint32_t beneath);

// The look a cell window shows (index into CellLooks), or -1 when it shows
// none of them. `stack` is the list the window came from.
int ClassifyCell(const TopWindow& cell, const std::vector<TopWindow>& stack,
                 const Image& screen);

// The look of each of a board's 50 cells as the screen shows it now: an
// index into CellLooks, kNoLook where a cell shows none of them, kNoCell
// where no cell window stands.
inline constexpr int kNoLook = -1;
inline constexpr int kNoCell = -2;
std::vector<int> ReadBoard(const XServer& server, Board board);
// The same from a list of windows and an image that holds every cell, for
// callers that read both boards and more from one look at the screen.
std::vector<int> ReadBoard(const std::vector<TopWindow>& stack,
                           const Image& screen, Board board);
// Names of looks read by ReadBoard, comma-separated, for messages and
// comparisons ("water, bow, -, no cell").
std::string LookNames(const std::vector<int>& looks, int first, int count);

// The window standing at a place with a size in pixels at 96 dpi, scaled
// (within one pixel each way).
std::optional<TopWindow> WindowAt(const std::vector<TopWindow>& stack,
                                  Place place, int width, int height);
std::optional<TopWindow> CellWindow(const std::vector<TopWindow>& stack,
                                    Board board, int position);

// The balloon's pieces: the windows lying wholly above the boards' top row
// and less than 40 pixels (scaled) above it, from left to right.
std::vector<TopWindow> BalloonPieces(const std::vector<TopWindow>& stack,
                                     int bottomPx = -1);

// The game's binary: the one built here, or the one named by the
// environment variable PMK_E2E_GAME (to check another build or an installed
// copy).
std::string GameBinary();

// A popup menu on screen. Its texts cannot be read off the screen, so it is
// driven with the keyboard, and each step is followed by the band of rows
// that the highlight lights: the rows that differ from how the menu looked
// when it opened, before any key.
class PopupMenu {
 public:
  // Rows of the menu, top and bottom (exclusive), in window coordinates.
  struct Band {
    int top = -1, bottom = -1;
    bool empty() const { return top < 0; }
  };

  // Right-clicks at the screen pixel (x, y) and waits for a new
  // override-redirect window, painted (not one colour all over) and still.
  // nullopt, with a failure added, when none comes.
  static std::optional<PopupMenu> Open(const XServer& server, int x, int y);

  const TopWindow& window() const { return window_; }
  // The band lit now; empty when none is.
  Band Lit() const;
  // Taps a key ("Down", "Up") and waits until the lit band satisfies
  // `until`; returns it, empty when it never did.
  Band Press(const std::string& key,
             const std::function<bool(const Band&)>& until);
  // Taps a key and waits for the menu to close; false if it stays.
  bool PressToClose(const std::string& key);

 private:
  PopupMenu(const XServer& server, TopWindow window, Image plain)
      : server_(&server),
        window_(std::move(window)),
        plain_(std::move(plain)) {}
  const XServer* server_;
  TopWindow window_;
  Image plain_;
};

// How the game is started: which binary, under which name it is copied,
// what runs it (nothing for a native binary; "wine" for a Windows build)
// and further changes to its environment. With `copy` false the binary runs
// where it is (an installed launcher, a copy the test has prepared) and
// keeps its high-score file there.
struct GameLaunch {
  std::string binary = GameBinary();
  std::string fileName = "pmk";
  bool copy = true;
  std::vector<std::string> launcher;
  std::map<std::string, std::optional<std::string>> env;
};

// Copies the game into `folder` (where it keeps its high-score file) and
// starts it from there (or starts `launch.binary` in place, see `copy`), with
// its outputs in pmk.out and pmk.err: DISPLAY set to `display`, or unset
// together with WAYLAND_DISPLAY for nullopt, QT_QPA_PLATFORM unset, and the
// locale C.UTF-8 (LANG; LANGUAGE, LC_ALL, LC_MESSAGES unset), which names
// no language. Null
// when the copy fails.
std::unique_ptr<Process> LaunchGame(const TempFolder& folder,
                                    const std::optional<std::string>& display,
                                    const GameLaunch& launch = {});

// The fixture of the tests that run the game on their own server.
class GameTest : public XvfbTest {
 protected:
  void SetUp() override;
  void StartGame(const GameLaunch& launch = {});
  Process& game() { return *game_; }
  void TearDown() override;

  // The start button, once it is mapped where it belongs; fails otherwise.
  std::optional<TopWindow> WaitForStartButton();
  // The start button once it also shows its picture inside its outline:
  // painted, its handlers are in place. Fails (and gives nullopt) when
  // either does not come.
  std::optional<TopWindow> WaitForPaintedStartButton();
  // Waits until `window` shows `picture` inside `outline` (see
  // CompareWithPicture); returns the last difference, "" when it agrees.
  std::string WaitForPicture(const TopWindow& window, const Mask& outline,
                             const pmk::PixelGrid& picture,
                             const std::vector<PixelRect>& skip = {});
  // Every cell of both boards in `stack` at its place, `size` pixels square
  // and cut to the water outline.
  void ExpectCellsOfWater(const std::vector<TopWindow>& stack, int size);
  // Waits until every cell of both boards shows the water sprite inside its
  // outline, and with `size` also stands at its place, `size` pixels
  // square; returns what is still wrong then, "" when nothing is.
  std::string WaitForCellsShowingWater(std::optional<int> size = std::nullopt);
  // Opens the popup menu with a right press at the screen pixel (x, y)
  // and chooses its last item ("終了"): Up, from no item lit, lights it in
  // the menu's lower half, and Return chooses it. Fails when the menu does
  // not open, light that item or close.
  void ChooseLastMenuItem(int x, int y);
  // The balloon's three pieces (BalloonPieces) at scale `s`: the left one
  // at the anchor's x, the pieces edge to edge, the centre one picture row
  // below the ends' tops, the ends at their sizes, cut to their outlines
  // and showing their pictures.
  void ExpectBalloonPiecesMeet(const std::vector<TopWindow>& pieces, int s);

 private:
  std::unique_ptr<Process> game_;
};

}  // namespace e2e::game
