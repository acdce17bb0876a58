#include "tests/e2e/game_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>

#include "shapes/shapes.h"

namespace e2e::game {
namespace {

// Draws a region record of the game's tables (words 0-7 the header, word 2
// the rectangle count, then left, top, right, bottom per rectangle).
template <typename Record>
Mask RecordMask(const Record& record, int width, int height) {
  const int s = ViewScale();
  std::vector<PixelRect> rects;
  for (std::uint32_t i = 0; i < record.Count(); ++i) {
    // The words are unsigned, so the casts below bring back negative coordinates; a record may
    // reach beyond its window.
    const auto* r = &record.words[8 + 4 * i];
    const int left = static_cast<std::int32_t>(r[0]);
    const int top = static_cast<std::int32_t>(r[1]);
    const int right = static_cast<std::int32_t>(r[2]);
    const int bottom = static_cast<std::int32_t>(r[3]);
    // The record holds edges while PixelRect wants a size, and both are scaled: left 2 and right 5
    // at scale 2 become x 4 and width 6.
    rects.push_back(
        {s * left, s * top, s * (right - left), s * (bottom - top)});
  }
  return Mask::FromRects(s * width, s * height, rects);
}

// Must run before CellShapes or BalloonShapes is read. The static's initialiser runs once per
// process, so calling it from each mask function costs next to nothing.
void LoadTables() {
  static const bool loaded = [] {
    pmk::LoadShapes();
    pmk::LoadBalloonShapes();
    return true;
  }();
  (void)loaded;
}

// Allows one pixel either way, for places that come out of rounding twips. Tests that need the
// exact place compare it themselves after finding the window.
bool Near(int a, int b) { return std::abs(a - b) <= 1; }

int g_scale = 1;
int g_bottom = kBottom;
int g_left = 0;

// A negative bottom stands for the current view's; 0 is taken as a real edge.
int Bottom(int bottomPx) { return bottomPx < 0 ? g_bottom : bottomPx; }

std::string Hex(std::uint32_t rgb) {
  std::ostringstream s;
  s << std::hex << std::setw(6) << std::setfill('0') << rgb;
  return s.str();
}

}  // namespace

void SetView(int scale, int bottomPx) {
  g_scale = scale;
  g_bottom = bottomPx;
}
int ViewScale() { return g_scale; }
int ViewBottom() { return g_bottom; }
void SetViewLeft(int leftPx) { g_left = leftPx; }
int ViewLeft() { return g_left; }

// Scales before rounding, so a place at scale 2 need not be exactly twice the one at scale 1.
// Halves go to the even number in the default rounding mode.
int Pixels(double twips) {
  return static_cast<int>(std::nearbyint(twips * g_scale / kTwipsPerPixel));
}

namespace {

// The work area's left edge in twips as the game reads it: to the nearest
// twip, halves to even.
double LeftTwips() { return std::nearbyint(g_left * kTwipsPerPixel / g_scale); }

}  // namespace

Place CellPlace(Board board, int position, int bottomPx) {
  const int r = position / 10, c = position % 10;
  double left = LeftTwips() + 180.0 * (9 - r) / 2 + 150.0 * c;
  if (board == Board::Computer) left += 16 * 180;
  // The bottom in twips as the game reads it: to the nearest twip, halves
  // to even.
  const double bottomTwips =
      std::nearbyint(Bottom(bottomPx) * kTwipsPerPixel / g_scale);
  const double top = bottomTwips - 775 + 152 * r;
  return {Pixels(left), Pixels(top)};
}

Place StartButtonPlace(int bottomPx) {
  return {Pixels(LeftTwips()), Bottom(bottomPx) - g_scale * kStartHeight};
}

Place PanelPlace(int bottomPx) {
  return {Pixels(LeftTwips() + 12 * 180),
          Bottom(bottomPx) - g_scale * kPanelHeight};
}

// The index in this list is the number by which ClassifyCell, ReadBoard and LookNames speak of a
// look, so the filter and the order of kLooks decide those numbers. It is built once and the
// reference stays valid.
const std::vector<Look>& CellLooks() {
  static const std::vector<Look> looks = [] {
    std::vector<Look> cells;
    for (const pmk::LookEntry& e : pmk::kLooks) {
      if (e.pictures == pmk::Pictures::Sprite &&
          e.look != pmk::Look::SpareMiddle) {
        cells.push_back({e.picture, e.outline, e.name});
      }
    }
    return cells;
  }();
  return looks;
}

// Turns a sprite number into an index of CellLooks, for comparing with what ReadBoard returns; -1
// when no listed look uses the sprite.
int LookOf(int sprite) {
  const auto& looks = CellLooks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    if (looks[i].sprite == sprite) return static_cast<int>(i);
  }
  return -1;
}

// Takes the size unscaled, as do the other mask functions for outlines; RecordMask multiplies it
// by the view's scale. Passing a window's real size at scale 2 would scale it twice.
Mask CellShapeMask(int entry, int width, int height) {
  LoadTables();
  return RecordMask(pmk::CellShapes.at(static_cast<std::size_t>(entry)), width,
                    height);
}

Mask BalloonShapeMask(int entry, int width, int height) {
  LoadTables();
  return RecordMask(pmk::BalloonShapes.at(static_cast<std::size_t>(entry)),
                    width, height);
}

// An outline number means something only together with its table, so the entry's own `outlines`
// picks between balloon and cell records.
Mask OutlineMask(pmk::Look look, int width, int height) {
  const pmk::LookEntry& e = pmk::EntryOf(look);
  return e.outlines == pmk::Outlines::Balloon
             ? BalloonShapeMask(e.outline, width, height)
             : CellShapeMask(e.outline, width, height);
}

// The key must have its top byte clear, because the picture's pixels are cut to 24 bits before
// they are compared with it.
Mask PictureMask(const pmk::PixelGrid& picture, std::uint32_t key) {
  const int s = g_scale;
  Mask m(s * picture.width, s * picture.height);
  for (int y = 0; y < s * picture.height; ++y) {
    for (int x = 0; x < s * picture.width; ++x) {
      // The integer division repeats each picture pixel as a block of s by s: at scale 2, x 4 and
      // 5 both read column 2.
      m.Set(x, y, (picture.At(x / s, y / s) & 0xFFFFFF) != key);
    }
  }
  return m;
}

// Returns "" on a match. The outline is compared first and a difference there ends the check,
// since the pixel test relies on the outline to say which pixels belong to the window.
std::string CompareWithPicture(const TopWindow& window, const Mask& outline,
                               const pmk::PixelGrid& picture,
                               const Mask& visible, const Image& screen,
                               const std::vector<PixelRect>& skip) {
  const Mask shape = window.ShapeMask();
  if (!(shape == outline)) {
    return "outline (window, expected):\n" + shape.Compare(outline);
  }
  // The rectangles to skip are in the window's own coordinates, with the right and bottom edges
  // left out.
  auto skipped = [&](int x, int y) {
    for (const PixelRect& r : skip) {
      if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
        return true;
      }
    }
    return false;
  };
  std::ostringstream out;
  int wrong = 0;
  const int s = g_scale;
  for (int y = 0; y < std::min(window.height, s * picture.height); ++y) {
    for (int x = 0; x < std::min(window.width, s * picture.width); ++x) {
      // Pixels under other windows are not compared, so a window that is wholly covered passes on
      // its outline alone.
      if (!outline.At(x, y) || !visible.At(x, y) || skipped(x, y)) continue;
      const std::uint32_t want = picture.At(x / s, y / s) & 0xFFFFFF;
      // The image is read at root coordinates, whether the caller passes the whole screen or a
      // grab of this window.
      const std::uint32_t got = screen.At(window.x + x, window.y + y);
      if (got == want) continue;
      // Every wrong pixel is counted but only the first eight are written out, which keeps the
      // message short when a whole picture is wrong.
      if (++wrong <= 8) {
        out << "  pixel (" << x << ", " << y << "): screen " << Hex(got)
            << ", picture " << Hex(want) << "\n";
      }
    }
  }
  if (wrong == 0) return "";
  return std::to_string(wrong) + " pixels differ from the picture:\n" +
         out.str();
}

bool IsGameWindow(const TopWindow& w) {
  return w.overrideRedirect && w.wmClass == "pmk";
}

// Looks for pixels that the window's outline should have cut away but that do not show `beneath`.
// This works only over a background of that one colour; "" means none were found.
std::string OutsideNotBeneath(const TopWindow& w,
                              const std::vector<TopWindow>& stack,
                              const Image& screen, std::uint32_t beneath) {
  const Mask outline = w.ShapeMask();
  std::ostringstream wrong;
  int count = 0;
  for (int y = 0; y < w.height; ++y) {
    for (int x = 0; x < w.width; ++x) {
      const int rx = w.x + x, ry = w.y + y;
      if (outline.At(x, y) || !screen.Contains(rx, ry)) continue;
      bool other = false;
      for (const TopWindow& o : stack) {
        // Where another of the game's windows covers the point, its pixels may rightly show there,
        // so the colour tells nothing. It does not matter whether that window is above or below.
        other |= o.id != w.id && IsGameWindow(o) && o.Covers(rx, ry);
      }
      const std::uint32_t rgb = screen.At(rx, ry);
      if (other || rgb == beneath) continue;
      if (count++ < 4) {
        char text[64];
        std::snprintf(text, sizeof text, " (%d, %d) %06x", x, y, rgb);
        wrong << text;
      }
    }
  }
  if (count == 0) return "";
  return w.Describe() + ": " + std::to_string(count) +
         " pixels outside the outline show the window:" + wrong.str();
}

// Returns the first look whose outline and visible pixels both match, or -1 when none does. If a
// covering window hides the pixels in which two looks of the same outline differ, the earlier one
// in CellLooks is returned.
int ClassifyCell(const TopWindow& cell, const std::vector<TopWindow>& stack,
                 const Image& screen) {
  if (cell.width != g_scale * kCellSize || cell.height != g_scale * kCellSize)
    return -1;
  const Mask visible = XServer::VisibleMask(cell, stack);
  const auto& looks = CellLooks();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const Mask outline = CellShapeMask(looks[i].shape, kCellSize, kCellSize);
    if (CompareWithPicture(cell, outline, pmk::SpriteGrid(looks[i].sprite),
                           visible, screen)
            .empty()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The window list and the screen are two separate requests, so the board should be at rest when
// this is called.
std::vector<int> ReadBoard(const XServer& server, Board board) {
  return ReadBoard(server.MappedWindows(), server.GrabScreen(), board);
}

// The result has 50 entries, indexed by position. kNoCell marks a position without a window, as
// opposed to a window there whose look was not recognised.
std::vector<int> ReadBoard(const std::vector<TopWindow>& stack,
                           const Image& screen, Board board) {
  std::vector<int> looks;
  for (int p = 0; p < 50; ++p) {
    const auto cell = CellWindow(stack, board, p);
    looks.push_back(cell ? ClassifyCell(*cell, stack, screen) : kNoCell);
  }
  return looks;
}

// Names the positions from `first` on: first 10 and count 3 gives positions 10, 11 and 12. A range
// beyond the vector throws, through at().
std::string LookNames(const std::vector<int>& looks, int first, int count) {
  std::string names;
  for (int p = first; p < first + count; ++p) {
    const int look = looks.at(static_cast<std::size_t>(p));
    if (p > first) names += ", ";
    names += look == kNoCell ? "no cell"
             : look == kNoLook
                 ? "-"
                 : CellLooks()[static_cast<std::size_t>(look)].name;
  }
  return names;
}

// The place is in screen pixels already, but the width and height are unscaled and multiplied
// here. When several windows fit, the first in the list is returned.
std::optional<TopWindow> WindowAt(const std::vector<TopWindow>& stack,
                                  Place place, int width, int height) {
  width *= g_scale;
  height *= g_scale;
  for (const TopWindow& w : stack) {
    if (Near(w.x, place.x) && Near(w.y, place.y) && Near(w.width, width) &&
        Near(w.height, height)) {
      return w;
    }
  }
  return std::nullopt;
}

std::optional<TopWindow> CellWindow(const std::vector<TopWindow>& stack,
                                    Board board, int position) {
  return WindowAt(stack, CellPlace(board, position), kCellSize, kCellSize);
}

// Gives the windows lying wholly above the top row of cells and starting less than 40 scaled
// pixels above it. The windows are not checked to be the balloon's; callers look at the count, and
// the order from left to right lets them take the pieces by index.
std::vector<TopWindow> BalloonPieces(const std::vector<TopWindow>& stack,
                                     int bottomPx) {
  const int rowTop = CellPlace(Board::Player, 0, bottomPx).y;
  std::vector<TopWindow> pieces;
  for (const TopWindow& w : stack) {
    if (w.y + w.height <= rowTop && w.y > rowTop - 40 * g_scale) {
      pieces.push_back(w);
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const TopWindow& a, const TopWindow& b) { return a.x < b.x; });
  return pieces;
}

// ---------------------------------------------------------------------------
// PopupMenu

std::optional<PopupMenu> PopupMenu::Open(const XServer& server, int x, int y) {
  std::set<XId> before;
  for (const TopWindow& w : server.MappedWindows()) before.insert(w.id);
  server.Click(x, y, kRightButton);
  std::optional<TopWindow> menu;
  WaitFor([&] {
    menu = server.FindWindow([&](const TopWindow& w) {
      return w.overrideRedirect && before.count(w.id) == 0;
    });
    return menu.has_value();
  });
  if (!menu) {
    ADD_FAILURE() << "no menu after a right press at (" << x << ", " << y
                  << ")";
    return std::nullopt;
  }
  // Where the compositor draws the pointer over the menu, off it.
  server.ParkPointer();
  // Settled: the screen shows what the menu drew, the same twice. Under a
  // compositor that fades a menu in, two alike looks at the screen can
  // both be one frame of the fade.
  Image last;
  const bool still = WaitFor([&] {
    Image now = server.Grab(*menu);
    const bool settled =
        !now.rgb.empty() && now.rgb == last.rgb &&
        now.rgb == server.GrabOwn(*menu).rgb &&
        std::adjacent_find(now.rgb.begin(), now.rgb.end(),
                           std::not_equal_to<>()) != now.rgb.end();
    last = std::move(now);
    return settled;
  });
  if (!still) {
    ADD_FAILURE() << "the menu never settled: " << menu->Describe();
    return std::nullopt;
  }
  return PopupMenu(server, *menu, std::move(last));
}

// Finds the rows that differ from the plain picture, from the first to just past the last. Rows 20
// to 39 changed give top 20 and bottom 40. The band is empty when nothing changed or when the grab
// has another size than the plain picture.
PopupMenu::Band PopupMenu::Lit() const {
  const Image now = server_->Grab(window_);
  Band band;
  if (now.rgb.size() != plain_.rgb.size()) return band;
  for (int y = 0; y < now.height; ++y) {
    for (int x = 0; x < now.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * now.width + x);
      if (now.rgb[i] != plain_.rgb[i]) {
        // The band is empty only until the first changed row, so the top is set once while the
        // bottom moves on with each further row.
        if (band.empty()) band.top = y;
        band.bottom = y + 1;
        break;
      }
    }
  }
  return band;
}

// Sends the key once, then polls. `until` must tell the new item from the one lit before, which
// may still be showing at the first grab; asking for a top at or below the old band's bottom does
// so. An empty band means it was not reached in time.
PopupMenu::Band PopupMenu::Press(
    const std::string& key, const std::function<bool(const Band&)>& until) {
  server_->TapKey(key);
  Band band;
  const bool reached = WaitFor([&] {
    band = Lit();
    return !band.empty() && until(band);
  });
  return reached ? band : Band{};
}

// Waits for this window's id to go rather than for any menu to go, so another window opened by the
// item does not disturb the check.
bool PopupMenu::PressToClose(const std::string& key) {
  server_->TapKey(key);
  const XId id = window_.id;
  return WaitFor([&] {
    return !server_->FindWindow([&](const TopWindow& w) { return w.id == id; });
  });
}

// ---------------------------------------------------------------------------
// GameTest

std::string GameBinary() {
  // Lets PMK_E2E_GAME in the environment replace the binary set at build time; an empty value
  // counts as not set.
  const char* other = std::getenv("PMK_E2E_GAME");
  return other && *other ? other : PMK_E2E_GAME;
}

// Returns null when the copy or the start fails and adds no failure itself, so the caller has to
// check.
std::unique_ptr<Process> LaunchGame(const TempFolder& folder,
                                    const std::optional<std::string>& display,
                                    const GameLaunch& launch) {
  const std::string binary =
      launch.copy ? folder.File(launch.fileName) : launch.binary;
  if (launch.copy && !CopyExecutable(launch.binary, binary)) return nullptr;
  std::map<std::string, std::optional<std::string>> env = {
      {"DISPLAY", display},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"QT_QPA_PLATFORM", std::nullopt},
      // A locale that names no language (the game's own Japanese texts,
      // whatever the machine's locale) and keeps UTF-8 (Wine needs it for
      // the paths of pmk.exe), unless the launch names one.
      {"LANGUAGE", std::nullopt},
      {"LC_ALL", std::nullopt},
      {"LC_MESSAGES", std::nullopt},
      {"LANG", "C.UTF-8"}};
  // In a sanitizer build the leak check runs when the game exits. Leaks of
  // the system's own libraries that the toolkit loads (the session bus
  // client keeps its buffers for the life of the process) would fail every
  // exit status, so they are suppressed; leaks of the game still count.
  const std::string suppressions = folder.File("lsan.supp");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game starts.
  std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // The report of the suppressions used would land on the game's standard
  // error, which some tests read.
  env["LSAN_OPTIONS"] = (lsan && *lsan ? std::string(lsan) + ":" : "") +
                        "print_suppressions=0:suppressions=" + suppressions;
  // Applied last, so a launch can override any of the settings above, LSAN_OPTIONS included; doing
  // so replaces the whole value and with it the suppressions.
  for (const auto& [name, value] : launch.env) env[name] = value;
  // The launcher's words go first and the game's path last, so a wrapper receives the game as its
  // argument. With no launcher the game is run directly.
  std::vector<std::string> argv = launch.launcher;
  argv.push_back(binary);
  auto game =
      std::make_unique<Process>(argv, folder.path(), Environment(env),
                                folder.File("pmk.out"), folder.File("pmk.err"));
  return game->started() ? std::move(game) : nullptr;
}

void GameTest::SetUp() {
  SetView(1, kBottom);
  SetViewLeft(0);
  XvfbTest::SetUp();
}

void GameTest::StartGame(const GameLaunch& launch) {
  game_ = LaunchGame(folder_, server().DisplayName(), launch);
  ASSERT_TRUE(game_) << "cannot copy and start " << launch.binary;
}

// Reports on the game before the base class saves the screenshot and window list. The game is not
// ended here, so its windows can still be in them.
void GameTest::TearDown() {
  if (HasFailure() && game_) {
    const bool running = game_->Running();
    std::cerr << "pmk " << (running ? "still running" : "ended")
              << (game_->status() ? ": " + game_->status()->Describe() : "")
              << "\n--- its standard error:\n"
              << game_->Stderr() << "---\n";
  }
  XvfbTest::TearDown();
}

std::optional<TopWindow> GameTest::WaitForStartButton() {
  std::optional<TopWindow> button;
  WaitFor([&] {
    button = WindowAt(server().MappedWindows(), StartButtonPlace(), kStartWidth,
                      kStartHeight);
    return button.has_value() || !game_->Running();
  });
  if (!button) {
    ADD_FAILURE() << "no start button at (" << StartButtonPlace().x << ", "
                  << StartButtonPlace().y << ") of 80 x 21 at scale " << g_scale
                  << "; windows:\n"
                  << Listing();
  }
  return button;
}

// A mapped window need not be painted yet, so tests that go on to read pixels wait for the picture
// as well.
std::optional<TopWindow> GameTest::WaitForPaintedStartButton() {
  const std::optional<TopWindow> button = WaitForStartButton();
  if (!button) return std::nullopt;
  const std::string difference = WaitForPicture(
      *button, OutlineMask(pmk::Look::StartButton, kStartWidth, kStartHeight),
      pmk::StartButtonGrid());
  if (!difference.empty()) {
    ADD_FAILURE() << "the start button never showed its picture: "
                  << difference;
    return std::nullopt;
  }
  return button;
}

// Polls until the window matches and returns "", or else the last difference seen. The text about
// a window that is gone comes back only if it was never found; if it vanishes later, the earlier
// difference stays.
std::string GameTest::WaitForPicture(const TopWindow& window,
                                     const Mask& outline,
                                     const pmk::PixelGrid& picture,
                                     const std::vector<PixelRect>& skip) {
  std::string difference = "the window is gone";
  WaitFor([&] {
    const auto stack = server().MappedWindows();
    // Looked up again by id in each round, because the window may have moved or been covered since
    // the caller's copy was taken.
    auto self =
        std::find_if(stack.begin(), stack.end(),
                     [&](const TopWindow& t) { return t.id == window.id; });
    if (self == stack.end()) return false;
    difference = CompareWithPicture(*self, outline, picture,
                                    XServer::VisibleMask(*self, stack),
                                    server().Grab(*self), skip);
    return difference.empty();
  });
  return difference;
}

// Checks one list of windows without waiting. `size` is the cell's size on the screen, already
// scaled. CellWindow finds a cell within a pixel, so the exact place is checked here; a missing
// cell ends the whole check.
void GameTest::ExpectCellsOfWater(const std::vector<TopWindow>& stack,
                                  int size) {
  const Mask water = OutlineMask(pmk::Look::Water, kCellSize, kCellSize);
  for (Board board : {Board::Player, Board::Computer}) {
    for (int p = 0; p < 50; ++p) {
      SCOPED_TRACE(
          (board == Board::Player ? "player cell " : "computer cell ") +
          std::to_string(p));
      const auto cell = CellWindow(stack, board, p);
      ASSERT_TRUE(cell);
      const Place want = CellPlace(board, p);
      EXPECT_EQ(cell->x, want.x);
      EXPECT_EQ(cell->y, want.y);
      EXPECT_EQ(cell->width, size);
      EXPECT_EQ(cell->height, size);
      EXPECT_EQ(cell->ShapeMask(), water) << cell->ShapeMask().Compare(water);
    }
  }
}

// Returns "" once all 100 cells show water, else what was wrong in the last round. With a size
// given, place and size must be exact; without one, the pixel of tolerance in CellWindow is
// accepted.
std::string GameTest::WaitForCellsShowingWater(std::optional<int> size) {
  const Mask water = OutlineMask(pmk::Look::Water, kCellSize, kCellSize);
  std::string wrong;
  WaitFor([&] {
    const auto stack = server().MappedWindows();
    const Image screen = server().GrabScreen();
    // Cleared in each round, so complaints from cells that have since been painted do not pile up
    // or keep the wait from ending.
    wrong.clear();
    for (Board board : {Board::Player, Board::Computer}) {
      for (int p = 0; p < 50; ++p) {
        const std::string name =
            (board == Board::Player ? "player cell " : "computer cell ") +
            std::to_string(p);
        const auto cell = CellWindow(stack, board, p);
        if (!cell) {
          wrong += name + ": gone\n";
          continue;
        }
        const Place want = CellPlace(board, p);
        if (size && (cell->x != want.x || cell->y != want.y ||
                     cell->width != *size || cell->height != *size)) {
          wrong += name + ": " + cell->Describe() + "\n";
          continue;
        }
        const std::string d =
            CompareWithPicture(*cell, water, pmk::SpriteGrid(0),
                               XServer::VisibleMask(*cell, stack), screen);
        if (!d.empty()) wrong += name + ": " + d;
      }
    }
    return wrong.empty();
  });
  return wrong;
}

// Up in a menu with nothing lit goes to the last item. The lit band must begin in the lower half
// before Return is sent: in a menu 63 pixels high, at row 32 or below.
void GameTest::ChooseLastMenuItem(int x, int y) {
  auto menu = PopupMenu::Open(server(), x, y);
  ASSERT_TRUE(menu);
  const int height = menu->window().height;
  ASSERT_FALSE(
      menu->Press("Up",
                  [&](const PopupMenu::Band& b) { return b.top > height / 2; })
          .empty())
      << "Up lit no item in the menu's lower half";
  ASSERT_TRUE(menu->PressToClose("Return")) << "the menu stays open";
}

// Expects the pieces sorted from left to right, as BalloonPieces gives them. `s` must equal the
// view's scale, because Pixels and OutlineMask use that one. At scale 2 the left piece is 16 by 36
// and the centre begins 2 pixels lower than the ends.
void GameTest::ExpectBalloonPiecesMeet(const std::vector<TopWindow>& pieces,
                                       int s) {
  ASSERT_EQ(pieces.size(), 3u) << Listing();
  const TopWindow& left = pieces[0];
  const TopWindow& centre = pieces[1];
  const TopWindow& right = pieces[2];
  // 810 twips is also where the first cell of the player's top row begins, so the two line up.
  EXPECT_EQ(left.x, Pixels(810));
  EXPECT_EQ(left.width, 8 * s);
  EXPECT_EQ(left.height, 18 * s);
  EXPECT_EQ(centre.x, left.x + left.width);
  EXPECT_EQ(centre.y, left.y + s);
  EXPECT_EQ(right.x, centre.x + centre.width);
  EXPECT_EQ(right.y, left.y);
  EXPECT_EQ(right.width, 7 * s);
  EXPECT_EQ(right.height, 18 * s);
  // The end pieces are cut to their outlines (the records reach beyond the
  // windows; only the part inside counts) and show their pictures.
  EXPECT_EQ(WaitForPicture(left, OutlineMask(pmk::Look::BalloonLeftTail, 8, 18),
                           pmk::BalloonEndGrid(0)),
            "");
  EXPECT_EQ(WaitForPicture(right, OutlineMask(pmk::Look::BalloonRight, 7, 18),
                           pmk::BalloonEndGrid(1)),
            "");
}

}  // namespace e2e::game
